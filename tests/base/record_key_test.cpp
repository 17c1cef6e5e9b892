/*
 * Checks the 15-character record keys, which are the digits of a day number with the decimal point
 * removed. RecordKeyGenerator takes a clock function, so the tests freeze, move or turn back time
 * and check that keys stay unique and increasing. The program-wide generator behind NewRecordKey
 * accepts an injected clock too, and an empty function puts back its own local clock.
 */
#include "base/day_numbers.h"
#include "base/record_key.h"
#include <gtest/gtest.h>
#include <QDateTime>
#include <QThread>
#include <ctime>
#include <set>

using namespace quenda;

TEST(RecordKey, IsTheFifteenDigitsOfTheDayNumber) {
  // Five integer digits followed by ten fractional digits, padded with zeros: 40123.5 becomes
  // "40123" and "5000000000".
  EXPECT_EQ(RecordKeyFromDayNumber(40123.5678912037), "401235678912037");
  EXPECT_EQ(RecordKeyFromDayNumber(40123.5), "401235000000000");
  EXPECT_EQ(RecordKeyFromDayNumber(40123), "401230000000000");
  // A negative day number has no key and raises.
  EXPECT_THROW(RecordKeyFromDayNumber(-1.5), std::invalid_argument);
}

// With the clock frozen the generator adds one in the last digit, so 1000 calls give ...000 to
// ...999.
TEST(RecordKey, FrozenClockStillGivesUniqueIncreasingKeys) {
  const QDateTime frozen = DayNumberToDateTime(40123.5);
  RecordKeyGenerator generator([&] { return frozen; });
  QString previous;
  std::set<QString> seen;
  for (int i = 0; i < 1000; ++i) {
    const QString key = generator.next();
    ASSERT_EQ(key.size(), 15);
    // Plain string order works because every key has the same length.
    ASSERT_GT(key, previous);
    seen.insert(key);
    previous = key;
  }
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_EQ(*seen.begin(), "401235000000000");
  EXPECT_EQ(*seen.rbegin(), "401235000000999");
}

TEST(RecordKey, FollowsTheClockWhenItMovesAndNotWhenItGoesBack) {
  QDateTime now = DayNumberToDateTime(40123.5);
  RecordKeyGenerator generator([&] { return now; });
  EXPECT_EQ(generator.next(), "401235000000000");
  now = now.addSecs(3600);
  const QString later = generator.next();
  // Once the clock moves forward, the key is again taken from the clock.
  EXPECT_EQ(later, RecordKeyFromDayNumber(DateTimeToDayNumber(now)));
  now = now.addSecs(-7200);
  const QString afterSetBack = generator.next();
  // When the clock goes back, the key still exceeds the last one instead of following the clock.
  EXPECT_GT(afterSetBack, later);
}

TEST(RecordKey, ProgramGeneratorUsesTheInjectedClock) {
  recordKeyGenerator().setClock([] { return DayNumberToDateTime(90000.25); });
  const QString a = NewRecordKey(), b = NewRecordKey();
  // An empty function puts back the generator's own clock, so later tests do not see the fixed
  // time.
  recordKeyGenerator().setClock({});
  EXPECT_EQ(a, "900002500000000");
  EXPECT_EQ(b, "900002500000001");
  EXPECT_EQ(NewRecordKey().size(), 15);
}

// The generator's own clock is the local wall clock, zone offset included.
TEST(RecordKey, SystemClockIsTheLocalTime) {
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "XYZ-5:30");  // five and a half hours east of UTC, no zone files needed
  tzset();
  QThread::msleep(1100);  // past the moment the generator takes the zone's offset again
  RecordKeyGenerator generator;
  const double before = DateTimeToDayNumber(QDateTime::currentDateTime());
  const QString key = generator.next();
  const double after = DateTimeToDayNumber(QDateTime::currentDateTime());
  if (zone.isNull()) qunsetenv("TZ");
  else qputenv("TZ", zone);
  tzset();

  // Rebuilds the day number from the key: the first five digits are the whole days and the other
  // ten the fraction.
  const double keyed = key.left(5).toDouble() + ("0." + key.mid(5)).toDouble();
  // One second of tolerance either side, measured in days.
  const double second = 1.0 / 86400;
  EXPECT_GE(keyed, before - second) << key.toStdString();
  EXPECT_LE(keyed, after + second) << key.toStdString();
}
