/*
 * The start-up splash window. Its fixed texts are set once in the constructor, and the start-up
 * code then moves its progress bar through setProgress. No event loop runs during start-up, so
 * painting is forced with repaint() and processEvents().
 */
#include "shell/main/banner.h"
#include "base/version_text.h"
#include "shell/windows/application_title.h"
#include "shell/windows/centre_on_screen.h"
#include "ui_banner.h"
#include <QApplication>

namespace quenda {

TfrmBanner::TfrmBanner(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::TfrmBanner>()) {
  ui_->setupUi(this);
  ui_->lblTitle->setText(ApplicationTitle());
  ui_->lblNotice->setText("In-Service Testing of pumps and valves\nTarnwick");
  ui_->lblVersion->setText("Version " + GetVersionText());
}

TfrmBanner::~TfrmBanner() = default;

void TfrmBanner::setProgress(int percent) {
  ui_->pbProgress->setValue(percent);
  // Only a visible window is repainted; a hidden banner just keeps the value for when it is shown.
  if (isVisible()) repaint();
}

int TfrmBanner::progress() const { return ui_->pbProgress->value(); }

void TfrmBanner::showCentred() {
  CentreOnScreen(*this);
  show();
  repaint();
  // Lets the window system map and paint the window before start-up carries on.
  QApplication::processEvents();
}

} // namespace quenda
