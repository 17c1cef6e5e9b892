#pragma once
#include "admin/archive_progress.h"
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quenda {

// The archive progress window of backup and restore: the item being worked on, how far it
// is, and Cancel (also Esc), after which every remaining item is skipped.
class TfrmZipStatus : public QDialog, public ArchiveProgress {
  Q_OBJECT
public:
  explicit TfrmZipStatus(QWidget *parent = nullptr);

  void itemProgress(const QString &action, const QString &name, int percent) override;
  void finished() override;
  bool cancelled() override;

  QLabel *lblActionString;
  QProgressBar *ggeItemProgress;
  QPushButton *btnCancel;

protected:
  void reject() override;

private:
  bool cancelled_ = false;
};

} // namespace quenda
