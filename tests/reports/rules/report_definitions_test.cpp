/*
 * Tests the rules for report definition rows in STDREPORTS.ADT: the defaults and next menu
 * sequence a new row gets, the mapping of database codes and detail master numbers, list names and
 * group filters, and the menus built from a group's rows. Rows go in through the fixture's
 * addDefinition on the operations connection. They are then read back through a db::Table, or
 * through a QMenu filled by BuildReportMenu or BuildTestSheetPrintMenu.
 */
#include "report_rules_fixture.h"
#include "reports/rules/report_definitions.h"
#include "reports/windows/report_menus.h"
#include <QAction>
#include <QMenu>

namespace quenda::reports::test {
namespace {

using Definitions = ReportRulesTest;

// rgPlan holds sequences 7 and 3, so its next is 8. rgExamDef's only row has a null MenuSeq and
// rgTestSheet has no rows, and both expect 1, so a null or absent last sequence counts as zero.
TEST_F(Definitions, NewRowTakesDefaultsAndTheGroupsNextMenuSeq) {
  addDefinition(rgPlan, {{"MenuSeq", 7}, {"MenuName", "Component List"}});
  addDefinition(rgPlan, {{"MenuSeq", 3}, {"MenuName", "Exam Status"}});
  addDefinition(rgExamDef, {{"MenuName", "Definitions"}});  // MenuSeq null

  db::Table t(ops, "STDREPORTS.ADT");
  t.setIndexName("PRIMARY");
  // Each pass filters the table to one group and reads the highest sequence with LastMenuSeq
  // before appending. It also checks that reading it leaves the PRIMARY index selected.
  for (const auto &[group, expectedSeq] : {std::pair{rgPlan, 8}, std::pair{rgExamDef, 1}, std::pair{rgTestSheet, 1}}) {
    t.setFilter(ReportGroupFilter(group));
    t.setFiltered(true);
    t.open();
    const int last = LastMenuSeq(t);
    EXPECT_EQ(t.indexName(), "PRIMARY");
    t.append();
    // Defaults go in after append and before the group is set and the row posted, with MenuSeq
    // taken as last plus one: 7 gives 8 for rgPlan.
    ApplyReportInsertDefaults(t, last);
    t.fieldByName("ReportGroup").setValue(group);
    t.post();
    EXPECT_EQ(t.fieldByName("MenuSeq").asInteger(), expectedSeq) << group.toStdString();
    t.close();
  }
  // With the filter off, MenuSeq 8 belongs only to the row this test appended, so its fields show
  // what the defaults wrote.
  t.setFiltered(false);
  t.open();
  ASSERT_TRUE(t.locate("MenuSeq", 8));
  EXPECT_EQ(t.fieldByName("RecNo").asString().size(), 15);
  EXPECT_FALSE(t.fieldByName("Modified").isNull());
  // Flags and counts default to false, database codes to "P" (plant, per ReportDbOfCode below),
  // the NDE count code to "S", the master query to 0, and order groups, defaults, title and query
  // to null.
  for (const char *f : {"Locked", "D1_Flg", "D4_Flg", "DF_Flg", "NF3_OrGrp", "CF2_Flg", "MF2_Flg", "MD_Flg",
                        "PSF1_OrGrp", "CRF1_Flg", "IF_Flg", "SXI_Count_Req", "SXI_Outage_Count", "NDE_Count_Req"})
    EXPECT_EQ(t.fieldByName(f).value(), QVariant(false)) << f;
  for (const char *f : {"SQL_DB", "D2_SQL_DB", "NF1_Def_DB", "MF1_SQL_DB", "MD_SQL_DB", "CRF1_Def_DB"})
    EXPECT_EQ(t.fieldByName(f).asString(), "P") << f;
  EXPECT_EQ(t.fieldByName("NDE_Count_SC").asString(), "S");
  EXPECT_EQ(t.fieldByName("D3_MasterQry").asInteger(), 0);
  for (const char *f : {"DF_OrGrp", "MF1_OrGrp", "MD_OrGrp", "CF1_Default", "Title", "PSF1_Qry"})
    EXPECT_TRUE(t.fieldByName(f).isNull()) << f;
}

TEST_F(Definitions, CodesAndDetailLinks) {
  EXPECT_EQ(ReportDbOfCode("P"), ReportDb::Plant);
  EXPECT_EQ(ReportDbOfCode("S"), ReportDb::Session);
  // Only the upper-case codes P and S select plant and session; anything else, empty and
  // lower-case p included, falls back to Ops.
  for (const char *code : {"C", "", "X", "p"}) EXPECT_EQ(ReportDbOfCode(code), ReportDb::Ops) << code;
  // Each case is {detail number, master, expected}. A master from 1 up to below the detail's own
  // number is kept (2 with 1 gives 1, 4 with 3 gives 3); 2 with 2 or 5, 3 with 0 and 1 with -1 all
  // give 0.
  const int cases[][3] = {{2, 2, 0}, {2, 5, 0}, {2, 1, 1}, {3, 0, 0}, {4, 3, 3}, {1, -1, 0}};
  for (const auto &c : cases) EXPECT_EQ(DetailMasterQuery(c[0], c[1]), c[2]);
  EXPECT_EQ(ReportListName("Status", "By System"), "Status - By System");
  EXPECT_EQ(ReportListName("", "By System"), "By System");
  EXPECT_EQ(ReportGroupFilter(rgPlan), "ReportGroup=\"rgPlan\"");
  EXPECT_EQ(ReportGroupFilter(rgPlan, "Lists"), "(ReportGroup=\"rgPlan\") and (MenuGroup=\"Lists\")");
  // An empty group yields no filter text at all.
  EXPECT_EQ(ReportGroupFilter(""), "");
}

// b and d share one submenu although their MenuGroup texts differ by an ampersand and by case; the
// "rgplan" row belongs to a different group, so only three top-level entries are expected.
TEST_F(Definitions, ReportsMenuWithSharedSubmenus) {
  const int a = addDefinition(rgPlan, {{"MenuSeq", 1}, {"MenuName", "Component List"}});
  const int b = addDefinition(rgPlan, {{"MenuSeq", 2}, {"MenuGroup", "&Status"}, {"MenuName", "By Component"}});
  const int c = addDefinition(rgPlan, {{"MenuSeq", 3}, {"MenuName", "Tests Due"}});
  const int d = addDefinition(rgPlan, {{"MenuSeq", 4}, {"MenuGroup", "status"}, {"MenuName", "Exceptions"}});
  addDefinition("rgplan", {{"MenuSeq", 5}, {"MenuName", "Other group"}});

  QMenu menu;
  // The stale action has to be cleared by BuildReportMenu, or the count of three would fail.
  menu.addAction("stale");
  QList<int> chosen;
  BuildReportMenu(menu, ops, rgPlan, [&](int recId) { chosen << recId; });
  const QList<QAction *> top = menu.actions();
  ASSERT_EQ(top.size(), 3);
  EXPECT_EQ(top[0]->text(), "Component List...");
  EXPECT_EQ(top[0]->objectName(), QString("R%1").arg(a));
  EXPECT_EQ(top[1]->menu()->objectName(), "G1");
  EXPECT_EQ(top[2]->text(), "Tests Due...");
  const QList<QAction *> status = top[1]->menu()->actions();
  ASSERT_EQ(status.size(), 2);
  EXPECT_EQ(status[1]->data().toInt(), d);
  // Triggering entries passes their record ids to the callback in trigger order, giving b then c.
  status[0]->trigger();
  top[2]->trigger();
  EXPECT_EQ(chosen, (QList<int>{b, c}));
  EXPECT_TRUE(menu.isEnabled());

  // A group with no rows leaves the menu empty and disabled.
  BuildReportMenu(menu, ops, rgSurveillance, {});
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_FALSE(menu.isEnabled());

  // The test sheet print menu replaces the earlier contents with two entries, the second named for
  // customizing the test sheet report.
  BuildTestSheetPrintMenu(menu, ops, {}, {});
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[1]->objectName(), "mCustomizeTestSheetReport");
}

} // namespace
} // namespace quenda::reports::test
