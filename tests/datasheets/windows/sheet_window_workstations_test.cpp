// The data-sheet window on one workstation while another works on the same plant/unit folder
// through a connection of its own.
#include "sheet_window_fixture.h"
#include <QMenu>
#include <QPushButton>

using namespace quenda;

namespace {

class SheetWindowBeside : public SheetWindow {
protected:
  // Looks up the window's log button.
  static QPushButton *logButton(TfrmTestSheet &window) { return child<QPushButton>(&window, "btnLogSheets"); }
  // Whether the Reports menu can be opened.
  static bool reportsEnabled(TfrmTestSheet &window) {
    return child<QMenu>(&window, "mnuReports")->menuAction()->isEnabled();
  }
  // What the sheet list does every second: it reads again when someone committed a change.
  static void listTick(TdmOps &dm) {
    // Rereads only when another connection committed a change.
    dm.tblTestSheet.refreshIfChanged();
    QApplication::processEvents();
  }
};

} // namespace

TEST_F(SheetWindowBeside, LoggingWaitsForAStepBeingTypedElsewhere) {
  TdmOps &dm = withSheets();
  TfrmTestSheet &window = openWindow(dm);
  type("12");
  press(Qt::Key_Return);
  type("9");  // into the unanswered step, which logging would delete

  OtherWorkstation other(dm.adcPlant.path());
  // While this window holds step 2 in an edit, the other workstation's logging is refused with a
  // locked message.
  EXPECT_EQ(other.log(1), SheetLogResult::Locked);
  EXPECT_TRUE(prompter.texts().contains("Record is locked by another user. Try again later."));
  // Shift+Return posts the typed 9 and moves back, which releases the step so the next logging
  // succeeds.
  press(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(stored(dm), QStringList({"12", "9"}));

  EXPECT_EQ(other.log(1), SheetLogResult::Logged);
  // Both answers reach HISTORY, ordered by exam.
  EXPECT_EQ(column(dm, "SELECT Measured_Value FROM HISTORY ORDER BY EXAM_ID"), QStringList({"12", "9"}));
  window.close();
}

// Another workstation deletes the step being typed into (as logging did before it checked
// the unanswered steps too).
TEST_F(SheetWindowBeside, StepDeletedElsewhereLeavesItsEditCleanly) {
  TdmOps &dm = withSheets();
  TfrmTestSheet *window = &openWindow(dm);
  // A bare connection runs SQL that the data module's own operations would not, here a step
  // deletion.
  db::Connection other;
  other.setPath(dm.adcPlant.path());
  other.connectDatabase();
  // Return moves to step 2, the step that the other connection deletes.
  press(Qt::Key_Return);
  type("9");
  other.exec("DELETE FROM TESTSHEET_DATA WHERE SeqNo = 2");

  clickNav(*window, widgets::NavButton::Post);
  ASSERT_EQ(prompter.texts().size(), 1);
  EXPECT_TRUE(prompter.texts()[0].contains("deleted by another user")) << prompter.texts()[0].toStdString();
  // Yes answers the "Cancel changes?" question that the Cancel click asks.
  prompter.answer(MsgButton::Yes);
  clickNav(*window, widgets::NavButton::Cancel);
  EXPECT_FALSE(dm.tblTestSheetData.isEditing());
  // One panel is left, for step 1.
  EXPECT_EQ(grid(*window)->panelCount(), 1);

  // The step that is left takes its value.
  prompter.clear();
  type("5");
  clickNav(*window, widgets::NavButton::Post);
  // Posting into the remaining step raises no message.
  EXPECT_EQ(prompter.texts(), QStringList());
  EXPECT_EQ(stored(dm), QStringList{"5"});

  // Closing the window gives up typing into a step deleted meanwhile; opened again, the
  // window shows what is left.
  type("6");
  // Every step is deleted while "6" is still being typed; closing the window must end that edit.
  other.exec("DELETE FROM TESTSHEET_DATA");
  window->close();
  // Delivers the window's deferred deletion, so the edit is gone before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dm.tblTestSheetData.isEditing());
  window = &openWindow(dm);
  EXPECT_EQ(grid(*window)->panelCount(), 0);
  window->close();
}

TEST_F(SheetWindowBeside, CurrentStepShowsAnotherWorkstationsValueAndTypingReplacesIt) {
  TdmOps &dm = withSheets();
  TfrmTestSheet &window = openWindow(dm);
  OtherWorkstation other(dm.adcPlant.path());
  const auto storeElsewhere = [&](const QString &value) {
    // Sets both the text and the number of step 1 through the other workstation's connection.
    other.connection.exec("UPDATE TESTSHEET_DATA SET Test_MV = ?, Test_Value = ? WHERE SeqNo = 1", {value, value});
  };

  storeElsewhere("1505");
  // The tick rereads the list, and the focused box shows the other workstation's value.
  listTick(dm);
  EXPECT_EQ(liveValue(window)->text(), "1505");
  EXPECT_TRUE(liveValue(window)->hasFocus());

  // Stored again before this workstation has read it: the key replaces what the box then shows.
  storeElsewhere("1510");
  type("9");
  EXPECT_EQ(liveValue(window)->text(), "9");
  press(Qt::Key_Return);
  // The typed 9 replaces the 1510 stored elsewhere; New_Status "N" belongs to 9.
  EXPECT_EQ(stored(dm), QStringList({"9", ""}));
  EXPECT_EQ(stored(dm, "New_Status"), QStringList({"N", ""}));
  window.close();
}

TEST_F(SheetWindowBeside, EnablingAndStepsFollowTheSheetListOfAnotherWorkstation) {
  TdmOps &dm = openPlant();
  component(dm, "C1", "P-101");
  exam(dm, "E1", "C1");
  surveillance(dm, "S1", "OP-1", {"E1"});
  TfrmTestSheet &window = openWindow(dm);
  EXPECT_FALSE(logButton(window)->isEnabled());
  EXPECT_FALSE(reportsEnabled(window));

  OtherWorkstation other(dm.adcPlant.path());
  // Sheet and step are inserted only through the other connection; this window learns of them at
  // the next tick.
  insert(other.connection, "TestSheet", {{"SURV_ID", "S1"}, {"Logged", false}});
  insert(other.connection, "TESTSHEET_DATA",
         {{"SheetNo", 1}, {"SeqNo", 1}, {"Step_Number", "1"}, {"SURV_ID", "S1"}, {"EXAM_ID", "E1"},
          {"COMP_ID", "C1"}, {"EXAMDEF_ID", "DE1"}, {"EXAM_CODE", "XE1"}, {"Test_Type", 1}, {"Test_MV", "12"},
          {"Test_Value", 12}});
  listTick(dm);
  EXPECT_TRUE(logButton(window)->isEnabled());
  EXPECT_TRUE(reportsEnabled(window));
  EXPECT_EQ(grid(window)->panelCount(), 1);

  EXPECT_EQ(other.log(1), SheetLogResult::Logged);
  listTick(dm);
  // Once the sheet is logged elsewhere, the open view has no sheet, so logging, reports and steps
  // go away.
  EXPECT_FALSE(logButton(window)->isEnabled());
  EXPECT_FALSE(reportsEnabled(window));
  EXPECT_EQ(grid(window)->panelCount(), 0);
  window.close();
}

TEST_F(SheetWindowBeside, ReopenedWindowShowsTheSheetsAsStored) {
  TdmOps &dm = withSheets();
  TfrmTestSheet *window = &openWindow(dm);
  type("12");
  press(Qt::Key_Return);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  OtherWorkstation other(dm.adcPlant.path());
  EXPECT_EQ(other.log(1), SheetLogResult::Logged);
  // Opened again through Open, the window reads the sheets as stored and finds none open.
  window = TfrmTestSheet::Open(dm, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(grid(*window)->panelCount(), 0);
  EXPECT_FALSE(logButton(*window)->isEnabled());
  EXPECT_TRUE(dm.TestSheetIsEmpty());
  window->close();
}

TEST_F(SheetWindowBeside, SheetLoggedElsewhereTakesNoMoreValues) {
  TdmOps &dm = withSheets();
  TfrmTestSheet &window = openWindow(dm);
  type("12");
  clickNav(window, widgets::NavButton::Post);

  OtherWorkstation other(dm.adcPlant.path());
  EXPECT_EQ(other.log(1), SheetLogResult::Logged);
  prompter.clear();
  type("13");
  clickNav(window, widgets::NavButton::Post);
  // The post is refused because the sheet was logged meanwhile; the stored value and history keep
  // 12.
  EXPECT_EQ(prompter.texts(), QStringList{"Data Sheet 1 has already been logged."});
  EXPECT_EQ(stored(dm), QStringList{"12"});
  EXPECT_EQ(column(dm, "SELECT Measured_Value FROM HISTORY"), QStringList{"12"});
  // Yes confirms the cancel question, so the refused edit is dropped.
  prompter.answer(MsgButton::Yes);
  clickNav(window, widgets::NavButton::Cancel);
  EXPECT_FALSE(dm.tblTestSheetData.isEditing());
  window.close();
}
