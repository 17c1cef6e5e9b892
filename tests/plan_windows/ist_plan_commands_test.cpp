/*
 * Drives the commands of the IST plan window against an open plant/unit holding pumps P-1 and P-2
 * and valve V-1. The commands cover creating a pump, removing and restoring one, sorting,
 * searching, assigning exams and deleting tests. Each test queues prompt answers or registers
 * modal handlers, then triggers window actions and navigator buttons. It then checks the
 * components, exams and history tables, the module's order and the workstation settings.
 */
#include "base/ini_out.h"
#include "plan/windows/dlg_component_search.h"
#include "plan/windows/dlg_ist_exam.h"
#include "plan/windows/frm_ist_plan.h"
#include "plan_fixture.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/incremental_search_edit.h"
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace quenda;
using widgets::NavButton;

namespace {

class IstPlanCommandsTest : public PlanFixture {
protected:
  // Pumps P-1 (system B) and P-2 (system A), valve V-1.
  TdmOps &withComponents() {
    TdmOps &dm = plantOpen();
    // P-1 gets system B and P-2 system A, so sorting by system puts P-2 first while number order
    // puts P-1 first.
    QVariantMap p1 = pump("C1", "P-1"), p2 = pump("C2", "P-2");
    p1["System"] = "B";
    p2["System"] = "A";
    insertRows(dm.adcPlant, "COMPONENTS.adt",
               {p1, p2, {{"COMP_ID", "C3"}, {"RECORD_TYPE", "V"}, {"Component_Number", "V-1"}, {"Removed", false}}});
    // The rows were written straight to the database, so the table is refreshed to see them and
    // moved to its first record, P-1.
    dm.tblComponents.refresh();
    dm.tblComponents.first();
    return dm;
  }

  TfrmISTPlan &openWindow(TdmOps &dm) {
    window = new TfrmISTPlan(dm);
    window->show();
    return *window;
  }

  void TearDown() override {
    delete window.data();
    PlanFixture::TearDown();
  }

  QAction *action(const char *name) { return window->findChild<QAction *>(name); }
  widgets::DbNavigator *nav(const char *name) { return window->findChild<widgets::DbNavigator *>(name); }
  static QString number(TdmOps &dm) { return dm.tblComponents.fieldByName("Component_Number").asString().trimmed(); }

  QPointer<TfrmISTPlan> window;
};

} // namespace

TEST_F(IstPlanCommandsTest, NewPumpTakesAUniqueNumberAndRefusesAnyTypesDuplicate) {
  TdmOps &dm = withComponents();
  openWindow(dm);
  // The queued answer is lower case, yet the new record's number comes out as P-3.
  prompter.answerInput("p-3");
  action("miNew")->trigger();
  ASSERT_EQ(dm.tblComponents.state(), db::DatasetState::Insert);
  EXPECT_EQ(number(dm), "P-3");
  EXPECT_EQ(dm.tblComponents.fieldByName("RECORD_TYPE").asString(), "P");
  dm.tblComponents.post();
  ASSERT_EQ(prompter.questions().size(), 1u);
  EXPECT_EQ(prompter.questions()[0].caption, "New Pump");
  EXPECT_EQ(prompter.questions()[0].text, "Enter a unique Component Number...");

  prompter.clear();
  prompter.answerInput("V-1");  // a valve's number, asked in the pump view
  nav("navComp")->click(NavButton::Insert);
  EXPECT_EQ(prompter.texts(), (QStringList{"Enter a unique Component Number...",
                                           "Key value [V-1] is not unique. Please choose another."}));
  // The insert is dropped after the refusal, P-3 stays current, and the pump view still holds
  // three pumps.
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  EXPECT_EQ(number(dm), "P-3");
  EXPECT_EQ(dm.tblComponents.recordCount(), 3);
}

TEST_F(IstPlanCommandsTest, RemovedViewOffersNeitherNewNorDeleteAndRestoreReturnsThePump) {
  TdmOps &dm = withComponents();
  TfrmISTPlan &w = openWindow(dm);
  // Ok confirms taking the current pump, P-1, out of service.
  prompter.answer(MsgButton::Ok);
  action("cmRemoveRestore")->trigger();  // P-1 out of service

  // View 2 lists removed components, here only P-1, and offers neither new nor delete.
  w.setView(2);
  EXPECT_EQ(w.findChild<QComboBox *>("cbxView")->currentIndex(), 2);
  EXPECT_EQ(w.windowTitle(), "IST Removed Components for (ABC) Alpha Station -- Unit 1");
  EXPECT_EQ(number(dm), "P-1");
  EXPECT_FALSE(action("miNew")->isEnabled());
  EXPECT_FALSE(action("miDelete")->isEnabled());
  EXPECT_FALSE(nav("navComp")->button(NavButton::Insert)->isEnabled());
  EXPECT_FALSE(nav("navComp")->button(NavButton::Delete)->isEnabled());
  EXPECT_EQ(action("cmRemoveRestore")->text(), "&Restore to service...");

  prompter.clear();
  prompter.answer(MsgButton::Ok);
  // Restoring asks first, and with P-1 back in service the removed view is empty.
  action("cmRemoveRestore")->trigger();
  EXPECT_EQ(prompter.texts(), QStringList{"Restore Summary # P-1 to service?"});
  EXPECT_TRUE(dm.tblComponents.isEmpty());

  w.setView(0);
  EXPECT_TRUE(action("miNew")->isEnabled());
  EXPECT_TRUE(nav("navComp")->button(NavButton::Delete)->isEnabled());
  // Back in the first view, P-1 is found again and new and delete are enabled.
  EXPECT_TRUE(dm.tblComponents.locate("Component_Number", "P-1", {}));
}

TEST_F(IstPlanCommandsTest, SystemSortKeepsTheCurrentComponentAndIsKeptOnClose) {
  TdmOps &dm = withComponents();
  TfrmISTPlan &w = openWindow(dm);
  ASSERT_EQ(number(dm), "P-1");
  // Order 1 is the system order, and the current pump stays P-1 after the resort.
  w.setOrder(1);
  EXPECT_EQ(number(dm), "P-1");
  EXPECT_EQ(dm.ComponentsOrder, coSystem);
  dm.tblComponents.first();
  EXPECT_EQ(number(dm), "P-2");  // system A comes first
  w.close();
  // Delivers pending deferred deletions, so the closed window is destroyed before its stored order
  // is read back as 1.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmISTPlan", "Order", 0), 1);
}

TEST_F(IstPlanCommandsTest, FindOffersTheViewsComponentsAndMovesToTheChosenOne) {
  TdmOps &dm = withComponents();
  openWindow(dm);
  int rowsOffered = -1;
  // The search dialog is modal, so its handler is registered before the search button is clicked.
  // The handler counts the offered rows, searches for P-2 and accepts.
  whenModal<TdlgComponentSearch>([&](TdlgComponentSearch &dialog) {
    rowsOffered = dialog.findChild<widgets::DbGrid *>("grdSearch")->model()->rowCount();
    auto *entry = dialog.findChild<widgets::IncrementalSearchEdit *>("edtSearch");
    entry->search("P-2");
    dialog.accept();
  });
  window->findChild<QToolButton *>("btnSearch")->click();
  EXPECT_EQ(rowsOffered, 2);  // the valve is not in the pump view
  EXPECT_EQ(number(dm), "P-2");
  // After the search the table is back in component number order and the search table is closed.
  EXPECT_EQ(dm.ComponentsOrder, coCompNo);
  EXPECT_FALSE(dm.tblComponentsSearch.isActive());
}

TEST_F(IstPlanCommandsTest, AssignedExamComesFromTheDefinitionAndItsLimitsFollowTheReference) {
  TdmOps &dm = withComponents();
  // One pump and one valve definition, of which only the pump's is offered for P-1.
  addDefinition(dm, "D1", "P", "VIB", "Vibration");
  addDefinition(dm, "D2", "V", "STROKE", "Stroke Time");
  openWindow(dm);
  QStringList offered;
  QString prompt;
  whenModal<TdlgISTExam>([&](TdlgISTExam &dialog) {
    auto *list = dialog.findChild<QComboBox *>("cbxExam");
    for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
    prompt = dialog.findChild<QLabel *>("lblPrompt")->text();
    dialog.accept();
  });
  // The handler records the offered items and the prompt, then accepts, which adds the exam and
  // leaves the table in Browse.
  nav("navExam")->click(NavButton::Insert);
  EXPECT_EQ(offered, QStringList{"[VIB] Vibration"});
  EXPECT_EQ(prompt, "Select the Examination you want to add to Pump # P-1...");
  ASSERT_EQ(dm.tblExams.recordCount(), 1);
  EXPECT_EQ(dm.tblExams.state(), db::DatasetState::Browse);
  EXPECT_EQ(dm.tblExams.fieldByName("EXAM_CODE").asString().trimmed(), "VIB");

  nav("navExam")->click(NavButton::Edit);
  // Reference 100 with the UR multiplier 1.2 gives UR_Limit 120 before the post already, shown
  // with three decimals.
  dm.tblExams.fieldByName("Reference_Value").setValue(100);
  EXPECT_EQ(dm.tblExams.fieldByName("UR_Limit").displayText(), "120.000");
  dm.tblExams.post();
  EXPECT_EQ(window->findChild<QWidget *>("dbtUR")->property("text").toString().trimmed(), "120.000");

  // Every definition of the type assigned: nothing to offer.
  prompter.clear();
  // With VIB assigned, no pump definition is left, so a message replaces the dialog and no exam is
  // added.
  nav("navExam")->click(NavButton::Insert);
  EXPECT_EQ(prompter.texts(), QStringList{"All available Exams have already been assigned to this component."});
  EXPECT_EQ(dm.tblExams.recordCount(), 1);
}

TEST_F(IstPlanCommandsTest, DeletingATestRecalculatesOnlyWhenTestsRemain) {
  TdmOps &dm = withComponents();
  addDefinition(dm, "D1", "P", "VIB", "Vibration");
  struct Case {
    QString component;
    int tests;
    QString lastTestAfter;
  } cases[] = {{"P-1", 1, "2020-01-01"}, {"P-2", 2, "2024-03-01"}};
  // P-1 gets one test and P-2 two, on 2024-03-01 and 2024-06-01, after each exam's LastTest_Date
  // was set to 2020-01-01.
  for (const Case &c : cases) {
    ASSERT_TRUE(dm.tblComponents.locate("Component_Number", c.component));
    dm.AddExamFromDefinition("D1");
    // A stale last-test date on the exam shows whether a recalculation ran.
    dm.tblExams.edit();
    dm.tblExams.fieldByName("LastTest_Date").setValue(QDate(2020, 1, 1));
    dm.tblExams.post();
    const QDate dates[] = {QDate(2024, 3, 1), QDate(2024, 6, 1)};
    for (int i = 0; i < c.tests; ++i) {
      dm.InsertHistory();
      dm.tblHistory.fieldByName("Test_Date").setValue(dates[i]);
      dm.tblHistory.fieldByName("Test_Type").setValue(1);
      dm.tblHistory.fieldByName("Measured_Value").setValue(10);
      dm.tblHistory.post();
    }
  }
  openWindow(dm);
  for (const Case &c : cases) {
    ASSERT_TRUE(dm.tblComponents.locate("Component_Number", c.component));
    dm.tblHistory.first();
    // Moves to the 2024-06-01 test, which is the one deleted for both components.
    while (dm.tblHistory.fieldByName("Test_Date").asDate() != QDate(2024, 6, 1) && !dm.tblHistory.eof())
      dm.tblHistory.next();
    prompter.clear();
    // Yes confirms the erase, and the queued input supplies the reason.
    prompter.answer(MsgButton::Yes);
    prompter.answerInput("Entered on the wrong component");  // a logged test goes only with a reason
    nav("navISTHist")->click(NavButton::Delete);
    EXPECT_EQ(prompter.texts().value(0), "You have chosen to erase selected test data record. There will be no way "
                                         "to restore this record! Are you sure you want to erase it?");
    EXPECT_EQ(dm.tblHistory.recordCount(), c.tests - 1) << c.component.toStdString();
    // For P-1 no test remains, so the stale 2020-01-01 stays. For P-2 the remaining 2024-03-01
    // test becomes the last test date.
    dm.tblExams.refresh();
    EXPECT_EQ(dm.tblExams.fieldByName("LastTest_Date").asDate().toString(Qt::ISODate), c.lastTestAfter)
        << c.component.toStdString();
  }
}
