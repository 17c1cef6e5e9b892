#include "plan/unique_key_rules.h"
#include "plan/windows/frm_ist_plan.h"
#include "plan/windows/frm_surveillance.h"
#include "db/statement.h"
#include "plan_fixture.h"
#include "widgets/change_watch.h"
#include "widgets/db_check_box.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_memo.h"
#include "widgets/db_navigator.h"
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace quenda;
using widgets::NavButton;

namespace {

const QString kLocked = "Record is locked by another user. Try again later.";

// This workstation's plan windows over pump P-1 (exam VIB) and surveillance ST-1 (one step),
// and another workstation's own connection to the same plant/unit folder.
class TwoWorkstationsTest : public PlanFixture {
protected:
  TdmOps &withPlan() {
    TdmOps &dm = plantOpen();
    QVariantMap p1 = pump("C1", "P-1");
    p1["Description"] = "Old";
    insertRows(dm.adcPlant, "COMPONENTS.adt", {p1});
    insertRows(dm.adcPlant, "EXAMS.adt",
               {{{"EXAM_ID", "E1"}, {"COMP_ID", "C1"}, {"SeqNo", 1}, {"EXAM_CODE", "VIB"}, {"Test_Type", 1}}});
    insertRows(dm.adcPlant, "SURVEILLANCE.ADT", {{{"SURV_ID", "S1"}, {"Procedure", "ST-1"}}});
    insertRows(dm.adcPlant, "SURVEILLANCE_STEPS.ADT",
               {{{"REC_ID", "R1"}, {"SURV_ID", "S1"}, {"SeqNo", 1}, {"Step_Number", "7.1"}}});
    for (db::Table *t : std::initializer_list<db::Table *>{&dm.tblComponents, &dm.tblSurveillance}) t->refresh();
    theirs.setPath(dm.PlantPath());
    theirs.connectDatabase();
    return dm;
  }

  template <class W>
  W *openWindow(TdmOps &dm) {
    auto *w = new W(dm);
    windows << w;
    w->show();
    activate(*w);
    return w;
  }

  void TearDown() override {
    for (const QPointer<QWidget> &w : windows) delete w.data();
    theirLock.reset();
    PlanFixture::TearDown();
  }

  // The first value an SQL text reads from the plant/unit database.
  static QVariant stored(TdmOps &dm, const QString &sql) {
    db::Statement query = dm.adcPlant.prepare(sql);
    return query.step() ? query.value(0) : QVariant();
  }

  // The other workstation puts the first row of a table into edit, holding its lock.
  void theyEdit(const QString &table) {
    theirLock = std::make_unique<db::Table>(theirs, table);
    theirLock->open();
    theirLock->edit();
  }

  db::Connection theirs;
  std::unique_ptr<db::Table> theirLock;
  QList<QPointer<QWidget>> windows;
};

} // namespace

// Both workstations create P-999; this one posts after the other committed: refused at the
// post, and the number can be corrected.
TEST_F(TwoWorkstationsTest, ANumberTheOtherWorkstationPostedFirstIsRefusedAtThePost) {
  TdmOps &dm = withPlan();
  auto *window = openWindow<TfrmISTPlan>(dm);
  prompter.answerInput("P-999");
  QTest::mouseClick(window->findChild<widgets::DbNavigator *>("navComp")->button(NavButton::Insert), Qt::LeftButton);
  ASSERT_EQ(dm.tblComponents.state(), db::DatasetState::Insert);
  theirs.exec("INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, Removed) VALUES ('C9', 'P', 'P-999', 0)");

  auto *number = window->findChild<widgets::DbEdit *>("edtComp_No");
  QTest::keyClick(number, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(prompter.texts().last(), plan::NotUniqueMessage("P-999"));
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Insert);
  number->selectAll();
  QTest::keyClicks(number, "p-998");
  QTest::keyClick(number, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  EXPECT_EQ(stored(dm, "SELECT COUNT(*) FROM COMPONENTS WHERE Component_Number = 'P-999'").toInt(), 1);
  EXPECT_EQ(stored(dm, "SELECT COUNT(*) FROM COMPONENTS WHERE Component_Number = 'P-998'").toInt(), 1);
}

// The other workstation commits a new description of the component shown here, and notes of
// its exam: the forms show them at the next check, while nobody edits here. A key typed before
// that check meets the new text first.
TEST_F(TwoWorkstationsTest, FormsShowTheOtherWorkstationsCommitToTheCurrentRecord) {
  TdmOps &dm = withPlan();
  auto *window = openWindow<TfrmISTPlan>(dm);
  auto *description = window->findChild<widgets::DbEdit *>("edtDescription");
  auto *remarks = window->findChild<widgets::DbMemo *>("mmoRemarks");
  ASSERT_EQ(description->text(), "Old");

  theirs.exec("UPDATE COMPONENTS SET Description = 'New' WHERE COMP_ID = 'C1'");
  theirs.exec("UPDATE EXAMS SET Notes = 'Bearing replaced' WHERE EXAM_ID = 'E1'");
  widgets::ChangeWatch::of(dm.dtsComponents).check();
  widgets::ChangeWatch::of(dm.dtsExams).check();
  EXPECT_EQ(description->text(), "New");
  EXPECT_EQ(remarks->toPlainText(), "Bearing replaced");

  theirs.exec("UPDATE COMPONENTS SET Description = 'Newer' WHERE COMP_ID = 'C1'");
  description->setCursorPosition(0);
  QTest::keyClick(description, Qt::Key_X);
  EXPECT_EQ(description->text(), "Newer");
  QTest::keyClick(description, Qt::Key_X);
  QTest::keyClick(description, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(stored(dm, "SELECT Description FROM COMPONENTS WHERE COMP_ID = 'C1'").toString(), "Newerx");
}

// The other workstation holds the record: every way into an edit retries once and then says
// so in the program's words.
TEST_F(TwoWorkstationsTest, EveryWayIntoAnEditOfALockedRecordRetriesAndSaysSo) {
  TdmOps &dm = withPlan();
  auto *plan = openWindow<TfrmISTPlan>(dm);
  auto *surveillances = openWindow<TfrmSurveillance>(dm);
  auto *steps = surveillances->findChild<widgets::DbGrid *>("grdSurvSteps");
  struct Case {
    const char *way;
    QString table;
    db::Table &ours;
    std::function<void()> act;
  } cases[] = {
      {"typing", "COMPONENTS", dm.tblComponents,
       [&] { QTest::keyClick(plan->findChild<widgets::DbEdit *>("edtDescription"), Qt::Key_X); }},
      {"a check box", "COMPONENTS", dm.tblComponents,
       [&] { QTest::keyClick(plan->findChild<widgets::DbCheckBox *>("chkP_SPEED_REQ"), Qt::Key_Space); }},
      {"the Edit button", "COMPONENTS", dm.tblComponents,
       [&] {
         QTest::mouseClick(plan->findChild<widgets::DbNavigator *>("navComp")->button(NavButton::Edit), Qt::LeftButton);
       }},
      {"a double-click into a step", "SURVEILLANCE_STEPS", dm.tblSurvSteps,
       [&] {
         const QPoint cell = steps->visualRect(steps->model()->index(0, 0)).center();
         QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, cell);
         QTest::mouseDClick(steps->viewport(), Qt::LeftButton, {}, cell);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.way);
    theyEdit(c.table);
    prompter.clear();
    lockWaits = 0;
    c.act();
    EXPECT_EQ(prompter.texts(), QStringList{kLocked});
    EXPECT_EQ(lockWaits, 1);
    EXPECT_EQ(c.ours.state(), db::DatasetState::Browse);
    theirLock.reset();  // their lock goes with them
  }
  EXPECT_EQ(plan->findChild<widgets::DbEdit *>("edtDescription")->text(), "Old");
}
