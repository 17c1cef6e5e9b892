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
  // Closed windows delete themselves later; that must happen while their data module lives.
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SheetFixture::TearDown();
  }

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

  static widgets::DbControlGrid *grid(TfrmTestSheet &window) {
    return child<widgets::DbControlGrid>(&window, "cgTestSheetData");
  }

  static QLineEdit *liveValue(TfrmTestSheet &window) {
    return grid(window)->panel(grid(window)->currentRow())->findChild<QLineEdit *>("edtTest_MV");
  }

  // Focus changes need the window to be the active one.
  static void activate(QWidget &window) {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

} // namespace

TEST_F(SheetWindow, LoggedViewRefusesTypingAndOffersNoLogging) {
  TdmOps &dm = withSheets();
  auto *window = new TfrmTestSheet(dm);
  window->show();
  auto *log = child<QPushButton>(window, "btnLogSheets");
  auto *print = child<QPushButton>(window, "btnPrintTestSheet");
  EXPECT_TRUE(log->isEnabled());
  EXPECT_FALSE(print->isEnabled());
  EXPECT_FALSE(liveValue(*window)->isReadOnly());
  EXPECT_EQ(window->windowTitle(), "Inservice Test Entry - Open Data Sheets");

  dm.adcPlant.exec("UPDATE TestSheet SET Logged = 1");
  window->setView(1);
  EXPECT_EQ(window->windowTitle(), "Inservice Test Entry - Logged Data Sheets");
  EXPECT_EQ(child<QComboBox>(window, "cbxView")->currentIndex(), 1);
  EXPECT_FALSE(log->isEnabled());
  EXPECT_TRUE(print->isEnabled());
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
  activate(*window);
  QLineEdit *value = liveValue(*window);
  value->setFocus();
  QTest::keyClicks(value, "14");  // between UA 13.5 and UR 15
  EXPECT_TRUE(dm.tblTestSheetData.isEditing());
  dm.tblTestSheetData.post();
  value = liveValue(*window);
  EXPECT_EQ(dm.tblTestSheetData.fieldByName("New_Status").asString(), "A");
  EXPECT_EQ(value->palette().color(QPalette::Base), QColor(Qt::yellow));
  EXPECT_EQ(value->palette().color(QPalette::Text), QColor(Qt::black));
  // Left for the remarks, the entry shows the result as every other step does.
  value->setFocus();
  grid(*window)->panel(grid(*window)->currentRow())->findChild<QWidget *>("edtRemarks")->setFocus();
  EXPECT_EQ(value->text(), "14.000");
  window->close();
}

TEST_F(SheetWindow, HeaderAndCurrentStepShowTheirLookupsAfterThePlantReopens) {
  TdmOps &dm = withSheets();
  // The sheets already exist when the plant/unit opens, as at every start.
  dm.SetPlantTablesActive(false);
  dm.SetPlantTablesActive(true);
  auto *window = new TfrmTestSheet(dm);
  window->show();
  EXPECT_EQ(child<widgets::DbEdit>(window, "edtProcedure")->text(), "OP-1");
  EXPECT_EQ(child<widgets::DbEdit>(window, "edtRevision_Number")->text(), "3");
  EXPECT_EQ(child<widgets::DbEdit>(window, "edtCurComponent_Number")->text(), "P-101");
  window->close();
}

TEST_F(SheetWindow, SearchKeepsTheKeysWhileItMovesThroughTheSheets) {
  TdmOps &dm = withSheets();
  dm.NewTestSheet("S2", QString(), QDate());
  dm.tblTestSheet.first();
  auto *window = new TfrmTestSheet(dm);
  window->show();
  activate(*window);
  auto *search = child<QLineEdit>(window, "edtSearch");
  search->setFocus();
  QTest::keyClicks(search, "op-2");
  QApplication::processEvents();
  EXPECT_EQ(search->text(), "OP-2");
  EXPECT_EQ(dm.tblTestSheet.fieldByName("Procedure").asString(), "OP-2");
  EXPECT_TRUE(search->hasFocus());
  // Choosing a sheet from the list puts the keys into its first value.
  child<QWidget>(window, "grdSurveillance")->setFocus();
  dm.tblTestSheet.first();
  QApplication::processEvents();
  EXPECT_TRUE(liveValue(*window)->hasFocus());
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

  // The test date is typed; a text that is no date keeps the dialog open.
  auto *date = child<QLineEdit>(&dialog, "edtTestDate");
  QTest::keyClicks(date, "3/15/2025");
  EXPECT_EQ(dialog.testDate(), QDate(2025, 3, 15));
  date->setText("13/45/2025");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(prompter.texts(), QStringList{"'13/45/2025' is not a valid date."});
}
