/*
 * Checks that AddReportMenuItem adds each report as an action titled with "..." appended, named R
 * plus its number and carrying that number as data. With no group the action goes straight onto
 * the menu; with a group it goes into a submenu made once for that group, named G1 for the first.
 * Triggering an action passes its number to the callback.
 */
#include "shell/windows/report_menu.h"
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using quenda::AddReportMenuItem;

TEST(ReportMenu, ItemsGoIntoTheirGroupSubmenuOrTheMenuItself) {
  QMenu menu("Reports");
  QList<int> chosen;
  auto onChosen = [&chosen](int n) { chosen << n; };
  QAction *plain = AddReportMenuItem(menu, QString(), "Component List", onChosen, 7);
  QAction *first = AddReportMenuItem(menu, "Exams", "Exam Summary", onChosen, 8);
  QAction *second = AddReportMenuItem(menu, "Exams", "Overdue Exams", onChosen, 9);

  EXPECT_EQ(plain->text(), "Component List...");
  EXPECT_EQ(plain->objectName(), "R7");
  EXPECT_EQ(plain->data().toInt(), 7);
  ASSERT_EQ(menu.actions().size(), 2);  // the plain item and one "Exams" submenu
  QMenu *exams = menu.actions().at(1)->menu();
  ASSERT_NE(exams, nullptr);
  EXPECT_EQ(exams->title(), "Exams");
  EXPECT_EQ(exams->objectName(), "G1");
  EXPECT_EQ(exams->actions(), (QList<QAction *>{first, second}));

  second->trigger();
  plain->trigger();
  // The callback receives each item's number in the order the items were triggered.
  EXPECT_EQ(chosen, (QList<int>{9, 7}));
}
