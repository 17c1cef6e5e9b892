/*
 * Checks conversion between dates and day numbers. Whole days count from 30 December 1899 as day
 * 0, and the time of day is the fraction. Dates outside the years 1600 to 3999, invalid dates, and
 * numbers that are NaN or far too large throw std::invalid_argument.
 */
#include "base/day_numbers.h"
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quenda;

TEST(DayNumbers, CountsFromTheLastDaysOf1899) {
  EXPECT_EQ(DateToDayNumber(QDate(1899, 12, 30)), 0);
  // Day 2, not 1, because day 0 is 30 December 1899.
  EXPECT_EQ(DateToDayNumber(QDate(1900, 1, 1)), 2);
  EXPECT_EQ(DateToDayNumber(QDate(2009, 11, 6)), 40123);
  // The fraction is dropped rather than rounded up, so 40123.99 is still 6 November 2009.
  EXPECT_EQ(DayNumberToDate(40123.99), QDate(2009, 11, 6));
}

TEST(DayNumbers, TimeIsTheFractionAndRoundTrips) {
  const QDateTime noon(QDate(2009, 11, 6), QTime(12, 0));
  EXPECT_DOUBLE_EQ(DateTimeToDayNumber(noon), 40123.5);
  const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
  EXPECT_EQ(DayNumberToDateTime(DateTimeToDayNumber(t)), t);
  // Before the epoch the fraction still runs forward from midnight.
  const QDateTime early(QDate(1899, 12, 29), QTime(6, 0));
  // Day -1 is 29 December; 06:00 adds a quarter day, written with the day's sign as -1.25.
  EXPECT_DOUBLE_EQ(DateTimeToDayNumber(early), -1.25);
  EXPECT_EQ(DayNumberToDateTime(-1.25), early);
}

TEST(DayNumbers, RefusesDatesOutsideTheValidYears) {
  EXPECT_NO_THROW(DateToDayNumber(QDate(1600, 1, 1)));
  EXPECT_NO_THROW(DateToDayNumber(QDate(3999, 12, 31)));
  EXPECT_THROW(DateToDayNumber(QDate(1599, 12, 31)), std::invalid_argument);
  EXPECT_THROW(DateToDayNumber(QDate(4000, 1, 1)), std::invalid_argument);
  EXPECT_THROW(DateToDayNumber(QDate()), std::invalid_argument);
  EXPECT_THROW(DayNumberToDate(1e12), std::invalid_argument);
  EXPECT_THROW(DayNumberToDate(std::nan("")), std::invalid_argument);
  // One day past the last valid date must fail on the way back as well.
  EXPECT_THROW(DayNumberToDateTime(DateToDayNumber(QDate(3999, 12, 31)) + 1), std::invalid_argument);
}
