/*
 * Fills Qt menus with the entries returned by ReportMenuEntries for a group, in the order that
 * call gives. An entry that has a menu group goes into a submenu. Its caption is matched against
 * existing submenus while ignoring case and '&' marks, so differently spelled groups share one
 * submenu. The test sheet variant adds a separator and a Customize command after the group's
 * commands.
 */
#include "reports/windows/report_menus.h"
#include "reports/rules/report_definitions.h"
#include "shell/windows/report_menu.h"
#include <QAction>
#include <QMenu>

namespace quenda::reports {

namespace {

// Ignores case and hot-key marks: "&Pumps" and "PUMPS" both become "pumps".
QString plainCaption(QString caption) { return caption.remove(QLatin1Char('&')).toLower(); }

// The caption of the submenu a group goes into: an existing one that matches without regard
// to case and hot-key marks, else the group itself (a new submenu).
QString submenuCaption(const QMenu &menu, const QString &group) {
  // Only the menu's top-level actions are scanned, once per entry. A submenu created by an earlier
  // entry is therefore found by later ones.
  for (QAction *action : menu.actions())
    if (action->menu() != nullptr && plainCaption(action->menu()->title()) == plainCaption(group))
      return action->menu()->title();
  return group;
}

} // namespace

void BuildReportMenu(QMenu &menu, db::Connection &ops, const QString &group,
                     const std::function<void(int recId)> &onChosen) {
  // The menu is cleared first, so a rebuild replaces the old commands instead of appending to
  // them.
  menu.clear();
  const QVector<ReportMenuEntry> entries = ReportMenuEntries(ops, group);
  for (const ReportMenuEntry &entry : entries) {
    const QString sub = entry.menuGroup.isEmpty() ? QString() : submenuCaption(menu, entry.menuGroup);
    AddReportMenuItem(menu, sub, entry.menuName, onChosen, entry.recId);
  }
  menu.setEnabled(!menu.actions().isEmpty());
  // The action that shows this menu inside its parent is greyed out with it, so an empty Reports
  // submenu cannot be opened.
  if (QAction *owner = menu.menuAction()) owner->setEnabled(menu.isEnabled());
}

void BuildTestSheetPrintMenu(QMenu &menu, db::Connection &ops, const std::function<void(int recId)> &onChosen,
                             const std::function<void()> &onCustomize) {
  BuildReportMenu(menu, ops, rgTestSheet, onChosen);
  QAction *separator = menu.addSeparator();
  separator->setObjectName(QStringLiteral("N4"));
  QAction *customize = menu.addAction(QStringLiteral("Customize..."));
  customize->setObjectName(QStringLiteral("mCustomizeTestSheetReport"));
  // The action is the connection's context, so the connection ends when the next clear deletes the
  // action. onCustomize is copied into the lambda.
  QObject::connect(customize, &QAction::triggered, customize, [onCustomize] {
    if (onCustomize) onCustomize();
  });
  // The menu is enabled even when BuildReportMenu disabled it for having no reports, because
  // Customize is always present.
  menu.setEnabled(true);
}

} // namespace quenda::reports
