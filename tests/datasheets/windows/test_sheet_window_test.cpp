/*
 * Drives the data-sheet window and the new-sheet dialog with keys and clicks. It covers which
 * commands and boxes the open and logged views allow, and the colouring of an alert value. It also
 * covers the header lookups after the plant's tables reopen, search, and moving between steps with
 * Return. Further tests correct or clear values, refuse text that is not a number, and use the
 * step and revision navigators. Most tests compare what the widgets show with what stored() reads
 * back from TESTSHEET_DATA, so a value counts once it is posted.
 */
#include "base/ini_out.h"
#include "datasheets/windows/dlg_new_test_sheet.h"
#include "sheet_window_fixture.h"
#include "widgets/db_edit.h"
#include <QComboBox>
#include <QPushButton>
#include <QTableView>

using namespace quenda;

TEST_F(SheetWindow, LoggedViewRefusesTypingAndOffersNoLogging) {
  TdmOps &dm = withSheets();
  // Not activated, since this test only reads states and types straight into one box.
  auto *window = new TfrmTestSheet(dm);
  window->show();
  auto *log = child<QPushButton>(window, "btnLogSheets");
  auto *print = child<QPushButton>(window, "btnPrintTestSheet");
  EXPECT_TRUE(log->isEnabled());
  // Logging is offered for an open sheet, and printing only in the logged view.
  EXPECT_FALSE(print->isEnabled());
  EXPECT_FALSE(liveValue(*window)->isReadOnly());
  EXPECT_EQ(window->windowTitle(), "Inservice Test Entry - Open Data Sheets");

  // The sheet is logged behind the window; setView(1) then switches to the logged view.
  dm.adcPlant.exec("UPDATE TestSheet SET Logged = 1");
  window->setView(1);
  EXPECT_EQ(window->windowTitle(), "Inservice Test Entry - Logged Data Sheets");
  EXPECT_EQ(child<QComboBox>(window, "cbxView")->currentIndex(), 1);
  EXPECT_FALSE(log->isEnabled());
  EXPECT_TRUE(print->isEnabled());
  QLineEdit *value = liveValue(*window);
  EXPECT_TRUE(value->isReadOnly());
  // Keys sent straight to the read-only box start no edit, and the value stays null.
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
  // Posting sets New_Status from the value; 14 gives "A".
  dm.tblTestSheetData.post();
  value = liveValue(*window);
  EXPECT_EQ(dm.tblTestSheetData.fieldByName("New_Status").asString(), "A");
  EXPECT_EQ(value->palette().color(QPalette::Base), QColor(Qt::yellow));
  EXPECT_EQ(value->palette().color(QPalette::Text), QColor(Qt::black));
  // Left for the remarks, the entry shows the result as every other step does.
  value->setFocus();
  grid(*window)->panel(grid(*window)->currentRow())->findChild<QWidget *>("edtRemarks")->setFocus();
  // Once focus leaves, the box shows the formatted "14.000" rather than the typed "14".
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
  // A second sheet, of S2, with no test date; first() puts the list back on the S1 sheet, so the
  // search has to move it.
  dm.NewTestSheet("S2", QString(), QDate());
  dm.tblTestSheet.first();
  auto *window = new TfrmTestSheet(dm);
  window->show();
  activate(*window);
  auto *search = child<QLineEdit>(window, "edtSearch");
  search->setFocus();
  QTest::keyClicks(search, "op-2");
  QApplication::processEvents();
  // The search text is shown upper-cased, and the list moves to the matching sheet.
  EXPECT_EQ(search->text(), "OP-2");
  EXPECT_EQ(dm.tblTestSheet.fieldByName("Procedure").asString(), "OP-2");
  EXPECT_TRUE(search->hasFocus());
  // Choosing a sheet from the list puts the keys into its first value.
  child<QWidget>(window, "grdSurveillance")->setFocus();
  // The list moves while it has focus, as when the user picks a sheet.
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
  // Return on step 1 moves to step 2; on the last step it stays there and beeps once.
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 2);
  EXPECT_EQ(prompter.beeps(), 0);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 2);
  EXPECT_EQ(prompter.beeps(), 1);
  // Shift+Return moves back to step 1.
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
  // Both surveillances are listed, S1 first.
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentText(), "OP-1");
  EXPECT_EQ(number->text(), "3");
  list->setCurrentIndex(1);
  EXPECT_EQ(dialog.surveillanceKey(), "S2");
  EXPECT_EQ(number->text(), "7B");
  // The stored 2011-02-03 is shown month first, as 02/03/2011.
  EXPECT_EQ(child<QLineEdit>(&dialog, "edtRevision_Date")->text(), "02/03/2011");
  EXPECT_TRUE(dialog.testDate().isNull());

  // The test date is typed; a text that is no date keeps the dialog open.
  auto *date = child<QLineEdit>(&dialog, "edtTestDate");
  // Read month first: 3/15/2025 gives 15 March 2025.
  QTest::keyClicks(date, "3/15/2025");
  EXPECT_EQ(dialog.testDate(), QDate(2025, 3, 15));
  // There is no month 13, so accept() refuses; the result stays Rejected and a message names the
  // text.
  date->setText("13/45/2025");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(prompter.texts(), QStringList{"'13/45/2025' is not a valid date."});
}

TEST_F(SheetWindow, CorrectingAValueWithTheKeyboardStoresExactlyWhatTheBoxShows) {
  TdmOps &dm = withSheets();
  TfrmTestSheet &window = openWindow(dm);
  type("119");
  press(Qt::Key_Return);
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 2);
  press(Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_EQ(dm.tblTestSheetData.recNo(), 1);
  // Coming back to step 1 selects its whole value.
  EXPECT_EQ(liveValue(window)->selectedText(), "119");  // entering a box selects it
  // Ctrl+A selects everything, so the typed text replaces the old value.
  press(Qt::Key_A, Qt::ControlModifier);
  type("120");
  EXPECT_EQ(liveValue(window)->text(), "120");
  press(Qt::Key_Return);
  EXPECT_EQ(stored(dm), QStringList({"120", ""}));
  // Test_Value holds the parsed number beside the text.
  EXPECT_EQ(stored(dm, "Test_Value"), QStringList({"120", ""}));

  // Home, End, Delete and Backspace work as in any entry.
  press(Qt::Key_Return, Qt::ShiftModifier);
  // Starting from "120": End and Backspace leave "12", Home and Delete leave "2", and typing 3
  // gives "32".
  press(Qt::Key_End);
  press(Qt::Key_Backspace);
  press(Qt::Key_Home);
  press(Qt::Key_Delete);
  type("3");
  EXPECT_EQ(liveValue(window)->text(), "32");
  press(Qt::Key_Return);
  EXPECT_EQ(stored(dm), QStringList({"32", ""}));

  // Cleared, the step is empty again.
  press(Qt::Key_Return, Qt::ShiftModifier);
  press(Qt::Key_A, Qt::ControlModifier);
  press(Qt::Key_Backspace);
  press(Qt::Key_Return);
  EXPECT_EQ(stored(dm), QStringList({"", ""}));
  // Clearing leaves an empty text and a null Test_Value; the second step was never answered.
  EXPECT_EQ(stored(dm, "IFNULL(Test_Value, 'null')"), QStringList({"null", "null"}));
  window.close();
}

TEST_F(SheetWindow, KeysTypedRightAfterClickingAnotherStepLandInIt) {
  TdmOps &dm = withSheets();
  TfrmTestSheet &window = openWindow(dm);
  type("11");
  // panel(1) is step 2; the keys typed straight after the click must land there.
  clickOn(grid(window)->panel(1)->findChild<QLineEdit *>("edtTest_MV"));
  type("7");
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 2);
  // Shift+Return posts step 2's value and moves back.
  press(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(stored(dm), QStringList({"11", "7"}));

  // A click on another step's remarks puts the keys there.
  clickOn(grid(window)->panel(1)->findChild<QWidget *>("edtRemarks"));
  type("ok");
  // The remark of step 2 is posted with the navigator.
  clickNav(window, widgets::NavButton::Post);
  EXPECT_EQ(stored(dm, "Remarks"), QStringList({"", "ok"}));
  window.close();
}

TEST_F(SheetWindow, StepNavigatorPostsAndCancelsAsAnswered) {
  TdmOps &dm = withSheets();
  TfrmTestSheet &window = openWindow(dm);
  type("55");
  clickNav(window, widgets::NavButton::Post);
  EXPECT_FALSE(dm.tblTestSheetData.isEditing());
  EXPECT_EQ(stored(dm), QStringList({"55", ""}));

  type("66");
  // No keeps the edit and the typed "66".
  prompter.answer(MsgButton::No);
  clickNav(window, widgets::NavButton::Cancel);
  EXPECT_EQ(prompter.texts(), QStringList{"Cancel changes?"});
  EXPECT_TRUE(dm.tblTestSheetData.isEditing());
  EXPECT_EQ(liveValue(window)->text(), "66");

  prompter.answer(MsgButton::Yes);
  // Yes drops the edit, and the box shows the posted "55" again.
  clickNav(window, widgets::NavButton::Cancel);
  EXPECT_FALSE(dm.tblTestSheetData.isEditing());
  EXPECT_EQ(liveValue(window)->text(), "55");
  // Moving on stores nothing of the cancelled typing.
  press(Qt::Key_Return);
  EXPECT_EQ(stored(dm), QStringList({"55", ""}));
  window.close();
}

TEST_F(SheetWindow, TextThatIsNoNumberIsRefusedAndTheEntryStaysOnItsStep) {
  TdmOps &dm = withSheets();
  TfrmTestSheet &window = openWindow(dm);
  // One typo has a letter o and the other a comma; each is refused, and the entry stays on step 1
  // with the text as typed.
  for (const QString typo : {"14o0", "118,5"}) {
    SCOPED_TRACE(typo.toStdString());
    prompter.clear();
    press(Qt::Key_A, Qt::ControlModifier);
    type(typo);
    press(Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), QStringList{QString("'%1' is not a number.").arg(typo)});
    EXPECT_EQ(dm.tblTestSheetData.recNo(), 1);
    EXPECT_EQ(liveValue(window)->text(), typo);
    EXPECT_EQ(stored(dm), QStringList({"", ""}));
  }
  // Clicking another step does not get it past either.
  prompter.clear();
  // While the box holds text that is not a number, clicking step 2 repeats the message and keeps
  // focus on step 1.
  clickOn(grid(window)->panel(1)->findChild<QLineEdit *>("edtTest_MV"));
  EXPECT_EQ(prompter.texts(), QStringList{"'118,5' is not a number."});
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 1);
  EXPECT_TRUE(liveValue(window)->hasFocus());

  press(Qt::Key_A, Qt::ControlModifier);
  type("140");
  // A valid number posts and moves on to step 2.
  press(Qt::Key_Return);
  EXPECT_EQ(dm.tblTestSheetData.recNo(), 2);
  EXPECT_EQ(stored(dm), QStringList({"140", ""}));
  window.close();
}

TEST_F(SheetWindow, NewSheetDialogsRevisionNavigatorPostsAndCancels) {
  TdmOps &dm = withSheets();
  const auto revision = [&] { return column(dm, "SELECT Revision_Number FROM SURVEILLANCE WHERE SURV_ID = 'S1'"); };
  TdlgNewTestSheet dialog(dm);
  auto *nav = child<widgets::DbNavigator>(&dialog, "navRevision");
  auto *number = child<widgets::DbEdit>(&dialog, "edtRevision_Number");

  // Edit, type, then Cancel restores the stored revision "3".
  QTest::mouseClick(nav->button(widgets::NavButton::Edit), Qt::LeftButton);
  number->selectAll();
  QTest::keyClicks(number, "9Z");
  QTest::mouseClick(nav->button(widgets::NavButton::Cancel), Qt::LeftButton);
  EXPECT_EQ(number->text(), "3");
  // Accepting after the cancelled edit succeeds and leaves the surveillance's revision unchanged.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(revision(), QStringList{"3"});

  QTest::mouseClick(nav->button(widgets::NavButton::Edit), Qt::LeftButton);
  number->selectAll();
  QTest::keyClicks(number, "4");
  // Post stores "4" in SURVEILLANCE, and the box turns read-only again.
  QTest::mouseClick(nav->button(widgets::NavButton::Post), Qt::LeftButton);
  EXPECT_EQ(revision(), QStringList{"4"});
  EXPECT_TRUE(number->isReadOnly());
}

// The database is held by another workstation while a surveillance number is typed into the
// search: the search fails, and the window goes on showing and acting on one sheet.
TEST_F(SheetWindow, FailedSearchLeavesTheWindowAsItWas) {
  TdmOps &dm = withSheets();
  surveillance(dm, "S3", "OP-3", {"E2"});
  dm.NewTestSheet("S3", QString(), QDate());
  dm.tblTestSheet.first();
  TfrmTestSheet &window = openWindow(dm);
  ASSERT_EQ(grid(window)->panelCount(), 2);

  // A short busy timeout makes the search give up soon while the other connection holds its
  // exclusive transaction.
  dm.adcPlant.setBusyTimeout(10);
  db::Connection other;
  other.setPath(dm.adcPlant.path());
  other.connectDatabase();
  other.exec("BEGIN EXCLUSIVE");
  auto *search = child<QLineEdit>(&window, "edtSearch");
  search->setFocus();
  type("OP-3");
  EXPECT_FALSE(prompter.texts().isEmpty());
  other.exec("ROLLBACK");
  // The failed search leaves the table's controls enabled.
  EXPECT_FALSE(dm.tblTestSheet.controlsDisabled());

  // The list, the steps and the commands follow the sheet chosen in the list.
  auto *list = child<QTableView>(&window, "grdSurveillance");
  clickOn(list->viewport());  // puts the focus into the list
  // Clicks the second row, the OP-3 sheet.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
  QApplication::processEvents();
  EXPECT_EQ(dm.tblTestSheet.fieldByName("Procedure").asString(), "OP-3");
  EXPECT_EQ(grid(window)->panelCount(), 1);
  EXPECT_EQ(child<widgets::DbEdit>(&window, "edtProcedure")->text(), "OP-3");
  liveValue(window)->setFocus();
  type("9");
  clickNav(window, widgets::NavButton::Post);
  // The 9 goes to sheet 2 only; both steps of sheet 1 stay empty.
  EXPECT_EQ(stored(dm, "Test_MV", 2), QStringList{"9"});
  EXPECT_EQ(stored(dm, "Test_MV", 1), QStringList({"", ""}));
  window.close();
}
