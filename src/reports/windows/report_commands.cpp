/*
 * Keeps one program-wide list of installed Reports menus and data sheet print menus so that all of
 * them can be rebuilt from the report definitions together. Installing a menu records its owner
 * window, its group and, for the print menu, a callback that returns the current sheet number; it
 * then builds the menu at once. A menu that has been destroyed drops out because its QPointer
 * turns null. The dialog entry points clear ReportsChanged before they run, and afterwards rebuild
 * every menu if the definitions table set it again on post.
 */
#include "reports/windows/report_commands.h"
#include "base/prompts.h"
#include "reports/rules/report_definitions.h"
#include "reports/windows/dlg_std_report.h"
#include "reports/windows/report_menus.h"
#include "shell/data_module.h"
#include "shell/rights.h"
#include <QMenu>
#include <QPointer>

namespace quenda::reports {

namespace {

// One registration entry. The QPointer becomes null when the QMenu is destroyed, so stale entries
// can be detected and removed.
struct InstalledMenu {
  QPointer<QMenu> menu;
  QString group;
  QWidget *owner = nullptr;
  std::function<int()> sheetNo;  // the data sheet print menu only
};
// This is a function-local static, created on first use and shared by every window.
QList<InstalledMenu> &installedMenus() {
  static QList<InstalledMenu> menus;
  return menus;
}

// With no operations connection the menu is cleared and disabled, so it offers no commands that
// would query a closed database.
void build(TdmOps &dm, const InstalledMenu &m) {
  if (!m.menu) return;
  if (!dm.adcOps.isConnected()) {
    m.menu->clear();
    m.menu->setEnabled(false);
    return;
  }
  if (m.sheetNo) {
    // The lambdas copy owner, group and sheetNo instead of capturing m, because m can refer to
    // install's by-value parameter, which goes out of scope. dm is captured by reference, so it
    // must outlive the menu's actions.
    const auto sheetNo = m.sheetNo;
    QWidget *owner = m.owner;
    // sheetNo() is called when a command runs, not when the menu is built, so the print uses
    // whatever sheet is current at that moment.
    BuildTestSheetPrintMenu(
        *m.menu, dm.adcOps, [&dm, owner, sheetNo](int recId) { PrintDataSheet(dm, owner, recId, sheetNo()); },
        [&dm, owner, sheetNo] { CustomizeDataSheet(dm, owner, sheetNo()); });
  } else {
    const QString group = m.group;
    QWidget *owner = m.owner;
    BuildReportMenu(*m.menu, dm.adcOps, group, [&dm, owner, group](int recId) { OpenStdReport(dm, owner, group, recId); });
  }
}

void install(TdmOps &dm, InstalledMenu m) {
  QList<InstalledMenu> &menus = installedMenus();
  // This drops dead entries and any earlier entry for the same menu, so installing a menu again
  // replaces its registration instead of adding a second one.
  menus.removeIf([&](const InstalledMenu &i) { return i.menu.isNull() || i.menu == m.menu; });
  menus << m;
  build(dm, m);
}

void rebuildIfChanged(TdmOps &dm) {
  if (dm.ReportsChanged) RebuildAllReportMenus(dm);
}

// Runs a dialog step, showing what goes wrong instead of leaving it to the window.
template <typename F> void guarded(F f) {
  try {
    f();
  } catch (const std::exception &e) {
    ErrorBox(QString::fromUtf8(e.what()));
  }
}

} // namespace

void InstallReportMenu(TdmOps &dm, QMenu &menu, const QString &group, QWidget *owner) {
  install(dm, {&menu, group, owner, {}});
}

void InstallDataSheetPrintMenu(TdmOps &dm, QMenu &menu, QWidget *owner, const std::function<int()> &sheetNo) {
  install(dm, {&menu, rgTestSheet, owner, sheetNo});
}

void RebuildAllReportMenus(TdmOps &dm) {
  // Destroyed menus are purged before the loop, so build never sees a null menu from this list.
  installedMenus().removeIf([](const InstalledMenu &i) { return i.menu.isNull(); });
  // Each build is guarded separately. A menu whose query throws shows the error box, and the
  // remaining menus are still rebuilt.
  for (const InstalledMenu &m : installedMenus()) guarded([&] { build(dm, m); });
}

void OpenStdReport(TdmOps &dm, QWidget *owner, const QString &group, int recId) {
  if (!dm.HasRight(ReportRunRight(group))) return;
  // The flag is cleared first, so only definitions posted while this dialog is open trigger the
  // rebuild afterwards.
  dm.ReportsChanged = false;
  guarded([&] {
    // "Edit Templates..." stays as the dialog sets it, by the right to modify reports, in every
    // group: the template list refuses anyone else.
    TdlgStdReport dialog(dm, owner);
    if (group == rgPlan) dialog.setWindowTitle("IST Component Reports");
    else if (group == rgExamDef) dialog.setWindowTitle("Exam Definition Reports");
    else dialog.setWindowTitle(group == rgSurveillance ? "Surveillance Reports" : "Test Data Sheet Reports");
    dialog.SelectReportGroup(group);
    dialog.SelectReport(recId);
    dialog.exec();
  });
  rebuildIfChanged(dm);
}

void PrintDataSheet(TdmOps &dm, QWidget *owner, int recId, int sheetNo) {
  // PrintDataSheet checks tsRPRun whatever the group's own run right is. It neither clears nor
  // checks ReportsChanged, because it runs the report without exec.
  if (!dm.HasRight(tsRPRun)) return;
  guarded([&] {
    TdlgStdReport dialog(dm, owner);
    dialog.setWindowTitle("Test Data Sheet Reports");
    dialog.SelectReportGroup(rgTestSheet);
    // The sheet number is passed as text; for example, sheet 42 becomes the filter "42".
    dialog.PresetKeyFilter(QString::number(sheetNo));
    dialog.SelectReport(recId);
    dialog.RunReport();
  });
}

void CustomizeDataSheet(TdmOps &dm, QWidget *owner, int sheetNo) {
  if (!dm.HasRight(tsRPRun)) return;
  dm.ReportsChanged = false;
  guarded([&] {
    TdlgStdReport dialog(dm, owner);
    dialog.setWindowTitle("Test Data Sheet Reports");
    dialog.SelectReportGroup(rgTestSheet);
    dialog.PresetKeyFilter(QString::number(sheetNo));
    dialog.KeyList1Enabled = false;
    dialog.exec();
  });
  rebuildIfChanged(dm);
}

} // namespace quenda::reports
