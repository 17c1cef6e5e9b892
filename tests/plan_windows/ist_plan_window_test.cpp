#include "base/ini_out.h"
#include "plan/windows/frm_ist_plan.h"
#include "plan_fixture.h"
#include "shell/messages.h"
#include "widgets/db_check_box.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/field_look.h"
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>

using namespace quenda;
using widgets::NavButton;

namespace {

class IstPlanWindowTest : public PlanFixture {
protected:
  // Pump P-1 with a numeric exam VIB (status A) and a pass/fail exam LEAK (archived), and
  // valve V-1.
  TdmOps &withPlan(const QList<int> &rights = allPlanRights()) {
    TdmOps &dm = plantOpen(rights);
    insertRows(dm.adcPlant, "COMPONENTS.adt", {pump("C1", "P-1"),
                                               {{"COMP_ID", "C2"}, {"RECORD_TYPE", "V"},
                                                {"Component_Number", "V-1"}, {"Removed", false}}});
    insertRows(dm.adcPlant, "EXAMS.adt",
               {{{"EXAM_ID", "E1"}, {"COMP_ID", "C1"}, {"SeqNo", 1}, {"EXAM_CODE", "VIB"}, {"Test_Type", 1},
                 {"Status", "A"}, {"Archived", false}, {"UR_Flag", true}},
                {{"EXAM_ID", "E2"}, {"COMP_ID", "C1"}, {"SeqNo", 2}, {"EXAM_CODE", "LEAK"}, {"Test_Type", 2},
                 {"Status", "R"}, {"Archived", true}}});
    dm.tblComponents.refresh();
    dm.tblComponents.first();
    return dm;
  }

  TfrmISTPlan *openWindow(TdmOps &dm) {
    window = new TfrmISTPlan(dm);
    window->show();
    return window;
  }

  void TearDown() override {
    delete window.data();
    PlanFixture::TearDown();
  }

  template <class W>
  W *child(const char *name) { return window->findChild<W *>(name); }
  QAction *action(const char *name) { return window->findChild<QAction *>(name); }

  QPointer<TfrmISTPlan> window;
};

} // namespace

TEST_F(IstPlanWindowTest, RecordTypeSwitchesPanelsWordsAndCaption) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  EXPECT_EQ(window->windowTitle(), "IST Pump Components for (ABC) Alpha Station -- Unit 1");
  EXPECT_FALSE(child<QWidget>("pnlPumpInfo")->isHidden());
  EXPECT_TRUE(child<QWidget>("pnlValveInfo")->isHidden());
  EXPECT_EQ(child<QLabel>("lblComp_No")->text(), "Pump Number");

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
  speed->click();  // starts the edit and stores the checked value
  ASSERT_TRUE(dm.tblComponents.isEditing());
  dm.tblComponents.post();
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
  EXPECT_EQ(action("miPlotExam")->text(), "Plot Exam [VIB]...");

  dm.tblExams.next();  // LEAK, pass/fail
  EXPECT_FALSE(window->examIsNumeric());
  for (const char *name : {"chkUR_Flag", "edtUR_Multiplier", "edtLR_Constant", "edtReference_Value",
                           "edtReference_Date", "edtUA_Limit", "edtLastException_Value"})
    EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
  EXPECT_FALSE(child<QMenu>("mnuTrend")->menuAction()->isEnabled());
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
  EXPECT_EQ(action("cmRemoveRestore")->text(), "Remove from service...");
  prompter.answer(MsgButton::Ok);
  action("cmRemoveRestore")->trigger();
  EXPECT_EQ(prompter.texts(), QStringList{"Remove Summary # P-1 from service?"});
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  EXPECT_TRUE(dm.tblComponents.isEmpty());  // the pump view holds no other pump

  db::Query removed(dm.adcPlant);
  removed.setSql("select Removed from COMPONENTS where COMP_ID = 'C1'");
  removed.open();
  EXPECT_TRUE(removed.fieldByName("Removed").asBoolean());
}

TEST_F(IstPlanWindowTest, MissingRightsRefuseEditingAndRemoving) {
  TdmOps &dm = withPlan({itCOOpn});
  openWindow(dm);
  child<widgets::DbNavigator>("navComp")->click(NavButton::Edit);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  prompter.answer(MsgButton::Ok);
  action("cmRemoveRestore")->trigger();
  EXPECT_EQ(prompter.texts(), (QStringList{QString::fromUtf8(msg::k2002), QString::fromUtf8(msg::k2002)}));
  EXPECT_FALSE(dm.tblComponents.isEmpty());
}

TEST_F(IstPlanWindowTest, StickyEditAsksBeforeCancellingAndColoursFollowTheState) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  auto *nav = child<widgets::DbNavigator>("navComp");
  nav->click(NavButton::Edit);
  ASSERT_EQ(dm.tblComponents.state(), db::DatasetState::Edit);
  EXPECT_EQ(dm.tblComponents.tag, 1);
  EXPECT_EQ(child<QWidget>("edtDescription")->palette().color(QPalette::Base),
            widgets::fieldLookColor(widgets::FieldLook::Editing));
  prompter.answer(MsgButton::No);
  nav->click(NavButton::Cancel);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Edit);
  prompter.answer(MsgButton::Yes);
  nav->click(NavButton::Cancel);
  EXPECT_EQ(dm.tblComponents.state(), db::DatasetState::Browse);
  EXPECT_EQ(dm.tblComponents.tag, 0);
  EXPECT_EQ(prompter.texts(), (QStringList{"Cancel changes?", "Cancel changes?"}));
  EXPECT_EQ(child<QWidget>("edtDescription")->palette().color(QPalette::Base), widgets::moneyGreen());
}

TEST_F(IstPlanWindowTest, PlacementIsKeptInTheSettingsStore) {
  TdmOps &dm = withPlan();
  openWindow(dm);
  window->move(30, 40);
  window->close();  // closing destroys the window, which saves its placement
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmISTPlan", "Left", 0), 30);
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmISTPlan", "Top", 0), 40);
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmISTPlan", "Width", 0), TfrmISTPlan::kDefaultWidth);
}
