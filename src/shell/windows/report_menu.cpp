/*
 * Adds report commands to a window's menu, grouping them into submenus that are found, or created,
 * by their title.
 */
#include "shell/windows/report_menu.h"
#include <QAction>
#include <QMenu>

namespace quenda {

namespace {
// An existing submenu is matched by exact title. A new one is named "G" plus its index among the
// menu's actions after it is added, so a third action gives "G2".
QMenu *groupMenu(QMenu &menu, const QString &group) {
  for (QAction *action : menu.actions())
    if (action->menu() != nullptr && action->menu()->title() == group) return action->menu();
  QMenu *sub = menu.addMenu(group);
  sub->setObjectName("G" + QString::number(menu.actions().size() - 1));
  return sub;
}
} // namespace

QAction *AddReportMenuItem(QMenu &menu, const QString &group, const QString &caption,
                           const std::function<void(int number)> &onChosen, int number) {
  QMenu *target = group.isEmpty() ? &menu : groupMenu(menu, group);
  QAction *action = target->addAction(caption + "...");
  action->setObjectName("R" + QString::number(number));
  action->setData(number);
  // The action is the connection's context, so the connection goes away with it. A null onChosen
  // makes choosing the command do nothing.
  QObject::connect(action, &QAction::triggered, action, [onChosen, number] {
    if (onChosen) onChosen(number);
  });
  return action;
}

} // namespace quenda
