/*
 * A non-modal progress window serving as the ArchiveProgress of backup and restore. The archive
 * code calls itemProgress for each step, finished at the end and cancelled to poll. Each call
 * pumps the event loop, because the work runs on the GUI thread. Cancel and Esc only set a flag
 * that the next cancelled poll reports.
 */
#include "admin/windows/frm_zip_status.h"
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quenda {

TfrmZipStatus::TfrmZipStatus(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmZipStatus");
  lblActionString = new QLabel("Working...", this);
  lblActionString->setObjectName("lblActionString");
  lblActionString->setMinimumWidth(360);
  ggeItemProgress = new QProgressBar(this);
  ggeItemProgress->setObjectName("ggeItemProgress");
  ggeItemProgress->setRange(0, 100);
  ggeItemProgress->setValue(0);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lblActionString);
  layout->addWidget(ggeItemProgress);
  layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmZipStatus::reject);
  setModal(false);
}

void TfrmZipStatus::itemProgress(const QString &action, const QString &name, int percent) {
  lblActionString->setText(action + name + "   ");
  // The percentage is clamped, so 130 shows as 100 and -5 as 0.
  ggeItemProgress->setValue(qBound(0, percent, 100));
  // The work runs on this thread: let the window paint and Cancel be clicked.
  QApplication::processEvents();
}

void TfrmZipStatus::finished() {
  ggeItemProgress->setValue(0);
  lblActionString->setText("Finished   ");
  QApplication::processEvents();
}

bool TfrmZipStatus::cancelled() {
  QApplication::processEvents();
  return cancelled_;
}

// Only the flag is set; the window stays open until its owner closes it.
void TfrmZipStatus::reject() { cancelled_ = true; }

} // namespace quenda
