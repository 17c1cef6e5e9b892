/*
 * Checks the print button of the data-sheet window on a logged sheet. A left click opens exactly
 * one report preview and leaves the reports menu hidden. A right click followed by a context-menu
 * request shows that menu instead, with the sheet's reports and Customize... last, and opens no
 * preview. The fixture's tear-down closes any previews and sheet windows and delivers their
 * deferred deletions before the base fixture tears down.
 */
#include "datasheets/sheet_fixture.h"
#include "datasheets/windows/frm_test_sheet.h"
#include "reports/engine/windows/report_preview_window.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace quenda;
using reports::ReportPreviewWindow;

namespace {

// A logged data sheet in the data-sheet window's logged view.
class PrintButton : public SheetFixture {
protected:
  // Leftover previews and sheet windows are closed, and their deferred deletions are delivered,
  // before the base fixture tears down what they use.
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<ReportPreviewWindow *>(w) || qobject_cast<TfrmTestSheet *>(w)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SheetFixture::TearDown();
  }

  // The plant/unit open for a user who may run the sheet reports.
  TdmOps &openPlantToPrint() {
    TdmOps &dm = preparedModule({tsTSOpn, tsRPRun});
    connect(dm);
    addPlant(dm, "ABC", "Abbey Creek");
    dm.SetPlant("ABC", "1", "Abbey Creek");
    // Queues a Yes for a question the opening may ask; clearing afterwards leaves each test with
    // no queued answers or texts.
    prompter.answer(MsgButton::Yes);
    dm.OpenPlantDatabase();
    prompter.clear();
    return dm;
  }

  // Only visible previews count, since a closed one can live on until its deferred deletion.
  static QList<ReportPreviewWindow *> previews() {
    QList<ReportPreviewWindow *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *preview = qobject_cast<ReportPreviewWindow *>(w); preview && preview->isVisible()) shown << preview;
    return shown;
  }
};

} // namespace

TEST_F(PrintButton, AClickPrintsTheSheetAndARightClickOffersTheReports) {
  TdmOps &dm = openPlantToPrint();
  component(dm, "C1", "P-101");
  exam(dm, "E1", "C1");
  surveillance(dm, "S1", "OP-1", {"E1"});
  dm.NewTestSheet("S1", QString(), day(40200));
  // Marks the sheet logged directly in the database, so the logged view has a sheet to print.
  dm.adcPlant.exec("UPDATE TestSheet SET Logged = 1");
  auto *window = new TfrmTestSheet(dm);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // View 1 is the logged view, where printing is enabled.
  window->setView(1);
  auto *print = window->findChild<QPushButton *>("btnPrintTestSheet");
  ASSERT_TRUE(print->isEnabled());
  EXPECT_EQ(print->toolTip(), "Right-click to select additional options. ");
  auto *reports = window->findChild<QMenu *>("mnuTestSheetReports");

  QTest::mouseClick(print, Qt::LeftButton);
  // If no preview appeared, the prompter's texts show what was reported instead.
  EXPECT_EQ(previews().size(), 1) << prompter.texts().join("|").toStdString();
  EXPECT_FALSE(reports->isVisible());
  // Previews are closed and the sheet window is made active again, so the right click below goes
  // to it.
  for (ReportPreviewWindow *preview : previews()) preview->close();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));

  // A right click: the button and then, as the window system follows it, the menu request.
  QTest::mouseClick(print, Qt::RightButton);
  // The menu request is built at the button's centre, in both local and global coordinates, and
  // sent straight to the button.
  QContextMenuEvent request(QContextMenuEvent::Mouse, print->rect().center(), print->mapToGlobal(print->rect().center()));
  QApplication::sendEvent(print, &request);
  EXPECT_TRUE(reports->isVisible());
  EXPECT_TRUE(previews().isEmpty());
  QStringList offered;
  for (QAction *a : reports->actions())
    if (!a->isSeparator()) offered << a->text();
  EXPECT_EQ(offered.last(), "Customize...");
  // At least one report must come before Customize....
  EXPECT_GE(offered.size(), 2);  // the sheet's reports before it
  reports->close();
}
