/*
 * Runs the single working window that current points to. ShowWorking replaces any open window,
 * Set* calls change the open one and do nothing when none is open, and HideWorking deletes it. Its
 * destructor clears current. Each change re-lays out the visible parts top to bottom, fixes the
 * size, re-centres the window and lets events run so it paints during a busy operation.
 */
#include "shell/windows/frm_working.h"
#include "base/prompter.h"
#include "shell/windows/centre_on_screen.h"
#include "ui_frm_working.h"
#include <QApplication>
#include <algorithm>

namespace quenda {

namespace {
constexpr int kMinimumWidth = 300;
constexpr int kGap = 5;

// This is the open working window, owned here and deleted only by HideWorking.
TfrmWorking *current = nullptr;
} // namespace

TfrmWorking::TfrmWorking(const QString &caption, const QString &status, bool showProgress,
                         WorkingAnimation animation, bool showAbort)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                           Qt::WindowStaysOnTopHint),
      ui_(new Ui::TfrmWorking) {
  ui_->setupUi(this);
  // Closing the window does not delete it, so current never points to a freed window; only
  // HideWorking deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The operation behind this window lets events run so that it paints and "Abort" can be
  // pressed; the other windows must not take commands meanwhile.
  setWindowModality(Qt::ApplicationModal);
  // An empty caption gives "Working...".
  setWindowTitle(caption.isEmpty() ? QStringLiteral("Working...") : caption);
  // The status line shows only when there is status text.
  ui_->pnlStatus->setVisible(!status.isEmpty());
  ui_->pnlStatus->setText(status);
  ui_->aniSearch->setVisible(animation == WorkingAnimation::Search);
  ui_->pnlProgress->setVisible(showProgress);
  ui_->pnlAbort->setVisible(showAbort);
  connect(ui_->btnAbort, &QPushButton::clicked, this, &TfrmWorking::abort);
  arrange();
}

TfrmWorking::~TfrmWorking() {
  // The check lets a window that is not the current one be destroyed without clearing the pointer
  // to the real one.
  if (current == this)
    current = nullptr;
}

void TfrmWorking::setStatus(const QString &text) {
  ui_->pnlStatus->setText(text);
  ui_->pnlStatus->setVisible(true);
  refresh();
}

void TfrmWorking::setProgress(int percent) {
  // Example: 150 shows 100 and -5 shows 0.
  ui_->prbProgress->setValue(std::clamp(percent, 0, 100));
  ui_->pnlProgress->setVisible(true);
  refresh();
}

QString TfrmWorking::status() const { return ui_->pnlStatus->text(); }

int TfrmWorking::progress() const { return ui_->prbProgress->value(); }

// Abort sets only the flag; the running operation has to poll WorkingAbortClicked and stop itself.
// Processing events here makes the press take effect at once.
void TfrmWorking::abort() {
  abortClicked_ = true;
  prompter().beep();
  QApplication::processEvents();
}

void TfrmWorking::arrange() {
  // isHidden, not isVisible: the parts count before the window itself is on screen.
  auto shown = [](const QWidget *w) { return !w->isHidden(); };
  const QWidget *animation = ui_->aniSearch;
  // Example: a 360 px animation makes every part 360 wide; without an animation the width is 300.
  const int width = shown(animation) ? std::max(kMinimumWidth, animation->width()) : kMinimumWidth;

  // Example: a 20 px status line and 24 px progress and 30 px abort panels with no animation give
  // 20 + 5 + 24 + 30 = 79, so the window is 300 x 79.
  int y = 0;
  if (shown(ui_->pnlStatus)) {
    ui_->pnlStatus->setGeometry(0, 0, width, ui_->pnlStatus->height());
    y = ui_->pnlStatus->height();
  }
  // The gap is added even when the status line is hidden.
  y += kGap;
  if (shown(animation)) {
    // The animation keeps its own size and is centred horizontally.
    ui_->aniSearch->move((width - animation->width()) / 2, y);
    y += animation->height();
  }
  for (QWidget *panel : {ui_->pnlProgress, ui_->pnlAbort}) {
    if (!shown(panel))
      continue;
    panel->setGeometry(0, y, width, panel->height());
    y += panel->height();
  }
  setFixedSize(width, y);
  // The window is re-centred after every resize, so it stays in the middle as parts appear.
  CentreOnScreen(*this);
}

void TfrmWorking::refresh() {
  arrange();
  // The operation holds the event loop, so without this call the change would not paint.
  QApplication::processEvents();
}

void ShowWorking(const QString &caption, const QString &status, bool showProgress,
                 WorkingAnimation animation, bool showAbort) {
  // Hiding the open window first keeps the window at one.
  HideWorking();
  current = new TfrmWorking(caption, status, showProgress, animation, showAbort);
  current->show();
  // The window paints before the caller's operation blocks the loop.
  QApplication::processEvents();
}

void SetWorkingStatus(const QString &text) {
  if (current)
    current->setStatus(text);
}

void SetWorkingProgress(int percent) {
  if (current)
    current->setProgress(percent);
}

// Deleting a null pointer does nothing, and the destructor resets current.
void HideWorking() { delete current; }

// This is false when no window is open, and a new window starts with the flag cleared.
bool WorkingAbortClicked() { return current && current->abortClicked(); }

TfrmWorking *CurrentWorkingWindow() { return current; }

} // namespace quenda
