#pragma once
#include <QString>
#include <functional>

class QAction;
class QMenu;

namespace quenda {

// Adds a report command to a window's Reports menu: caption + "...", named "R" + number and
// tagged with number (QAction::data). With a group the command goes into the submenu of that
// caption, which is created (named "G" + its position) when the menu has none yet.
// onChosen receives the number when the command is chosen.
QAction *AddReportMenuItem(QMenu &menu, const QString &group, const QString &caption,
                           const std::function<void(int number)> &onChosen, int number);

} // namespace quenda
