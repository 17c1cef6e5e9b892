/*
 * A small note that is always on top, with a fixed size and no close button. Its Esc key runs a
 * callback when one is set. The most recently built note can be reached through openInstance until
 * it is destroyed.
 */
#include "trending/windows/dlg_plot_status.h"
#include "shell/windows/centre_on_screen.h"
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quenda {

namespace {
QPointer<TdlgPlotStatus> &current() {
  // QPointer clears itself when the note is destroyed, so openInstance then returns null.
  static QPointer<TdlgPlotStatus> status;
  return status;
}
} // namespace

TdlgPlotStatus::TdlgPlotStatus(const QString &caption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName("dlgPlotStatus");
  setWindowTitle(caption);
  StatMsg_ = new QLabel(QString::fromLatin1(kMessage), this);
  StatMsg_->setObjectName("StatMsg");
  StatMsg_->setAlignment(Qt::AlignCenter);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->addWidget(StatMsg_);
  setFixedSize(260, 70);
  CentreOnScreen(*this);
  // A newer note replaces an older one here.
  current() = this;
}

TdlgPlotStatus::~TdlgPlotStatus() = default;

TdlgPlotStatus *TdlgPlotStatus::openInstance() { return current(); }

// Closing the note is not the user's to do: it goes when the work ends.
void TdlgPlotStatus::reject() {}

void TdlgPlotStatus::keyPressEvent(QKeyEvent *event) {
  // Esc is consumed here even when there is no callback, so QDialog's own Esc handling never runs.
  if (event->key() == Qt::Key_Escape) {
    if (onEscape_) onEscape_();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

} // namespace quenda
