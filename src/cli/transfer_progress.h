#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

namespace quenda::cli {

// How far a long import or export has come, on one line of a terminal rewritten at most twice
// a second: rows done, rows per second and, when the share done is known, the time left.
// Shows nothing when not on a terminal (shown false) and ends its line when it goes.
class TransferProgress {
public:
  TransferProgress(QTextStream &err, bool shown);
  ~TransferProgress();
  TransferProgress(const TransferProgress &) = delete;
  TransferProgress &operator=(const TransferProgress &) = delete;

  // share: the part of the work done, 0 to 1; negative when unknown.
  void update(qint64 rows, double share = -1);

private:
  QTextStream &err_;
  bool shown_;
  bool written_ = false;
  QElapsedTimer running_;
  qint64 lastMs_ = 0;
};

} // namespace quenda::cli
