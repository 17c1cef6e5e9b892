/*
 * Checks AddInterval and AddMinutes against tables of inputs and expected results. A month step
 * that lands past the end of a shorter month stops on its last day: 31 Jan plus one month gives 28
 * Feb in 2009 and 29 Feb in 2008. A zero count, an invalid start date or a result beyond year 3999
 * gives an invalid QDate. AddMinutes never carries into another day: any step past midnight ends
 * on 0:00 going forward or 23:59 going back.
 */
#include "base/intervals.h"
#include <gtest/gtest.h>

using namespace quenda;

// One row of the AddInterval table; "D" steps by days, while "M", an empty unit and an unknown
// letter such as "X" all step by months.
struct IntervalCase {
  QDate from;
  const char *unit;
  int count;
  QDate expected;
};

// Negative counts move back through years too: 15 Jan 2010 minus 13 months is 15 Dec 2008.
TEST(AddInterval, MovesByDaysOrMonthsWithinTheTargetMonth) {
  const IntervalCase cases[] = {
      {QDate(2009, 1, 31), "M", 1, QDate(2009, 2, 28)},
      {QDate(2008, 1, 31), "M", 1, QDate(2008, 2, 29)},
      {QDate(2009, 11, 30), "M", 3, QDate(2010, 2, 28)},
      {QDate(2011, 11, 30), "M", 3, QDate(2012, 2, 29)},
      {QDate(2008, 2, 29), "M", 12, QDate(2009, 2, 28)},
      {QDate(2009, 8, 31), "", 6, QDate(2010, 2, 28)},   // empty unit counts as months
      {QDate(2100, 1, 31), "X", 1, QDate(2100, 2, 28)},  // not a leap year
      {QDate(2009, 12, 25), "D", 10, QDate(2010, 1, 4)},
      {QDate(2010, 3, 31), "M", -1, QDate(2010, 2, 28)},
      {QDate(2010, 1, 15), "M", -13, QDate(2008, 12, 15)},
      {QDate(2010, 1, 15), "M", 0, QDate()},
      {QDate(), "D", 5, QDate()},
      {QDate(3999, 12, 1), "M", 1, QDate()},  // past the last valid year
      {QDate(3999, 12, 31), "D", 1, QDate()},
  };
  // The message names the start date, count and unit, so a failing row can be found in the table.
  for (const auto &c : cases)
    EXPECT_EQ(AddInterval(c.from, c.unit, c.count), c.expected)
        << c.from.toString(Qt::ISODate).toStdString() << " + " << c.count << c.unit;
}

// The rows show the result is not taken modulo a day: 1:00 plus 3000 minutes gives 0:00, not 3:00,
// and 1:00 minus 3000 gives 23:59.
TEST(AddMinutes, StopsAtTheEndsOfTheDay) {
  struct {
    QTime from;
    int minutes;
    QTime expected;
  } cases[] = {
      {QTime(23, 59), 1, QTime(0, 0)},
      {QTime(0, 0), -1, QTime(23, 59)},
      {QTime(10, 30, 15, 250), 45, QTime(11, 15, 15, 250)},
      {QTime(1, 0), -3000, QTime(23, 59)},
      {QTime(1, 0), 3000, QTime(0, 0)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(AddMinutes(c.minutes, c.from), c.expected) << c.from.toString().toStdString();
  // An invalid start time gives an invalid result instead of a time of day.
  EXPECT_FALSE(AddMinutes(5, QTime()).isValid());
}
