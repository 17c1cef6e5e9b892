/*
 * Takes a sheet through review in the data-sheet window. A step is answered here, and another
 * workstation logs the sheet. The awaiting-review view then offers Review... but not Reopen.
 * Reviewing with a queued comment stores JSMITH as reviewer and removes the sheet from that view.
 * In the logged view the header shows the reviewer and the two commands swap. Show Changes... is
 * read by a timer callback, because the dialog does not return until accepted.
 */
#include "sheet_window_fixture.h"
#include "shell/rights.h"
#include "shell/windows/dlg_show_changes.h"
#include <QComboBox>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

using namespace quenda;

// A sheet logged by another user, reviewed through the window: the view of sheets awaiting
// review, the menu's Review..., the header's reviewer, and Show Changes... listing the sheet's
// audit rows.
TEST_F(SheetWindow, ASheetLoggedByAnotherUserIsReviewedThroughTheWindow) {
  TdmOps &dm = openPlant({tsTSOpn, tsTSLog, tsTSRev});
  component(dm, "C1", "P-101");
  exam(dm, "E1", "C1");
  surveillance(dm, "S1", "OP-1", {"E1"});
  dm.NewTestSheet("S1", QString(), day(40200));
  dm.tblTestSheetData.first();
  enter(dm, "12");
  OtherWorkstation other(dm.adcPlant.path());
  // Logging sheet 1 from the other workstation makes it the logger, so JSMITH may review.
  ASSERT_EQ(other.log(1), SheetLogResult::Logged);

  TfrmTestSheet &window = openWindow(dm);
  auto *view = child<QComboBox>(&window, "cbxView");
  // Index 2 is the awaiting-review view; activated is emitted by hand, as a user's choice would
  // emit it.
  view->setCurrentIndex(2);
  emit view->activated(2);
  QApplication::processEvents();
  EXPECT_EQ(window.windowTitle(), "Inservice Test Entry - Awaiting Review Data Sheets");
  EXPECT_EQ(dm.tblTestSheet.recordCount(), 1);
  auto *review = child<QAction>(&window, "miReview");
  auto *reopen = child<QAction>(&window, "miReopen");
  EXPECT_TRUE(review->isEnabled());
  EXPECT_FALSE(reopen->isEnabled());

  prompter.answerInput("values checked against the log book");
  review->trigger();
  QApplication::processEvents();
  EXPECT_EQ(column(dm, "SELECT ReviewedBy || ' ' || Review_Comment FROM TestSheet"),
            QStringList{"JSMITH values checked against the log book"});
  EXPECT_EQ(dm.tblTestSheet.recordCount(), 0);  // no longer awaiting review

  // Back to the logged view, where the reviewed sheet is listed again.
  view->setCurrentIndex(1);
  emit view->activated(1);
  QApplication::processEvents();
  EXPECT_EQ(child<QLineEdit>(&window, "edtReviewedBy")->text(), "JSMITH");
  EXPECT_FALSE(review->isEnabled());
  EXPECT_TRUE(reopen->isEnabled());

  QStringList shown;
  // Runs inside the dialog's event loop once the action fires. It collects columns 2, 4, 5 and 7
  // of each grid row, with column 7 possibly empty, then accepts so trigger() returns.
  QTimer::singleShot(0, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *dialog = qobject_cast<TdlgShowChanges *>(w)) {
        auto *grid = dialog->findChild<QTableWidget *>("grdChanges");
        for (int r = 0; r < grid->rowCount(); ++r)
          shown << grid->item(r, 2)->text() + ' ' + grid->item(r, 4)->text() + ' ' + grid->item(r, 5)->text() + ' ' +
                       (grid->item(r, 7) ? grid->item(r, 7)->text() : QString());
        dialog->accept();
      }
  });
  child<QAction>(&window, "miShowChanges")->trigger();
  // The trailing space comes from an insert row that has no field name.
  EXPECT_TRUE(shown.contains("OTHER insert HISTORY ")) << shown.join('\n').toStdString();
  EXPECT_TRUE(shown.contains("OTHER update TESTSHEET LoggedBy")) << shown.join('\n').toStdString();
  EXPECT_TRUE(shown.contains("JSMITH update TESTSHEET ReviewedBy")) << shown.join('\n').toStdString();
  window.close();
}
