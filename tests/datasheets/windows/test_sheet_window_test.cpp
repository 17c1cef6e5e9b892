#include "datasheets/sheet_fixture.h"
#include "datasheets/windows/dlg_new_test_sheet.h"
#include "base/ini_out.h"
#include "datasheets/windows/frm_test_sheet.h"
#include "widgets/db_control_grid.h"
#include "widgets/db_edit.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quenda;

namespace {

class SheetWindow : public SheetFixture {
protected:
  TdmOps &withSheets() {
    TdmOps &dm = openPlant();
    component(dm, "C1", "P-101");
    exam(dm, "E1", "C1");
    exam(dm, "E2", "C1", 1, 2);
    surveillance(dm, "S1", "OP-1", {"E1", "E2"});
    insert(dm.adcPlant, "SURVEILLANCE", {{"SURV_ID", "S2"}, {"Procedure", "OP-2"}, {"Revision_Number", "7B"},
                                         {"Revision_Date", "2011-02-03"}});
    dm.NewTestSheet("S1", QString(), day(40200));
    return dm;
  }

  template <typename T>
  static T *child(QWidget *parent, const char *name) {
    T *w = parent->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  static QLineEdit *liveValue(TfrmTestSheet &window) {
    auto *grid = child<widgets::DbControlGrid>(&window, "cgTestSheetData");
    return grid->panel(grid->currentRow())->findChild<QLineEdit *>("edtTest_MV");
  }
};

} // namespace

TEST_F(SheetWindow, LoggedViewRefusesTypingAndOffersNoLogging) {
  TdmOps &dm = withSheets();
  auto *window = new TfrmTestSheet(dm);
  window->show();
  auto *log = child<QPushButton>(window, "btnLogSheets");
  EXPECT_TRUE(log->isEnabled());
  EXPECT_FALSE(liveValue(*window)->isReadOnly());
  EXPECT_EQ(window->windowTitle(), "Inservice Test Entry - Open Data Sheets");

  dm.adcPlant.exec("UPDATE TestSheet SET Logged = 1");
  window->setView(1);
  EXPECT_EQ(window->windowTitle(), "Inservice Test Entry - Logged Data Sheets");
  EXPECT_EQ(child<QComboBox>(window, "cbxView")->currentIndex(), 1);
  EXPECT_FALSE(log->isEnabled());
  QLineEdit *value = liveValue(*window);
  EXPECT_TRUE(value->isReadOnly());
  QTest::keyClicks(value, "12");
  EXPECT_FALSE(dm.tblTestSheetData.isEditing());
  EXPECT_TRUE(dm.tblTestSheetData.fieldByName("Test_MV").isNull());
  window->close();
  // The view is kept for the next time.
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("frmTestSheet", "View", 0), 1);
}

TEST_F(SheetWindow, AlertValueTurnsTheEntryYellowOncePosted) {
  TdmOps &dm = withSheets();
  auto *window = new TfrmTestSheet(dm);
  window->show();
  QLineEdit *value = liveValue(*window);
  value->setFocus();
  QTest::keyClicks(value, "14");  // between UA 13.5 and UR 15
  EXPECT_TRUE(dm.tblTestSheetData.isEditing());
  dm.tblTestSheetData.post();
  value = liveValue(*window);
  EXPECT_EQ(dm.tblTestSheetData.fieldByName("New_Status").asString(), "A");
  EXPECT_EQ(value->palette().color(QPalette::Base), QColor(Qt::yellow));
  EXPECT_EQ(value->palette().color(QPalette::Text), QColor(Qt::black));
  window->close();
}

TEST_F(SheetWindow, EnterMovesBetweenStepsAndBeepsAtTheEnds) {
  TdmOps &dm = withSheets();
  auto *window = new TfrmTestSheet(dm);
  window->show();
  auto *grid = child<widgets::DbControlGrid>(window, "cgTestSheetData");
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 2);
  EXPECT_EQ(prompter.beeps(), 0);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 2);
  EXPECT_EQ(prompter.beeps(), 1);
  QTest::keyClick(grid, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 1);
  window->close();
}

TEST_F(SheetWindow, NewSheetDialogShowsTheChosenSurveillancesRevision) {
  TdmOps &dm = withSheets();
  TdlgNewTestSheet dialog(dm);
  EXPECT_EQ(dialog.windowTitle(), "Append Data Sheet");
  auto *list = child<QComboBox>(&dialog, "cbxSurveillance");
  auto *number = child<widgets::DbEdit>(&dialog, "edtRevision_Number");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentText(), "OP-1");
  EXPECT_EQ(number->text(), "3");
  list->setCurrentIndex(1);
  EXPECT_EQ(dialog.surveillanceKey(), "S2");
  EXPECT_EQ(number->text(), "7B");
  EXPECT_EQ(child<QLineEdit>(&dialog, "edtRevision_Date")->text(), "02/03/2011");
  EXPECT_TRUE(dialog.testDate().isNull());
}
