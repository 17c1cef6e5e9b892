#pragma once
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace quenda {
class TdmOps;
}

namespace quenda::reports {

// Fills an editing window's Reports menu from its group's definitions; a command opens the
// report dialog on that report. The menu is rebuilt after the dialog when definitions changed,
// and by RebuildAllReportMenus. Without an open operations database the menu stays disabled.
void InstallReportMenu(TdmOps &dm, QMenu &menu, const QString &group, QWidget *owner);

// Rebuilds every installed Reports menu (after a report update, for instance).
void RebuildAllReportMenus(TdmOps &dm);

// The report dialog of a group, opened on one report (RecID; -1 for the group's first): checks
// the group's right, shows the dialog modally, rebuilds the menus when definitions changed.
void OpenStdReport(TdmOps &dm, QWidget *owner, const QString &group, int recId);

// The test data sheet window's print pop-up menu: the group's reports (each prints the current
// sheet straight to the preview), a separator and "Customize..." (the dialog with the sheet
// fixed). sheetNo gives the current sheet's number.
void InstallDataSheetPrintMenu(TdmOps &dm, QMenu &menu, QWidget *owner, const std::function<int()> &sheetNo);

// "Print Data Sheet": the report run for one sheet without showing the dialog.
void PrintDataSheet(TdmOps &dm, QWidget *owner, int recId, int sheetNo);
// "Customize...": the dialog for the sheet, which cannot be changed there.
void CustomizeDataSheet(TdmOps &dm, QWidget *owner, int sheetNo);

} // namespace quenda::reports
