#include "base/record_key.h"
#include "base/day_numbers.h"
#include <stdexcept>

namespace quenda {

namespace {

constexpr int kKeyLength = 15;

// The local clock. Asking the system for the local time looks into its time zone every time,
// which costs more than making the key; the zone's offset is taken again once a second
// instead, so a change of zone or summer time is followed within a second (keys never go back
// meanwhile: see next()). Called with the generator's mutex held.
QDateTime systemClock() {
  static qint64 offsetTakenAt = 0;
  static qint64 offsetMs = 0;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (offsetTakenAt == 0 || now - offsetTakenAt >= 1000 || now < offsetTakenAt) {
    offsetMs = qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    offsetTakenAt = now;
  }
  // The local date and time as fields, without a zone to look up.
  return QDateTime::fromMSecsSinceEpoch(now + offsetMs, Qt::UTC);
}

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
