#include "cli/transfer_progress.h"

namespace quenda::cli {

namespace {
constexpr qint64 kEveryMs = 500;
}

TransferProgress::TransferProgress(QTextStream &err, bool shown) : err_(err), shown_(shown) { running_.start(); }

TransferProgress::~TransferProgress() {
  if (written_) err_ << Qt::endl;
}

void TransferProgress::update(qint64 rows, double share) {
  if (!shown_) return;
  const qint64 ms = running_.elapsed();
  if (written_ && ms - lastMs_ < kEveryMs) return;
  lastMs_ = ms;
  QString line = QString("%1 rows, %2 rows/s").arg(rows).arg(qint64(rows * 1000.0 / qMax<qint64>(ms, 1)));
  if (share > 0 && share <= 1) line += QString(", %1 s left").arg(qint64(ms * (1 - share) / share / 1000 + 0.5));
  // The carriage return puts the next figures over these; blanks clear a longer line before.
  err_ << '\r' << line.leftJustified(50) << Qt::flush;
  written_ = true;
}

} // namespace quenda::cli
