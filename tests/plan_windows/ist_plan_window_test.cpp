/*
 * Tests the IST plan window against a plant opened by PlanFixture. Each test seeds component and
 * exam rows straight into the plant tables and opens a TfrmISTPlan over the shared TdmOps module.
 * It then drives widgets, actions, keys and the prompter, and checks both what the window shows
 * and what reached the tables. Prompter answers are queued before the action that asks, and
 * prompter.texts() returns the questions in the order they were put. The window is held in a
 * QPointer so a test that destroys it itself leaves TearDown nothing to delete twice.
 */
#include "base/ini_out.h"
#include "plan/windows/dlg_ist_exam.h"
#include "plan/windows/frm_ist_plan.h"
#include "plan_fixture.h"
#include "shell/messages.h"
#include "widgets/db_check_box.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/field_look.h"
#include "widgets/paste_guard.h"
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace quenda;
using widgets::NavButton;

namespace {

class IstPlanWindowTest : public PlanFixture {
protected:
  // Pump P-1 with a numeric exam VIB (status A) and a pass/fail exam LEAK (archived), and
  // valve V-1.
  TdmOps &withPlan(const QList<int> &rights = allPlanRights()) {
    // The default rights are the whole range from itCOOpn to edEDDel; tests about refusals pass a
    // narrower list.
    TdmOps &dm = plantOpen(rights);
    // C2 has record type V, so the pump view the window opens on does not list it; once P-1 is
    // removed that view is empty.
    insertRows(dm.adcPlant, "COMPONENTS.adt", {pump("C1", "P-1"),
                                               {{"COMP_ID", "C2"}, {"RECORD_TYPE", "V"},
                                                {"Component_Number", "V-1"}, {"Removed", false}}});
    // Test_Type 1 makes E1 numeric and Test_Type 2 makes E2 pass/fail; E1's active status and E2's
    // archived flag drive the row colours checked further down.
    insertRows(dm.adcPlant, "EXAMS.adt",
               {{{"EXAM_ID", "E1"}, {"COMP_ID", "C1"}, {"SeqNo", 1}, {"EXAM_CODE", "VIB"}, {"Test_Type", 1},
                 {"Status", "A"}, {"Archived", false}, {"UR_Flag", true}},
                {{"EXAM_ID", "E2"}, {"COMP_ID", "C1"}, {"SeqNo", 2}, {"EXAM_CODE", "LEAK"}, {"Test_Type", 2},
                 {"Status", "R"}, {"Archived", true}}});
    // The rows were written through a separate table, so the module's table is refreshed and moved
    // to its first row, P-1, before any window binds to it.
    dm.tblComponents.refresh();
    dm.tblComponents.first();
    return dm;
  }

  // The window is shown and then activated because its keys act only on the active window; the
  // pointer is kept for child() and TearDown.
  TfrmISTPlan *openWindow(TdmOps &dm) {
    window = new TfrmISTPlan(dm);
    window->show();
    activate(*window);
    return window;
  }

  void TearDown() override {
    // Deleting through data() is a no-op once the window has destroyed itself, and it runs before
    // the fixture clears the module the window was built on.
    delete window.data();
    PlanFixture::TearDown();
  }

  // Looks children up by object name under the current window; a wrong name gives a null pointer,
  // and the test then crashes rather than failing.
  template <class W>
  W *child(const char *name) { return window->findChild<W *>(name); }
  QAction *action(const char *name) { return window->findChild<QAction *>(name); }

  QPointer<TfrmISTPlan> window;
};

} // namespace

TEST_F(IstPlanWindowTest, RecordTypeSwitchesPanelsWordsAndCaption) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  // The caption joins the component word, the plant code and name, and the unit.
  EXPECT_EQ(window->windowTitle(), "IST Pump Components for (ABC) Alpha Station -- Unit 1");
  EXPECT_FALSE(child<QWidget>("pnlPumpInfo")->isHidden());
  EXPECT_TRUE(child<QWidget>("pnlValveInfo")->isHidden());
  EXPECT_EQ(child<QLabel>("lblComp_No")->text(), "Pump Number");

  // The view is switched on the module alone, and the window follows without being reopened:
  // caption, panels and labels all change.
  dm.SetComponentsView(cvValve);
  EXPECT_EQ(window->windowTitle(), "IST Valve Components for (ABC) Alpha Station -- Unit 1");
  EXPECT_TRUE(child<QWidget>("pnlPumpInfo")->isHidden());
  EXPECT_FALSE(child<QWidget>("pnlValveInfo")->isHidden());
  EXPECT_EQ(child<QLabel>("lblComp_No")->text(), "Valve Number");
  EXPECT_EQ(window->componentWord(), "Valve");
}

TEST_F(IstPlanWindowTest, RequiredTestingFitsTheTwoCharacterFieldAndReadsBackChecked) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  auto *speed = child<widgets::DbCheckBox>("chkP_SPEED_REQ");
  // The first click puts the table into Edit, so post() is needed before the stored value can be
  // read.
  speed->click();  // starts the edit and stores the checked value
  ASSERT_TRUE(dm.tblComponents.isEditing());
  dm.tblComponents.post();
  // The field holds "T" or "F" rather than a boolean, and after a refresh the box must still read
  // "T" as checked.
  EXPECT_EQ(dm.tblComponents.fieldByName("P_SPEED_REQ").asString(), "T");
  dm.tblComponents.refresh();
  EXPECT_TRUE(speed->isChecked());
  speed->click();
  dm.tblComponents.post();
  EXPECT_EQ(dm.tblComponents.fieldByName("P_SPEED_REQ").asString(), "F");
  EXPECT_FALSE(speed->isChecked());
}

TEST_F(IstPlanWindowTest, PassFailExamDisablesLimitsAndTrend) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  dm.tblExams.first();  // VIB, numeric
  EXPECT_TRUE(window->examIsNumeric());
  EXPECT_TRUE(child<QWidget>("chkUR_Flag")->isEnabled());
  EXPECT_TRUE(child<QWidget>("edtReference_Value")->isEnabled());
  EXPECT_TRUE(child<QMenu>("mnuTrend")->menuAction()->isEnabled());
  EXPECT_EQ(child<QGroupBox>("grpISTHist")->title(), "VIB Test Results");
  EXPECT_EQ(action("miPlotExam")->text(), "Plot &Exam [VIB]...");

  // Moving the exam table, not the grid, is enough for the window to re-evaluate which exam kind
  // is current.
  dm.tblExams.next();  // LEAK, pass/fail
  EXPECT_FALSE(window->examIsNumeric());
  for (const char *name : {"chkUR_Flag", "edtUR_Multiplier", "edtLR_Constant", "edtReference_Value",
                           "edtReference_Date", "edtUA_Limit", "edtLastException_Value"})
    EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
  EXPECT_FALSE(child<QMenu>("mnuTrend")->menuAction()->isEnabled());
  // Disabled limit fields also take the read-only look, not just a disabled state.
  EXPECT_EQ(child<QWidget>("edtUR_Multiplier")->palette().color(QPalette::Base),
            widgets::fieldLookColor(widgets::FieldLook::ReadOnly));
}

TEST_F(IstPlanWindowTest, ExamRowsAreColouredByArchiveAndStatus) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  auto *grid = child<widgets::DbGrid>("grdISTExam");
  struct Case {
    int row;
    QColor background, text;
  } cases[] = {{0, QColor(0xFF, 0xFF, 0x00), Qt::black}, {1, QColor(0x80, 0x80, 0x80), Qt::white}};
  for (const Case &c : cases) {
    const QModelIndex cell = grid->model()->index(c.row, 0);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), c.background) << c.row;
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), c.text) << c.row;
  }
  (void)dm;
}

TEST_F(IstPlanWindowTest, RemoveFromServiceAsksAndTakesThePumpOutOfTheView) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  EXPECT_EQ(action("cmRemoveRestore")->text(), "&Remove from service...");
  // Ok is queued before the action so the confirmation it raises is answered.
  prompter.answer(MsgButton::Ok);
  action("cmRemoveRestore")->trigger();
  EXPECT_EQ(prompter.texts(), QStringList{"Remove Summary # P-1 from service?"});
  // After the confirmation the removal is posted at once, leaving the table in Browse.
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  EXPECT_TRUE(dm.tblComponents.isEmpty());  // the pump view holds no other pump

  // A separate query confirms that the Removed flag was stored, not just filtered out of the view.
  db::Query removed(dm.adcPlant);
  removed.setSql("select Removed from COMPONENTS where COMP_ID = 'C1'");
  removed.open();
  EXPECT_TRUE(removed.fieldByName("Removed").asBoolean());
}

TEST_F(IstPlanWindowTest, MissingRightsRefuseEditingAndRemoving) {
  // Only the open right is granted, so edit and remove are both refused.
  TdmOps &dm = withPlan({itCOOpn});
  openWindow(dm);
  child<widgets::DbNavigator>("navComp")->click(NavButton::Edit);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  prompter.answer(MsgButton::Ok);
  action("cmRemoveRestore")->trigger();
  // The refusal message is recorded twice across the two refused actions, and no row is removed.
  EXPECT_EQ(prompter.texts(), (QStringList{QString::fromUtf8(msg::k2002), QString::fromUtf8(msg::k2002)}));
  EXPECT_FALSE(dm.tblComponents.isEmpty());
}

TEST_F(IstPlanWindowTest, StickyEditAsksBeforeCancellingAndColoursFollowTheState) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  auto *nav = child<widgets::DbNavigator>("navComp");
  nav->click(NavButton::Edit);
  ASSERT_EQ(dm.tblComponents.state(), db::DatasetState::Edit);
  // The table's tag is 1 while the sticky edit is open and goes back to 0 once it is cancelled.
  EXPECT_EQ(dm.tblComponents.tag, 1);
  EXPECT_EQ(child<QWidget>("edtDescription")->palette().color(QPalette::Base),
            widgets::fieldLookColor(widgets::FieldLook::Editing));
  // Answering No to the cancel question keeps the edit open; the second Cancel, answered Yes, ends
  // it.
  prompter.answer(MsgButton::No);
  nav->click(NavButton::Cancel);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Edit);
  prompter.answer(MsgButton::Yes);
  nav->click(NavButton::Cancel);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  EXPECT_EQ(dm.tblComponents.tag, 0);
  EXPECT_EQ(prompter.texts(), (QStringList{"Cancel changes?", "Cancel changes?"}));
  // In Browse the edits go back to the money-green look.
  EXPECT_EQ(child<QWidget>("edtDescription")->palette().color(QPalette::Base), widgets::moneyGreen());
}

TEST_F(IstPlanWindowTest, PlacementIsKeptInTheSettingsStore) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  window->move(30, 40);
  window->close();  // closing destroys the window, which saves its placement
  // Flushing deferred deletes destroys the closed window now, which writes its placement and nulls
  // the QPointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmISTPlan", "Left", 0), 30);
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmISTPlan", "Top", 0), 40);
  // The window was moved but not resized, so the stored width is the default.
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmISTPlan", "Width", 0), TfrmISTPlan::kDefaultWidth);
}

TEST_F(IstPlanWindowTest, TheFirstValveOfAPlantIsTypedIntoTheValvePanel) {
  TdmOps &dm = plantOpen();
  dm.SetComponentsView(cvValve);
  openWindow(dm);
  // The new-record action first asks for a component number; "v-1" is the answer, and it is stored
  // as "V-1".
  prompter.answerInput("v-1");
  action("miNew")->trigger();
  ASSERT_EQ(dm.tblComponents.state(), db::DatasetState::Insert);
  EXPECT_TRUE(child<QWidget>("pnlValveInfo")->isVisible());
  EXPECT_FALSE(child<QWidget>("pnlPumpInfo")->isVisible());
  EXPECT_EQ(child<QLabel>("lblComp_No")->text(), "Valve Number");

  auto *penetration = child<widgets::DbEdit>("edtPEN_NO");
  QTest::keyClicks(penetration, "PEN-4");
  // The real Post button is clicked with the mouse so the typed penetration number reaches the
  // field before posting.
  QTest::mouseClick(child<widgets::DbNavigator>("navComp")->button(NavButton::Post), Qt::LeftButton);
  db::Query stored(dm.adcPlant);
  stored.setSql("select Penetration_Number, RECORD_TYPE from COMPONENTS where Component_Number = 'V-1'");
  stored.open();
  EXPECT_EQ(stored.fieldByName("Penetration_Number").asString(), "PEN-4");
  EXPECT_EQ(stored.fieldByName("RECORD_TYPE").asString(), "V");
}

TEST_F(IstPlanWindowTest, ExamsMoveInOrderPastSequenceNumber127) {
  TdmOps &dm = plantOpen();
  insertRows(dm.adcPlant, "COMPONENTS.adt", {pump("C1", "P-1")});
  QList<QVariantMap> exams;
  // SeqNo values 126, 127 and 128 put the moved exam across 127.
  for (const auto &[id, seqNo] : {std::pair{"A", 126}, std::pair{"B", 127}, std::pair{"C", 128}})
    exams << QVariantMap{{"EXAM_ID", id}, {"COMP_ID", "C1"}, {"SeqNo", seqNo}, {"EXAM_CODE", id}, {"Test_Type", 1}};
  insertRows(dm.adcPlant, "EXAMS.adt", exams);
  dm.tblComponents.refresh();
  openWindow(dm);
  // The exam page is shown so the grid has on-screen geometry for the click position.
  child<QTabWidget>("pgcPlan")->setCurrentIndex(1);
  auto *grid = child<widgets::DbGrid>("grdISTExam");
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
  ASSERT_EQ(dm.tblExams.fieldByName("EXAM_CODE").asString().trimmed(), "B");

  // Moving B down swaps its SeqNo with C's: B goes from 127 to 128 and C from 128 to 127, and the
  // grid then shows B in row 2.
  QTest::mouseClick(child<QToolButton>("btnExamDown"), Qt::LeftButton);
  db::Query order(dm.adcPlant);
  order.setSql("select EXAM_CODE, SeqNo from EXAMS order by SeqNo");
  order.open();
  QStringList stored;
  for (; !order.eof(); order.next())
    stored << order.fieldByName("EXAM_CODE").asString().trimmed() + order.fieldByName("SeqNo").asString();
  EXPECT_EQ(stored, (QStringList{"A126", "C127", "B128"}));
  EXPECT_EQ(grid->model()->index(2, 0).data().toString(), "B");
}

TEST_F(IstPlanWindowTest, ReportsAreOfferedOnlyForAListedComponentNotBeingEdited) {
  TdmOps &dm = withPlan();
  addDefinition(dm, "D1", "P", "VIB", "Vibration");
  // The exam is linked to D1 by SQL behind the tables' back, so the lookup and exam tables are
  // refreshed to see the link and its "gpm" units.
  dm.adcPlant.exec("UPDATE EXAMS SET EXAMDEF_ID = 'D1' WHERE EXAM_ID = 'E1'");
  dm.tblEDLookup.refresh();
  dm.tblExams.refresh();
  openWindow(dm);
  QMenu *reports = child<QMenu>("mnuReports");
  ASSERT_FALSE(reports->actions().isEmpty());  // the seeded component reports
  EXPECT_TRUE(reports->menuAction()->isEnabled());
  EXPECT_EQ(child<QLabel>("lblExceptionUnits")->text(), "gpm");

  // Reports are unavailable while the component is being edited.
  child<widgets::DbNavigator>("navComp")->click(NavButton::Edit);
  EXPECT_FALSE(reports->menuAction()->isEnabled());
  prompter.answer(MsgButton::Yes);
  child<widgets::DbNavigator>("navComp")->click(NavButton::Cancel);
  EXPECT_TRUE(reports->menuAction()->isEnabled());

  prompter.answer(MsgButton::Ok);
  // With P-1 removed the pump list is empty, so there is no listed component to report on.
  action("cmRemoveRestore")->trigger();  // P-1 out of service: the pump list is empty
  EXPECT_FALSE(reports->menuAction()->isEnabled());
  // View 2 does list rows, yet the reports stay disabled; going back to view 1 enables them again.
  window->setView(2);
  EXPECT_FALSE(dm.tblComponents.isEmpty());
  EXPECT_FALSE(reports->menuAction()->isEnabled());
  window->setView(1);
  EXPECT_TRUE(reports->menuAction()->isEnabled());
}

TEST_F(IstPlanWindowTest, APastedDescriptionLongerThanItsFieldIsRefusedWhole) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  auto *description = child<widgets::DbEdit>("edtDescription");
  // 176 characters exceed the 128-character Description field, so the paste is refused as a whole,
  // with one message, rather than cut short.
  QApplication::clipboard()->setText(QString(176, 'd'));
  QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(prompter.texts(), QStringList{widgets::PasteTooLongMessage(128)});
  EXPECT_TRUE(description->text().isEmpty());
  // Of the 130 characters typed only 128 are accepted, and Ctrl+S stores exactly those.
  QTest::keyClicks(description, QString(130, 'e'));  // typing stops at the width
  QTest::keyClick(description, Qt::Key_S, Qt::ControlModifier);
  db::Query stored(dm.adcPlant);
  stored.setSql("select Description from COMPONENTS where COMP_ID = 'C1'");
  stored.open();
  EXPECT_EQ(stored.fieldByName("Description").asString(), QString(128, 'e'));
}

TEST_F(IstPlanWindowTest, RecordKeysAddPostAndCancelAsTheNavigatorsDo) {
  TdmOps &dm = withPlan();
  addDefinition(dm, "D9", "P", "FLOW", "Flow");
  openWindow(dm);
  auto *description = child<widgets::DbEdit>("edtDescription");
  description->setFocus();
  // Insert asks for a unique component number; "p-7" is the answer and is stored as "P-7".
  prompter.answerInput("p-7");
  QTest::keyClick(description, Qt::Key_Insert);
  ASSERT_EQ(dm.tblComponents.state(), db::DatasetState::Insert);
  QTest::keyClicks(description, "Spare pump");
  // Ctrl+Return posts the insert as the navigator's Post would.
  QTest::keyClick(description, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  EXPECT_EQ(dm.tblComponents.fieldByName("Component_Number").asString(), "P-7");
  EXPECT_EQ(dm.tblComponents.fieldByName("Description").asString(), "Spare pump");

  // Typing into a posted record starts an edit that Escape then tries to cancel.
  QTest::keyClicks(description, "x");
  prompter.answer(MsgButton::No);
  QTest::keyClick(description, Qt::Key_Escape);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Edit);
  prompter.answer(MsgButton::Yes);
  QTest::keyClick(description, Qt::Key_Escape);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  EXPECT_EQ(description->text(), "Spare pump");
  EXPECT_EQ(prompter.texts(), (QStringList{"Enter a unique Component Number...", "Cancel changes?", "Cancel changes?"}));

  // In the exam list the same key assigns an exam.
  child<QTabWidget>("pgcPlan")->setCurrentIndex(1);
  auto *exams = child<widgets::DbGrid>("grdISTExam");
  exams->setFocus();
  // The handler is set up before the key, because the exam dialog runs its own modal loop and the
  // key click returns only after the dialog closes.
  whenModal<TdlgISTExam>([](TdlgISTExam &dialog) { dialog.accept(); });
  QTest::keyClick(exams, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(dm.tblExams.recordCount(), 1);
  // D9 is the only pump definition, so accepting the dialog as it opens assigns FLOW.
  EXPECT_EQ(dm.tblExams.fieldByName("EXAM_CODE").asString().trimmed(), "FLOW");
  EXPECT_EQ(child<widgets::DbNavigator>("navExam")->hint(NavButton::Insert), "Assign new exam [Ins, Ctrl+N]");
}

// Every item of the window's own menus has an access key of its own within its menu.
TEST_F(IstPlanWindowTest, EveryMenuItemHasItsOwnAccessKey) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  // The Reports menu is skipped because its items are built from data.
  expectAccessKeys(*window->menuBar(), {"mnuReports"});
}
