#pragma once
#include <QDialog>

namespace quenda {

// The warning shown before a restore replaces the data files.
class TdlgRestoreData : public QDialog {
  Q_OBJECT
public:
  explicit TdlgRestoreData(const QString &programFolder, QWidget *parent = nullptr);
};

} // namespace quenda
