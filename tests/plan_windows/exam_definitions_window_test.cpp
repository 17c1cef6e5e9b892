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
#include <QTabBar>

using namespace quenda;
using widgets::NavButton;

namespace {

class ExamDefinitionsWindowTest : public PlanFixture {
protected:
  TfrmExamDefinitions &openWindow(TdmOps &dm) {
    window = new TfrmExamDefinitions(dm);
    window->show();
    return *window;
  }

  void TearDown() override {
    delete window.data();
    PlanFixture::TearDown();
  }

  template <class W>
  W *child(const char *name) { return window->findChild<W *>(name); }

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
  whenModal<TdlgRecordSelect>([&](TdlgRecordSelect &selector) {
    caption = selector.windowTitle();
    auto *grid = selector.findChild<widgets::DbGrid *>("grdRecordSelect");
    for (int row : {0, 1, 3})
      grid->selectionModel()->select(grid->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selector.findChild<QPushButton *>("btnOK")->click();
  });
  ui.working.clear();
  child<QPushButton>("btnAssignToComponents")->click();

  EXPECT_EQ(caption, "Add Exam [(VIB) Vibration] to Selected Components...");
  EXPECT_EQ(ui.working, (QStringList{"Assigning Exam [(VIB) Vibration] to...", "Working...", "P-1", "P-2", "P-4"}));
  for (const auto &[compId, codes] : {std::pair{"C1", QStringList{"VIB"}}, std::pair{"C2", QStringList{"VIB"}},
                                      std::pair{"C3", QStringList{}}, std::pair{"C4", QStringList{"VIB"}}})
    EXPECT_EQ(examCodesOf(dm, compId), codes) << compId;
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
  EXPECT_FALSE(child<QPushButton>("btnAssignToComponents")->isEnabled());
  dm.tblExamDefinition.fieldByName("Test_Type").setValue(2);
  EXPECT_FALSE(child<QWidget>("chkUR_Flag")->isEnabled());
  EXPECT_EQ(dm.tblExamDefinition.fieldByName("Reference_Type").asInteger(), 0);
  dm.tblExamDefinition.cancel();
}

TEST_F(ExamDefinitionsWindowTest, ValveTabCreatesValveCodesAndIsRemembered) {
  TdmOps &dm = plantOpen();
  openWindow(dm);
  child<QTabBar>("tcView")->setCurrentIndex(1);
  EXPECT_EQ(dm.ExamDefinitionView, evValve);
  EXPECT_FALSE(child<QPushButton>("btnAssignToComponents")->isEnabled());  // no code yet
  window->findChild<QAction *>("miNew")->trigger();
  ASSERT_EQ(dm.tblExamDefinition.state(), db::DatasetState::Insert);
  EXPECT_EQ(dm.tblExamDefinition.fieldByName("RECORD_TYPE").asString(), "V");
  dm.tblExamDefinition.fieldByName("EXAM_CODE").setValue("STROKE");
  dm.tblExamDefinition.post();
  EXPECT_TRUE(child<QPushButton>("btnAssignToComponents")->isEnabled());
  delete window.data();
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmExamDefinitions", "View", 0), 1);
}
