#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <mutex>

namespace quenda {

// Record keys are 15 digits made from the local clock: the day number with its fraction
// (see day_numbers.h), written with up to 15 significant digits, the "." removed and padded
// on the right with "0". They never change once given to a record.

// The key text for one day number (not negative).
QString RecordKeyFromDayNumber(double dayNumber);

// Hands out keys that are unique and increasing within one run. When the clock has not moved
// on since the last key (or has gone back), the last key plus one is given instead, so a
// frozen clock never makes the caller wait.
class RecordKeyGenerator {
public:
  using Clock = std::function<QDateTime()>;

  // Without a clock the local system clock is used.
  explicit RecordKeyGenerator(Clock clock = {});

  QString next();
  void setClock(Clock clock);

private:
  std::mutex mutex_;
  Clock clock_;
  QString last_;
};

// The program's one generator.
RecordKeyGenerator &recordKeyGenerator();

// A new key from the program's generator.
QString NewRecordKey();

} // namespace quenda
