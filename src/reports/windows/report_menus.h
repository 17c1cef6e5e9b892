#pragma once
#include <QString>
#include <functional>

class QMenu;

namespace quenda::db {
class Connection;
}

namespace quenda::reports {

// Fills a window's Reports menu with the definitions of a group in MenuSeq order: a command
// "MenuName..." per definition (named "R" + RecID, tagged with RecID), inside the submenu of
// its MenuGroup when it has one. onChosen gets the RecID. The menu is enabled only when it has
// items. A failing query leaves its error to the caller.
void BuildReportMenu(QMenu &menu, db::Connection &ops, const QString &group,
                     const std::function<void(int recId)> &onChosen);

// The test data sheet window's print menu: the group's commands, a separator ("N4") and
// "Customize..." (mCustomizeTestSheetReport), which calls onCustomize.
void BuildTestSheetPrintMenu(QMenu &menu, db::Connection &ops, const std::function<void(int recId)> &onChosen,
                             const std::function<void()> &onCustomize);

} // namespace quenda::reports
