/*
 * Checks the component datasets' view and order rules. SetComponentsView filters both
 * tblComponents and tblComponentsSearch, and it decides what an appended record gets as
 * RECORD_TYPE. SetComponentsOrder picks the index. ComponentNumberExists searches every component
 * and leaves tblComponents as it found it. Each test builds its components with addComponent and
 * marks the current one through edit and post.
 */
#include "plan_fixture.h"

using namespace quenda;

namespace {

// This walks from first to eof, so the table is left past its last record. The numbers come in the
// table's current index order and pass through any filter the view sets.
QStringList visibleNumbers(db::Table &table) {
  QStringList numbers;
  for (table.first(); !table.eof(); table.next()) numbers << table.fieldByName("Component_Number").asString();
  return numbers;
}

} // namespace

TEST_F(PlanFixture, ViewsFilterBothComponentTablesAndGiveNewComponentsTheirType) {
  addComponent("P-1", "P");
  addComponent("V-1", "V");
  addComponent("P-2", "P");
  // addComponent leaves the new component current, so P-2 is the one marked Removed. That is why
  // cvRemoved shows only P-2 and cvAll leaves it out.
  dm->tblComponents.edit();
  dm->tblComponents.fieldByName("Removed").setValue(true);
  dm->tblComponents.post();
  dm->tblComponentsSearch.open();
  int viewChanges = 0;
  dm->ComponentsOnViewChange = [&] { ++viewChanges; };
  dm->AutoUpdate = true;  // the view change is announced regardless

  // A newType of "-" marks a view where append is refused. An empty newType means the appended
  // record's RECORD_TYPE stays empty.
  struct Case {
    TComponentView view;
    QStringList shown;
    QString newType;
  } cases[] = {
      {cvPump, {"P-1"}, "P"},
      {cvValve, {"V-1"}, "V"},
      {cvRemoved, {"P-2"}, "-"},
      {cvAll, {"P-1", "V-1"}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.view));
    dm->SetComponentsView(c.view);
    EXPECT_EQ(dm->ComponentsView, c.view);
    EXPECT_EQ(visibleNumbers(dm->tblComponents), c.shown);
    EXPECT_EQ(visibleNumbers(dm->tblComponentsSearch), c.shown);
    // In the removed view, append throws db::Abort and the table stays in Browse, so no part-made
    // record is left to cancel.
    if (c.newType == "-") {
      EXPECT_THROW(dm->tblComponents.append(), db::Abort);
      EXPECT_EQ(dm->tblComponents.state(), db::DatasetState::Browse);
      continue;
    }
    dm->tblComponents.append();
    EXPECT_EQ(dm->tblComponents.fieldByName("RECORD_TYPE").asString(), c.newType);
    EXPECT_EQ(dm->tblComponents.fieldByName("COMP_ID").asString().size(), 15);
    dm->tblComponents.cancel();
  }
  // There are four cases, and each SetComponentsView call fires ComponentsOnViewChange once.
  EXPECT_EQ(viewChanges, 4);

  // The view survives closing and opening the table.
  dm->SetComponentsView(cvValve);
  dm->tblComponents.close();
  dm->tblComponents.open();
  EXPECT_EQ(visibleNumbers(dm->tblComponents), QStringList{"V-1"});
  EXPECT_EQ(dm->tblComponents.fieldByName("P_GPM").displayFormat(), "###0.0");
  EXPECT_FALSE(dm->ComponentsIsEmpty());
  // Only P-2 is in the removed view. Clearing its flag empties that view, so ComponentsIsEmpty
  // follows the filter, not the stored rows.
  dm->SetComponentsView(cvRemoved);
  dm->tblComponents.edit();
  dm->tblComponents.fieldByName("Removed").setValue(false);
  dm->tblComponents.post();
  EXPECT_TRUE(dm->ComponentsIsEmpty());
}

TEST_F(PlanFixture, OrdersSwitchTheComponentIndex) {
  struct Case {
    TComponentOrder order;
    QString index;
  } cases[] = {{coSystem, "BySystem"}, {coPrimary, "PRIMARY"}, {coCompNo, "ByCompNo"},
               {TComponentOrder(7), "ByCompNo"}};  // kept, index unchanged
  for (const Case &c : cases) {
    dm->SetComponentsOrder(c.order);
    EXPECT_EQ(dm->ComponentsOrder, c.order);
    EXPECT_EQ(dm->tblComponents.indexName(), c.index);
  }
}

TEST_F(PlanFixture, ComponentNumberSearchCoversEveryComponentAndPutsTheTableBack) {
  addComponent("P-1", "P");
  addComponent("P-9", "P");
  dm->tblComponents.edit();
  dm->tblComponents.fieldByName("Removed").setValue(true);
  dm->tblComponents.post();
  addComponent("V-1", "V");
  addComponent("V-2", "V");
  dm->tblComponents.edit();
  dm->tblComponents.fieldByName("System").setValue(QString("AAA"));
  dm->tblComponents.post();
  // Before the searches, P-9 is removed, V-2 sorts first under System AAA, and the table is on V-1
  // in System order. A search that reads through tblComponents would show up here as a lost
  // filter, index or record.
  dm->SetComponentsOrder(coSystem);
  ASSERT_TRUE(dm->tblComponents.locate("Component_Number", QString("V-1")));

  struct Case {
    QString number;
    bool exists;
  } cases[] = {{"P-1", true}, {"P-9", true}, {"V-2", true}, {"V-3", false}, {"", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    EXPECT_EQ(dm->ComponentNumberExists(c.number), c.exists);
    EXPECT_TRUE(dm->tblComponents.isFiltered());
    EXPECT_EQ(dm->tblComponents.indexName(), "BySystem");
    EXPECT_EQ(dm->tblComponents.fieldByName("Component_Number").asString(), "V-1");
  }
}
