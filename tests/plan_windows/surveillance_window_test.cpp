/*
 * Drives the surveillance window through child widgets found by object name, over a plant database
 * opened by PlanFixture, and checks dataset state, stored rows, prompter texts and beeps.
 * withExams seeds one pump with two exams built from definitions. openWindow must run before
 * addStep or any findChild on window, since both dereference the guarded pointer. addStep chains a
 * step insert, its number, an exam chosen in the modal selector and a post. TearDown deletes the
 * window before the fixture tears down; a window never opened gives a null pointer, and deleting
 * null does nothing.
 */
#include "plan/windows/dlg_record_select.h"
#include "plan/windows/frm_surveillance.h"
#include "plan_fixture.h"
#include "shell/messages.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/paste_guard.h"
#include <QAction>
#include <QClipboard>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace quenda;
using widgets::NavButton;

namespace {

class SurveillanceWindowTest : public PlanFixture {
protected:
  // Pump P-1 with the exams VIB and FLOW.
  TdmOps &withExams() {
    TdmOps &dm = plantOpen();
    insertRows(dm.adcPlant, "COMPONENTS.adt", {pump("C1", "P-1")});
    addDefinition(dm, "D1", "P", "VIB", "Vibration");
    addDefinition(dm, "D2", "P", "FLOW", "Flow");
    // The refresh makes the inserted pump visible to the dataset, and first() makes it current, so
    // the step descriptions later name P-1.
    dm.tblComponents.refresh();
    dm.tblComponents.first();
    // Both exams belong to the current component, so the exam selector later has two rows to
    // choose between.
    dm.AddExamFromDefinition("D1");
    dm.AddExamFromDefinition("D2");
    return dm;
  }

  TfrmSurveillance &openWindow(TdmOps &dm) {
    // window is a QPointer, so it turns null if the window is destroyed elsewhere, and TearDown's
    // delete then does nothing.
    window = new TfrmSurveillance(dm);
    window->show();
    activate(*window);
    return *window;
  }

  void TearDown() override {
    delete window.data();
    PlanFixture::TearDown();
  }

  // Adds a step numbered number whose exam is the selector's row.
  void addStep(TdmOps &dm, const QString &number, int row, QString &caption) {
    // A failed ASSERT here returns only from addStep, not from the calling test, so the caller's
    // later checks still run.
    window->findChild<QToolButton *>("btnSurvStepsInsert")->click();
    ASSERT_EQ(dm.tblSurvSteps.state(), db::DatasetState::Insert);
    dm.tblSurvSteps.fieldByName("Step_Number").setValue(number);
    // The handler is installed before btnChooseExam is clicked; it keeps the selector's title in
    // caption, makes row row current in column 0 and presses OK.
    whenModal<TdlgRecordSelect>([&caption, row](TdlgRecordSelect &selector) {
      caption = selector.windowTitle();
      auto *grid = selector.findChild<widgets::DbGrid *>("grdRecordSelect");
      grid->setCurrentIndex(grid->model()->index(row, 0));
      selector.findChild<QPushButton *>("btnOK")->click();
    });
    window->findChild<QToolButton *>("btnChooseExam")->click();
    // Posting through the steps navigator stores the step with the number and exam set above.
    window->findChild<widgets::DbNavigator *>("navSurvSteps")->click(NavButton::Post);
  }

  QPointer<TfrmSurveillance> window;
};

} // namespace

TEST_F(SurveillanceWindowTest, TwoStepsGetTheExamsChosenInTheSelector) {
  TdmOps &dm = withExams();
  openWindow(dm);
  // The answer is padded and lower case and is expected back as ST-101; the check trims the field,
  // so only the upper-casing is tested, not the trimming.
  prompter.answerInput("  st-101 ");
  window->findChild<QAction *>("miNew")->trigger();
  ASSERT_EQ(dm.tblSurveillance.state(), db::DatasetState::Insert);
  EXPECT_EQ(dm.tblSurveillance.fieldByName("Procedure").asString().trimmed(), "ST-101");
  dm.tblSurveillance.post();

  // Before any step exists the step description edit is disabled.
  EXPECT_FALSE(window->findChild<QWidget *>("edtStepDescription")->isEnabled());
  QString caption;
  // Row 1 is FLOW, so step 7.1 gets FLOW and step 7.2 gets VIB, in the order the expected list
  // shows.
  addStep(dm, "7.1", 1, caption);  // the selector lists VIB, then FLOW
  // The selector's title names the surveillance by its procedure number.
  EXPECT_EQ(caption, "Surveillance ST-101: Select Exam...");
  addStep(dm, "7.2", 0, caption);

  QStringList steps;
  // Walks every step in table order, joining its trimmed number and its description.
  for (dm.tblSurvSteps.first(); !dm.tblSurvSteps.eof(); dm.tblSurvSteps.next())
    steps << dm.tblSurvSteps.fieldByName("Step_Number").asString().trimmed() + " " +
                 dm.tblSurvSteps.fieldByName("StepDescription").asString();
  EXPECT_EQ(steps, (QStringList{"7.1 PUMP: [P-1]   EXAM: [FLOW]", "7.2 PUMP: [P-1]   EXAM: [VIB]"}));

  // Moving the first step up has nowhere to go.
  dm.tblSurvSteps.first();
  // With the first step current, the up button only beeps once and leaves 7.1 in first place.
  window->findChild<QToolButton *>("btnStepUp")->click();
  EXPECT_EQ(prompter.beeps(), 1);
  dm.tblSurvSteps.first();
  EXPECT_EQ(dm.tblSurvSteps.fieldByName("Step_Number").asString().trimmed(), "7.1");
}

TEST_F(SurveillanceWindowTest, BlankNumberOrMissingRightCreatesNothing) {
  TdmOps &dm = plantOpen({sdSROpn, sdSRIns});
  openWindow(dm);
  // A blank answer creates no record: the table stays in Browse and stays empty.
  prompter.answerInput("   ");
  window->findChild<QAction *>("miNew")->trigger();
  EXPECT_EQ(dm.tblSurveillance.state(), db::DatasetState::Browse);
  EXPECT_TRUE(dm.tblSurveillance.isEmpty());

  // Steps need the right to change surveillances.
  dm.tblSurveillance.append();
  dm.tblSurveillance.fieldByName("Procedure").setValue("ST-1");
  dm.tblSurveillance.post();
  // Clearing first leaves only the step button's message to compare.
  prompter.clear();
  window->findChild<QToolButton *>("btnSurvStepsInsert")->click();
  // Exactly one message, msg::k2002, and no step row.
  EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(msg::k2002)});
  EXPECT_TRUE(dm.tblSurvSteps.isEmpty());
}

TEST_F(SurveillanceWindowTest, TheNameTakesItsFieldsWidthAndRefusesALongerPaste) {
  TdmOps &dm = plantOpen();
  insertRows(dm.adcPlant, "SURVEILLANCE.ADT", {{{"SURV_ID", "S1"}, {"Procedure", "ST-1"}}});
  dm.tblSurveillance.refresh();
  openWindow(dm);
  auto *name = window->findChild<widgets::DbEdit *>("edtName");
  // The clipboard text is 5 characters longer than the 40 the field is expected to take.
  const QString typed = "Quarterly pump and valve test of train A, Rev";  // 45 characters
  QApplication::clipboard()->setText(typed);
  // A paste that is too long is refused with one message that names the width 40.
  QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(prompter.texts(), QStringList{widgets::PasteTooLongMessage(40)});
  // Typing the same text key by key stops at 40 characters.
  QTest::keyClicks(name, typed);
  EXPECT_EQ(name->text(), typed.left(40));
  // Ctrl+S posts the record, and the query reads back exactly the 40 characters the edit shows.
  QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dm.tblSurveillance.state(), db::DatasetState::Browse);
  db::Query stored(dm.adcPlant);
  stored.setSql("select Name from SURVEILLANCE");
  stored.open();
  EXPECT_EQ(stored.fieldByName("Name").asString(), name->text());
}

TEST_F(SurveillanceWindowTest, ReportsAndDeleteNeedACurrentSurveillanceNotBeingEdited) {
  TdmOps &dm = plantOpen();
  openWindow(dm);
  QMenu *reports = window->findChild<QMenu *>("mnuReports");
  ASSERT_FALSE(reports->actions().isEmpty());  // the seeded surveillance report
  // Reads both enabled states together, so each check compares one pair.
  const auto offered = [&] {
    return std::pair{reports->menuAction()->isEnabled(), window->findChild<QAction *>("miDelete")->isEnabled()};
  };
  EXPECT_EQ(offered(), std::pair(false, false));  // none yet

  auto *grid = window->findChild<widgets::DbGrid *>("grdSurveillance");
  grid->setFocus();
  prompter.answerInput("st-2");
  // The Insert key on the focused surveillance grid prompts for a number, like miNew; while
  // inserting, neither reports nor delete is offered.
  QTest::keyClick(grid, Qt::Key_Insert);
  ASSERT_EQ(dm.tblSurveillance.state(), db::DatasetState::Insert);
  EXPECT_EQ(offered(), std::pair(false, false));
  // Once posted, both are offered; putting the record back into Edit withdraws both again.
  QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(offered(), std::pair(true, true));
  window->findChild<widgets::DbNavigator *>("navSurveillance")->click(NavButton::Edit);
  EXPECT_EQ(offered(), std::pair(false, false));
}

TEST_F(SurveillanceWindowTest, TheNewRecordKeysAddAStepWhereTheStepsAre) {
  // Opened without a rights list, unlike the blank-number test, and inserting a step shows no
  // message.
  TdmOps &dm = plantOpen();
  insertRows(dm.adcPlant, "SURVEILLANCE.ADT", {{{"SURV_ID", "S1"}, {"Procedure", "ST-1"}}});
  dm.tblSurveillance.refresh();
  openWindow(dm);
  auto *steps = window->findChild<widgets::DbGrid *>("grdSurvSteps");
  steps->setFocus();
  // With focus on the step grid, Insert starts a step while the surveillance stays in Browse.
  QTest::keyClick(steps, Qt::Key_Insert);
  EXPECT_EQ(dm.tblSurvSteps.state(), db::DatasetState::Insert);
  EXPECT_EQ(dm.tblSurveillance.state(), db::DatasetState::Browse);
  EXPECT_TRUE(prompter.texts().isEmpty());
  // The tooltip names both keys that start a step.
  EXPECT_EQ(window->findChild<QToolButton *>("btnSurvStepsInsert")->toolTip(), "New Step [Ins, Ctrl+N]");
  expectAccessKeys(*window->menuBar(), {"mnuReports"});
}
