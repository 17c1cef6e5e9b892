/*
 * Drives the exam definitions window against a data module whose plant/unit is open. Tests click
 * and type into its widgets, then check the module's tables, its view settings, the prompts shown
 * and the rows stored in the operations database. Modal dialogs are answered by handlers
 * registered with whenModal before the click that opens them, and prompts by answers queued on the
 * prompter beforehand. The window is held in a QPointer, so a test may delete it itself to have
 * its settings written, and TearDown then deletes nothing.
 */
#include "plan/windows/dlg_record_select.h"
#include "plan/windows/frm_exam_definitions.h"
#include "base/ini_out.h"
#include "plan_fixture.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/field_look.h"
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QAction>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace quenda;
using widgets::NavButton;

namespace {

class ExamDefinitionsWindowTest : public PlanFixture {
protected:
  TfrmExamDefinitions &openWindow(TdmOps &dm) {
    window = new TfrmExamDefinitions(dm);
    window->show();
    activate(*window);
    return *window;
  }

  void TearDown() override {
    // Deleting through the QPointer does nothing once the window is already gone.
    delete window.data();
    PlanFixture::TearDown();
  }

  template <class W>
  W *child(const char *name) { return window->findChild<W *>(name); }

  // Reads the exam codes stored for one component straight from the plant/unit database, trimmed,
  // in the order the query returns them.
  QStringList examCodesOf(TdmOps &dm, const QString &compId) {
    db::Query q(dm.adcPlant);
    q.setSql("select EXAM_CODE from EXAMS where COMP_ID = :c");
    q.setParam("c", compId);
    q.open();
    QStringList codes;
    for (; !q.eof(); q.next()) codes << q.fieldByName("EXAM_CODE").asString().trimmed();
    return codes;
  }

  QPointer<TfrmExamDefinitions> window;
};

} // namespace

TEST_F(ExamDefinitionsWindowTest, DefinitionIsAssignedToTheThreeComponentsChosenInTheSelector) {
  TdmOps &dm = plantOpen();
  QList<QVariantMap> pumps;
  for (int i = 1; i <= 4; ++i) pumps << pump(QString("C%1").arg(i), QString("P-%1").arg(i));
  insertRows(dm.adcPlant, "COMPONENTS.adt", pumps);
  addDefinition(dm, "D1", "P", "VIB", "Vibration");
  dm.SetComponentsOrder(coSystem);  // the editor's order must not hide the selector's keys
  openWindow(dm);

  QString caption;
  // Registered before the button click because the selector is modal. It picks grid rows 0, 1 and
  // 3, which are P-1, P-2 and P-4, and confirms.
  whenModal<TdlgRecordSelect>([&](TdlgRecordSelect &selector) {
    caption = selector.windowTitle();
    auto *grid = selector.findChild<widgets::DbGrid *>("grdRecordSelect");
    for (int row : {0, 1, 3})
      grid->selectionModel()->select(grid->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selector.findChild<QPushButton *>("btnOK")->click();
  });
  // Clears earlier progress texts, so only this assignment's are compared.
  ui.working.clear();
  child<QPushButton>("btnAssignToComponents")->click();

  EXPECT_EQ(caption, "Add Exam [(VIB) Vibration] to Selected Components...");
  // Progress names the exam, then each chosen component number in turn, and C3, which was not
  // chosen, gets no exam.
  EXPECT_EQ(ui.working, (QStringList{"Assigning Exam [(VIB) Vibration] to...", "Working...", "P-1", "P-2", "P-4"}));
  for (const auto &[compId, codes] : {std::pair{"C1", QStringList{"VIB"}}, std::pair{"C2", QStringList{"VIB"}},
                                      std::pair{"C3", QStringList{}}, std::pair{"C4", QStringList{"VIB"}}})
    EXPECT_EQ(examCodesOf(dm, compId), codes) << compId;
  // After assigning, the module is back in the pump view with the system order and Busy cleared.
  EXPECT_EQ(dm.ComponentsView, cvPump);
  EXPECT_EQ(dm.ComponentsOrder, coSystem);
  EXPECT_FALSE(dm.Busy);
}

TEST_F(ExamDefinitionsWindowTest, PassFailDefinitionTurnsOffTheLimitSettings) {
  TdmOps &dm = plantOpen();
  addDefinition(dm, "D1", "P", "VIB", "Vibration", 1);
  addDefinition(dm, "D2", "P", "LEAK", "Leak Check", 2);
  TfrmExamDefinitions &w = openWindow(dm);
  struct Case {
    QString key;
    bool numeric;
  } cases[] = {{"D1", true}, {"D2", false}};
  // D1 has test type 1 (numeric) and D2 type 2 (pass/fail). The limit controls are enabled only
  // for the numeric one, with the UR multiplier edit painted money green, while the pass/fail one
  // gets the read-only look.
  for (const Case &c : cases) {
    ASSERT_TRUE(dm.tblExamDefinition.locate("EXAMDEF_ID", c.key));
    EXPECT_EQ(w.definitionIsNumeric(), c.numeric);
    for (const char *name : {"chkUR_Flag", "edtUA_Multiplier", "edtLR_Constant"})
      EXPECT_EQ(child<QWidget>(name)->isEnabled(), c.numeric) << name;
    EXPECT_EQ(child<QWidget>("edtUR_Multiplier")->palette().color(QPalette::Base),
              c.numeric ? widgets::moneyGreen() : widgets::fieldLookColor(widgets::FieldLook::ReadOnly));
  }
  // Turning the numeric definition into a pass/fail one while editing follows at once.
  ASSERT_TRUE(dm.tblExamDefinition.locate("EXAMDEF_ID", "D1"));
  child<widgets::DbNavigator>("navExamDefinition")->click(NavButton::Edit);
  ASSERT_TRUE(dm.tblExamDefinition.isEditing());
  // While the definition is in edit, assigning it to components is unavailable.
  EXPECT_FALSE(child<QPushButton>("btnAssignToComponents")->isEnabled());
  // Switching to pass/fail disables the limit controls at once and sets Reference_Type to 0.
  dm.tblExamDefinition.fieldByName("Test_Type").setValue(2);
  EXPECT_FALSE(child<QWidget>("chkUR_Flag")->isEnabled());
  EXPECT_EQ(dm.tblExamDefinition.fieldByName("Reference_Type").asInteger(), 0);
  dm.tblExamDefinition.cancel();
}

TEST_F(ExamDefinitionsWindowTest, ValveTabCreatesValveCodesAndIsRemembered) {
  TdmOps &dm = plantOpen();
  openWindow(dm);
  // Index 1 of the view tabs is the valve view.
  child<QTabBar>("tcView")->setCurrentIndex(1);
  EXPECT_EQ(dm.ExamDefinitionView, evValve);
  EXPECT_FALSE(child<QPushButton>("btnAssignToComponents")->isEnabled());  // no code yet
  window->findChild<QAction *>("miNew")->trigger();
  ASSERT_EQ(dm.tblExamDefinition.state(), db::DatasetState::Insert);
  // A definition created in the valve view gets RECORD_TYPE V.
  EXPECT_EQ(dm.tblExamDefinition.fieldByName("RECORD_TYPE").asString(), "V");
  dm.tblExamDefinition.fieldByName("EXAM_CODE").setValue("STROKE");
  dm.tblExamDefinition.fieldByName("Exam_Name").setValue("Stroke Time");
  dm.tblExamDefinition.fieldByName("Test_Type").setValue(1);
  dm.tblExamDefinition.post();
  EXPECT_TRUE(child<QPushButton>("btnAssignToComponents")->isEnabled());
  // Deleting the window stores the chosen tab, 1, under frmExamDefinitions/View in the workstation
  // settings.
  delete window.data();
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmExamDefinitions", "View", 0), 1);
}

TEST_F(ExamDefinitionsWindowTest, AnIncompleteDefinitionIsRefusedNamingWhatIsMissing) {
  TdmOps &dm = plantOpen();
  openWindow(dm);
  auto *nav = child<widgets::DbNavigator>("navExamDefinition");
  QTest::mouseClick(nav->button(NavButton::Insert), Qt::LeftButton);
  ASSERT_EQ(dm.tblExamDefinition.state(), db::DatasetState::Insert);
  struct Step {
    const char *control;
    QString typed;
    int key;
    QString refusal;  // empty: posted
  } steps[] = {
      {nullptr, {}, 0, "The exam definition needs its Exam Code."},
      {"edtExam_Code", "VIB", 0, "The exam definition needs its Name."},
      {"edtExam_Name", "Vibration", 0, "The exam definition needs its Exam Type."},
      {"edtTest_Type", {}, Qt::Key_Down, {}},  // Numeric, which brings Constant as reference
  };
  // Each Post click on the incomplete insert is refused with one message, naming the first missing
  // field in the order Exam Code, Name, Exam Type, and the record stays in edit. The last step
  // posts.
  for (const Step &s : steps) {
    SCOPED_TRACE(s.control ? s.control : "nothing typed");
    if (s.control) {
      QWidget *control = child<QWidget>(s.control);
      control->setFocus();
      // A key step presses one key in the control, while a text step types its text.
      if (s.key) QTest::keyClick(control, Qt::Key(s.key));
      else QTest::keyClicks(control, s.typed);
    }
    prompter.clear();
    QTest::mouseClick(nav->button(NavButton::Post), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), s.refusal.isEmpty() ? QStringList{} : QStringList{s.refusal});
    EXPECT_EQ(dm.tblExamDefinition.isEditing(), !s.refusal.isEmpty());
  }
  // A numeric definition without a reference type is refused too.
  QTest::mouseClick(nav->button(NavButton::Edit), Qt::LeftButton);
  QWidget *reference = child<QWidget>("edtReferenceType");
  QTest::keyClick(reference, Qt::Key_Up);  // N/A
  prompter.clear();
  // Ctrl+S posts from the reference control. The refusal leaves the stored row with the reference
  // type 1 it got when Numeric was chosen.
  QTest::keyClick(reference, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(prompter.texts(), QStringList{"The exam definition needs its Reference Type."});
  db::Query stored(dm.adcOps);
  stored.setSql("select EXAM_CODE, Exam_Name, Test_Type, Reference_Type from EXAMDEFINITION");
  stored.open();
  ASSERT_FALSE(stored.isEmpty());
  EXPECT_EQ(stored.fieldByName("EXAM_CODE").asString(), "VIB");
  EXPECT_EQ(stored.fieldByName("Test_Type").asInteger(), 1);
  EXPECT_EQ(stored.fieldByName("Reference_Type").asInteger(), 1);
}

TEST_F(ExamDefinitionsWindowTest, LeavingTheTabOfAPendingDefinitionAsksFirst) {
  TdmOps &dm = plantOpen();
  openWindow(dm);
  auto *grid = child<widgets::DbGrid>("grdExamDefinition");
  grid->setFocus();
  // Ctrl+N in the grid starts an insert, and the typed code makes it a pending change.
  QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(dm.tblExamDefinition.state(), db::DatasetState::Insert);
  QTest::keyClicks(child<QWidget>("edtExam_Code"), "HALF");

  auto *tabs = child<QTabBar>("tcView");
  // Answering No to "Cancel changes?" keeps the pump tab, the pump view and the insert.
  prompter.answer(MsgButton::No);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(dm.ExamDefinitionView, evPump);
  EXPECT_EQ(dm.tblExamDefinition.state(), db::DatasetState::Insert);
  // Answering Yes cancels the insert, so nothing reaches EXAMDEFINITION, and the valve tab is
  // shown.
  prompter.answer(MsgButton::Yes);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(dm.ExamDefinitionView, evValve);
  EXPECT_EQ(dm.tblExamDefinition.state(), db::DatasetState::Browse);
  EXPECT_EQ(prompter.texts(), (QStringList{"Cancel changes?", "Cancel changes?"}));
  db::Query stored(dm.adcOps);
  stored.setSql("select count(*) as N from EXAMDEFINITION");
  stored.open();
  EXPECT_EQ(stored.fieldByName("N").asInteger(), 0);
}

TEST_F(ExamDefinitionsWindowTest, EveryMenuItemHasItsOwnAccessKey) {
  TdmOps &dm = plantOpen();
  openWindow(dm);
  expectAccessKeys(*window->findChild<QMenuBar *>(), {"mnuReports"});
}
