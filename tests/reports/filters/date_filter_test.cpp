/*
 * Checks the date filter's relative and fixed date ranges, the expressions and descriptions it
 * builds, and its pick-list mode. Every filter comes from dateFilter, which replaces the filter's
 * today function so results depend on the given day rather than the clock. Its field name "
 * test_date " also shows that names are trimmed and uppercased to TEST_DATE.
 */
#include "base/date_format.h"
#include "base/day_numbers.h"
#include "reports/filters/date_filter.h"
#include "qstring_print.h"
#include <gtest/gtest.h>

namespace quenda::reports {
namespace {

TkfDateFilter dateFilter(QDate today, TkfDateOp op, int count = 0) {
  TkfDateFilter f;
  // The injected today makes every computed range reproducible.
  f.today = [today] { return today; };
  f.SetFieldName(" test_date ");
  f.SetNCount(count);
  f.SetDateOp(op);
  return f;
}

struct RangeCase {
  QDate today;
  TkfDateOp op;
  int count;
  QDate start, end;
  // countAfter is NCount after the operator has adjusted it, either as a clamped count or as a
  // year replaced by today's year.
  int countAfter;
};

TEST(DateFilter, RelativeRangesFromToday) {
  const QDate mar15(2005, 3, 15), feb10(2005, 2, 10), nov30(2005, 11, 30);
  // Past and next ranges count today as one of the N units. The past 7 days start 6 days back, the
  // past 0 days give a start one day after the end, and 5000 days are cut to 90. Months and years
  // work the same way in whole units, from the first day of the unit or to its last day, with 101
  // months cut to 6 and 51 years to 1. A month-of-year operator given 1850 or 2031 uses the
  // current year instead.
  const RangeCase cases[] = {
      {mar15, fdoThisMonth, 0, {2005, 3, 1}, {2005, 3, 31}, 0},
      {mar15, fdoLastMonth, 0, {2005, 2, 1}, {2005, 2, 28}, 0},
      {QDate(2005, 1, 5), fdoLastMonth, 0, {2004, 12, 1}, {2004, 12, 31}, 0},
      {QDate(2005, 5, 5), fdoThisQtr, 0, {2005, 4, 1}, {2005, 6, 30}, 0},
      {mar15, fdoThisYr, 0, {2005, 1, 1}, {2005, 12, 31}, 0},
      {mar15, fdoThirdQtr, 0, {2005, 7, 1}, {2005, 9, 30}, 0},
      {feb10, fdoLastQtr, 0, {2004, 10, 1}, {2004, 12, 31}, 0},
      {nov30, fdoLastQtr, 0, {2005, 7, 1}, {2005, 9, 30}, 0},
      {mar15, fdoLastYr, 0, {2004, 1, 1}, {2004, 12, 31}, 0},
      {mar15, fdoPastNDays, 7, {2005, 3, 9}, {2005, 3, 15}, 7},
      {mar15, fdoPastNDays, 5000, {2004, 12, 16}, {2005, 3, 15}, 90},
      {mar15, fdoPastNDays, 0, {2005, 3, 16}, {2005, 3, 15}, 0},
      {mar15, fdoPastNMonths, 3, {2005, 1, 1}, {2005, 3, 15}, 3},
      {mar15, fdoPastNMonths, 101, {2004, 10, 1}, {2005, 3, 15}, 6},
      {mar15, fdoPastNYears, 2, {2004, 1, 1}, {2005, 3, 15}, 2},
      {mar15, fdoPastNYears, 51, {2005, 1, 1}, {2005, 3, 15}, 1},
      {mar15, fdoCalYrN, 2001, {2001, 1, 1}, {2001, 12, 31}, 2001},
      {mar15, fdoFourthQtrN, 2003, {2003, 10, 1}, {2003, 12, 31}, 2003},
      {mar15, fdoFebN, 2004, {2004, 2, 1}, {2004, 2, 29}, 2004},
      {mar15, fdoFebN, 1850, {2005, 2, 1}, {2005, 2, 28}, 2005},
      {mar15, fdoSeptN, 2031, {2005, 9, 1}, {2005, 9, 30}, 2005},
      {mar15, fdoNextNDays, 10, {2005, 3, 15}, {2005, 3, 24}, 10},
      {nov30, fdoNextNMonths, 3, {2005, 11, 30}, {2006, 1, 31}, 3},
      {mar15, fdoNextNYears, 2, {2005, 3, 15}, {2006, 12, 31}, 2},
  };
  for (const auto &c : cases) {
    const TkfDateFilter f = dateFilter(c.today, c.op, c.count);
    SCOPED_TRACE(QString("op %1 count %2").arg(c.op).arg(c.count).toStdString());
    EXPECT_EQ(f.StartDate(), c.start);
    EXPECT_EQ(f.EndDate(), c.end);
    EXPECT_EQ(f.NCount(), c.countAfter);
  }
}

TEST(DateFilter, ExpressionPerOperator) {
  TkfDateFilter f = dateFilter({2005, 3, 15}, fdoThisYr);
  // Dates appear as STOD of yyyymmdd text, and the or-earlier and or-later forms keep only the end
  // or the start bound.
  const std::pair<TkfDateSrchOp, const char *> cases[] = {
      {fdsoBetween, R"(((TEST_DATE>=STOD("20050101"))AND(TEST_DATE<=STOD("20051231"))))"},
      {fdsoNotBetween, R"((NOT((TEST_DATE>=STOD("20050101"))AND(TEST_DATE<=STOD("20051231")))))"},
      {fdsoBetweenOrEarlier, R"((TEST_DATE<=STOD("20051231")))"},
      {fdsoBetweenOrLater, R"((TEST_DATE>=STOD("20050101")))"},
  };
  for (const auto &[op, expected] : cases) {
    f.SetSearchOp(op);
    EXPECT_EQ(f.Expression(), QString(expected));
  }
}

TEST(DateFilter, DescriptionsWordForWord) {
  // Sets the global format in which fixed and picked dates are printed.
  ApplyDateFormat("mm/dd/yyyy");
  const QDate today(2005, 3, 15);
  struct Case {
    TkfDateOp op;
    int count;
    TkfDateSrchOp searchOp;
    const char *text;
  };
  // Relative operators name the period (month and year, quarter, calendar year, or a past or next
  // count), and the search operator adds "not", "or earlier" or "or later".
  const Case cases[] = {
      {fdoThisMonth, 0, fdsoBetween, "Test Date is within March, 2005."},
      {fdoThisYr, 0, fdsoNotBetween, "Test Date is not within calendar year 2005."},
      {fdoLastQtr, 0, fdsoBetween, "Test Date is within Q4 2004."},
      {fdoSecondQtrN, 2003, fdsoBetweenOrEarlier, "Test Date is within Q2 2003 or earlier."},
      {fdoAugN, 2004, fdsoBetweenOrLater, "Test Date is within August, 2004 or later."},
      {fdoPastNDays, 7, fdsoBetween, "Test Date is within the past 7 day(s)."},
      {fdoPastNMonths, 2, fdsoBetween, "Test Date is within the past 2 month(s)."},
      {fdoNextNYears, 3, fdsoBetween, "Test Date is within the next 3 year(s)."},
      {fdoCalYrN, 1999, fdsoBetween, "Test Date is within calendar year 1999."},
  };
  for (const auto &c : cases) {
    TkfDateFilter f = dateFilter(today, c.op, c.count);
    f.SetFieldUserName("Test Date");
    f.SetSearchOp(c.searchOp);
    QStringList lines;
    f.Describe(lines, false);
    EXPECT_EQ(lines, QStringList{c.text});
  }
  TkfDateFilter fixed = dateFilter(today, fdoFixedRange);
  fixed.SetStartDate({2005, 1, 2});
  fixed.SetEndDate({2005, 2, 3});
  // With no user name set, the description falls back to the field name, and fixed dates follow
  // the applied format.
  EXPECT_EQ(fixed.Description(false), "TEST_DATE is between 01/02/2005 and 02/03/2005.");
}

TEST(DateFilter, FixedDatesOnlyUnderFixedRangeAndAllIsInactive) {
  TkfDateFilter f = dateFilter({2005, 3, 15}, fdoThisMonth);
  // Under a relative operator the start date is computed, so a value set by hand is ignored.
  f.SetStartDate({2000, 1, 1});
  EXPECT_EQ(f.StartDate(), QDate(2005, 3, 1));
  f.SetDateOp(fdoAll);
  EXPECT_FALSE(f.IsActive());
  QStringList pieces;
  // An inactive filter adds no piece to the combined filter expression.
  f.AddFilterExpr(pieces, false);
  EXPECT_TRUE(pieces.isEmpty());
  f.SetDateOp(fdoFixedRange);
  f.SetStartDate({2000, 1, 1});
  EXPECT_EQ(f.StartDate(), QDate(2000, 1, 1));
  EXPECT_TRUE(f.IsActive());
  // An empty field name also makes the filter inactive.
  f.SetFieldName("");
  EXPECT_FALSE(f.IsActive());
}

TEST(DateFilter, PickListChoosesOneDayOrAll) {
  ApplyDateFormat("mm/dd/yyyy");
  TkfDateFilter f = dateFilter({2005, 3, 15}, fdoAll);
  f.SetSearchOp(fdsoNotBetween);
  // Each entry is display text and a day number separated by a tab; the first entry is
  // include-all.
  f.DateList = {"(Include All)\t0", "04/01/2005\t" + QString::number(DateToDayNumber({2005, 4, 1}))};
  // Picking a date switches to the pick-date operator and forces Between, even though NotBetween
  // was set, giving a one-day range.
  f.PickListEntry(1);
  EXPECT_EQ(f.DateOp(), fdoPickDate);
  EXPECT_EQ(f.SearchOp(), fdsoBetween);
  EXPECT_EQ(f.Expression(), R"(((TEST_DATE>=STOD("20050401"))AND(TEST_DATE<=STOD("20050401"))))");
  EXPECT_EQ(f.Description(false), "TEST_DATE is 04/01/2005.");
  f.PickListEntry(0);
  EXPECT_FALSE(f.IsActive());
}

} // namespace
} // namespace quenda::reports
