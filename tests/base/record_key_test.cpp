#include "base/day_numbers.h"
#include "base/record_key.h"
#include <gtest/gtest.h>
#include <set>

using namespace quenda;

TEST(RecordKey, IsTheFifteenDigitsOfTheDayNumber) {
  EXPECT_EQ(RecordKeyFromDayNumber(40123.5678912037), "401235678912037");
  EXPECT_EQ(RecordKeyFromDayNumber(40123.5), "401235000000000");
  EXPECT_EQ(RecordKeyFromDayNumber(40123), "401230000000000");
  EXPECT_THROW(RecordKeyFromDayNumber(-1.5), std::invalid_argument);
}

TEST(RecordKey, FrozenClockStillGivesUniqueIncreasingKeys) {
  const QDateTime frozen = DayNumberToDateTime(40123.5);
  RecordKeyGenerator generator([&] { return frozen; });
  QString previous;
  std::set<QString> seen;
  for (int i = 0; i < 1000; ++i) {
    const QString key = generator.next();
    ASSERT_EQ(key.size(), 15);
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
  EXPECT_EQ(later, RecordKeyFromDayNumber(DateTimeToDayNumber(now)));
  now = now.addSecs(-7200);
  const QString afterSetBack = generator.next();
  EXPECT_GT(afterSetBack, later);
}

TEST(RecordKey, ProgramGeneratorUsesTheInjectedClock) {
  recordKeyGenerator().setClock([] { return DayNumberToDateTime(90000.25); });
  const QString a = NewRecordKey(), b = NewRecordKey();
  recordKeyGenerator().setClock({});
  EXPECT_EQ(a, "900002500000000");
  EXPECT_EQ(b, "900002500000001");
  EXPECT_EQ(NewRecordKey().size(), 15);
}
