#include "base/record_key.h"
#include "base/day_numbers.h"
#include <stdexcept>

namespace quenda {

namespace {

constexpr int kKeyLength = 15;

QDateTime systemClock() { return QDateTime::currentDateTime(); }

// The digit text plus one, keeping its length.
QString incremented(QString key) {
  for (int i = key.size() - 1; i >= 0; --i) {
    if (key[i] != '9') {
      key[i] = QChar(key[i].unicode() + 1);
      return key;
    }
    key[i] = '0';
  }
  throw std::overflow_error("No further record key can be made: the key range is used up.");
}

} // namespace

QString RecordKeyFromDayNumber(double dayNumber) {
  // A minus sign would break both the length and the ordering of keys.
  if (!(dayNumber >= 0) || dayNumber >= 1e15)
    throw std::invalid_argument(
        QString("No record key can be made from the day number %1.").arg(dayNumber).toStdString());
  QString text = QString::number(dayNumber, 'g', kKeyLength);
  text.remove('.');
  return text.leftJustified(kKeyLength, '0');
}

RecordKeyGenerator::RecordKeyGenerator(Clock clock) { setClock(std::move(clock)); }

void RecordKeyGenerator::setClock(Clock clock) {
  std::lock_guard lock(mutex_);
  clock_ = clock ? std::move(clock) : Clock(systemClock);
}

QString RecordKeyGenerator::next() {
  std::lock_guard lock(mutex_);
  QString key = RecordKeyFromDayNumber(DateTimeToDayNumber(clock_()));
  // Keys are all 15 digits, so they compare like the numbers they spell.
  if (!last_.isEmpty() && key <= last_)
    key = incremented(last_);
  last_ = key;
  return key;
}

RecordKeyGenerator &recordKeyGenerator() {
  static RecordKeyGenerator generator;
  return generator;
}

QString NewRecordKey() { return recordKeyGenerator().next(); }

} // namespace quenda
