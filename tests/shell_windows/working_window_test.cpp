/*
 * Checks the single working window made by ShowWorking: which parts it shows, how it sizes and
 * places them, that a new call replaces the old window, and the abort flag. The fixture installs a
 * scripted prompter for the beeps and hides the window after each test, so no window carries over
 * into the next. Parts are looked up by name on the current window.
 */
#include "base/scripted_prompter.h"
#include "shell/windows/frm_working.h"
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quenda;

namespace {

class WorkingWindow : public ::testing::Test {
protected:
  void SetUp() override { setPrompter(&prompter); }
  void TearDown() override {
    HideWorking();
    setPrompter(nullptr);
  }

  static QWidget *part(const char *name) {
    return CurrentWorkingWindow()->findChild<QWidget *>(name);
  }
  static int heightIfShown(const char *name) {
    QWidget *w = part(name);
    // A hidden part adds nothing to the expected height.
    return w->isHidden() ? 0 : w->height();
  }
  // The height the parts in use call for: the status line and a gap (or the gap alone), then
  // the animation, the progress bar and the "Abort" panel.
  static int expectedHeight() {
    // With every part hidden this gives 0 + 5 + 0 + 0 + 0 = 5, the height the first test expects.
    return heightIfShown("pnlStatus") + 5 + heightIfShown("aniSearch") +
           heightIfShown("pnlProgress") + heightIfShown("pnlAbort");
  }

  ScriptedPrompter prompter;
};

} // namespace

TEST_F(WorkingWindow, SizesItselfToThePartsInUse) {
  ShowWorking("Checking...");
  TfrmWorking *w = CurrentWorkingWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Checking...");
  for (const char *name : {"pnlStatus", "aniSearch", "pnlProgress", "pnlAbort"})
    EXPECT_TRUE(part(name)->isHidden()) << name;
  // With nothing shown the window keeps its 300-pixel width and only the 5-pixel gap as height.
  EXPECT_EQ(w->size(), QSize(300, 5));

  SetWorkingStatus("Table USERS");
  EXPECT_FALSE(part("pnlStatus")->isHidden());
  EXPECT_EQ(w->status(), "Table USERS");
  EXPECT_GT(part("pnlStatus")->height(), 0);
  EXPECT_EQ(w->height(), expectedHeight());

  SetWorkingProgress(40);
  EXPECT_FALSE(part("pnlProgress")->isHidden());
  EXPECT_EQ(w->progress(), 40);
  EXPECT_EQ(w->height(), expectedHeight());
  // The animation is hidden, so the progress bar sits right below the status line and its 5-pixel
  // gap.
  EXPECT_EQ(part("pnlProgress")->y(), part("pnlStatus")->height() + 5);
  EXPECT_EQ(w->width(), 300);
}

TEST_F(WorkingWindow, EveryPartRequestedAtOnceWithTheAnimationCentred) {
  // An empty title becomes "Working..."; the other arguments ask for a status line, the search
  // animation, a progress bar and the abort button.
  ShowWorking(QString(), "Connecting", true, WorkingAnimation::Search, true);
  TfrmWorking *w = CurrentWorkingWindow();
  EXPECT_EQ(w->windowTitle(), "Working...");
  for (const char *name : {"pnlStatus", "aniSearch", "pnlProgress", "pnlAbort"})
    EXPECT_FALSE(part(name)->isHidden()) << name;
  EXPECT_EQ(w->height(), expectedHeight());
  QWidget *animation = part("aniSearch");
  // The window widens past 300 only if the animation is wider, and the animation is centred within
  // that width.
  EXPECT_EQ(w->width(), std::max(300, animation->width()));
  EXPECT_EQ(animation->x(), (w->width() - animation->width()) / 2);
  EXPECT_EQ(animation->y(), part("pnlStatus")->height() + 5);
  // The abort panel ends exactly at the window's bottom edge.
  EXPECT_EQ(part("pnlAbort")->geometry().bottom() + 1, w->height());
}

TEST_F(WorkingWindow, OnlyOneExistsAndHidingDestroysIt) {
  ShowWorking("First");
  QPointer<TfrmWorking> first = CurrentWorkingWindow();
  ShowWorking("Second");
  // The QPointer is null, so the first window was destroyed rather than just hidden.
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(CurrentWorkingWindow()->windowTitle(), "Second");
  HideWorking();
  EXPECT_EQ(CurrentWorkingWindow(), nullptr);
  // Without a window the calls do nothing rather than fail.
  SetWorkingStatus("late");
  SetWorkingProgress(10);
  EXPECT_FALSE(WorkingAbortClicked());
}

TEST_F(WorkingWindow, AbortBeepsAndIsRememberedForTheCaller) {
  ShowWorking("Packing", QString(), false, WorkingAnimation::None, true);
  EXPECT_FALSE(WorkingAbortClicked());
  CurrentWorkingWindow()->findChild<QPushButton *>("btnAbort")->click();
  // The click is kept as a flag for the caller to poll, and it beeps once.
  EXPECT_TRUE(WorkingAbortClicked());
  EXPECT_EQ(prompter.beeps(), 1);
  // A new window starts without the old answer.
  ShowWorking("Next");
  EXPECT_FALSE(WorkingAbortClicked());
}
