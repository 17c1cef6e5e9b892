/*
 * Checks the pure rules under the sheet: how typed text becomes a stored Decimal and the text
 * shown for it, depending on the test type, and how dated results give a trend line, days until a
 * limit, half-even rounding and a percentage change. Type 1 gives three-decimal numbers and type 2
 * gives Pass or Fail. Each test builds its inputs with the helpers below and compares with exact
 * Decimal values or small tolerances.
 */
#include "datasheets/result_entry.h"
#include "datasheets/trend_line.h"
#include <gtest/gtest.h>

using namespace quenda;

namespace {
// Day numbers count from 1899-12-30, so day(0) is that date and day(40100) lies 100 days after
// day(40000).
QDate day(int n) { return QDate(1899, 12, 30).addDays(n); }
// Expected values go through the same Decimal::parse, so the comparisons are Decimal against
// Decimal and not against doubles.
std::optional<Decimal> dec(const char *text) { return Decimal::parse(text); }
} // namespace

// Numeric text is trimmed, may use an exponent and shows with three decimals. Blank text is no
// value. Pass/fail text maps to 1 or 0, and unknown text like "x" stores 0 but shows nothing.
TEST(ResultEntry, TypedTextToValueAndDisplay) {
  struct Case {
    const char *typed;
    int testType;
    std::optional<Decimal> value;
    const char *shown;
  } cases[] = {
      {"  12.5  ", 1, dec("12.5"), "12.500"},
      {"\t7\n", 1, dec("7"), "7.000"},
      {"1e3", 1, dec("1000"), "1000.000"},
      {"-0.25", 1, dec("-0.25"), "-0.250"},
      {"", 1, std::nullopt, ""},
      {"   ", 2, std::nullopt, ""},
      {"p", 2, dec("1"), "Pass"},
      {"1", 2, dec("1"), "Pass"},
      {"fail", 2, dec("0"), "Fail"},
      {"0", 2, dec("0"), "Fail"},
      {"x", 2, dec("0"), ""},
  };
  for (const Case &c : cases) {
    // The typed text is attached to any failure, so a failing row of the table can be told apart.
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(TestValueFromText(c.typed, c.testType), c.value);
    EXPECT_EQ(TestResultText(c.typed, c.testType), c.shown);
  }
}

TEST(ResultEntry, NumericStepRefusesTextThatIsNoNumber) {
  // Refused forms: a letter inside digits, a comma as decimal mark, an inner space and a lone
  // sign. The message quotes the trimmed text, so " 1 2 " appears as '1 2'.
  for (const char *typed : {"14o0", "118,5", "abc", " 1 2 ", "-"}) {
    try {
      TestValueFromText(typed, 1);
      ADD_FAILURE() << typed << " was taken";
    } catch (const std::invalid_argument &e) {
      EXPECT_EQ(QString(e.what()), QString("'%1' is not a number.").arg(QString(typed).trimmed()));
    }
  }
  // "9e99" is well formed but too large, so a different exception type is expected than for
  // malformed text.
  EXPECT_THROW(TestValueFromText("9e99", 1), std::overflow_error);
  // Text stored before numbers were checked still shows, as 0.
  EXPECT_EQ(TestResultText("abc", 1), "0.000");
}

TEST(TrendLine, RisingTrendReachesTheAlertLimit) {
  const TrendLine line = CalcTrendLine({TrendPoint{day(40000), dec("10")}, TrendPoint{day(40100), dec("11")},
                                        TrendPoint{day(40200), dec("12")}});
  // The points rise by 1 every 100 days, so the slope is 0.01 per day, and 10 = 0.01 × 40000 + b
  // gives b = -390. UA 13.5 is reached where 0.01d − 390 = 13.5, at day 40350, which is 150 days
  // after day 40200.
  EXPECT_NEAR(line.slopePerDay, 0.01, 1e-9);
  EXPECT_NEAR(line.intercept, -390, 1e-6);

  LimitSet limits;
  limits.flags[LimitKind::UA] = true;
  limits.values[LimitKind::UA] = dec("13.5");
  limits.flags[LimitKind::UR] = true;
  limits.values[LimitKind::UR] = dec("12");  // already reached: no days
  const TrendDays days = CalcTrendDays(line, day(40200), *dec("12"), limits);
  EXPECT_EQ(days.alertDays, 150);
  EXPECT_EQ(days.reqActionDays, std::nullopt);
}

TEST(TrendLine, FallingFlatAndDegenerateTrends) {
  LimitSet limits;
  limits.flags = {false, true, true, true};
  limits.values[LimitKind::LA] = dec("8");
  limits.values[LimitKind::LR] = dec("5");
  limits.values[LimitKind::UA] = dec("13.5");

  const TrendLine falling = CalcTrendLine({TrendPoint{day(40000), dec("12")}, TrendPoint{day(40100), dec("11")},
                                           TrendPoint{day(40200), dec("10")}});
  // Slope -0.01 per day and intercept 412, counted from 10 at day 40200.
  const TrendDays down = CalcTrendDays(falling, day(40200), *dec("10"), limits);
  EXPECT_EQ(down.alertDays, 200);      // 8 reached at day 40400
  EXPECT_EQ(down.reqActionDays, 500);  // 5 at day 40700

  const TrendLine flat = CalcTrendLine({TrendPoint{day(40000), dec("10")}, TrendPoint{day(40100), dec("10")},
                                        TrendPoint{day(40200), dec("10")}});
  // A zero slope never reaches a limit, so there are no alert days.
  EXPECT_FALSE(CalcTrendDays(flat, day(40200), *dec("10"), limits).alertDays);

  // Three tests on one date have no line; an empty value counts as 0.
  const TrendLine oneDay = CalcTrendLine({TrendPoint{day(40000), dec("10")}, TrendPoint{day(40000), std::nullopt},
                                          TrendPoint{day(40000), dec("12")}});
  // With every point on one date no slope can be fitted, and both parts come back 0. A zero slope
  // then gives no days.
  EXPECT_EQ(oneDay.slopePerDay, 0);
  EXPECT_EQ(oneDay.intercept, 0);
  EXPECT_FALSE(CalcTrendDays(oneDay, day(40000), *dec("12"), limits).alertDays);
}

// Days are given only toward a limit the exam has: its flag set and a value to reach.
TEST(TrendLine, OnlyLimitsTheExamHasGiveDays) {
  const TrendLine falling = CalcTrendLine({TrendPoint{day(40000), dec("12")}, TrendPoint{day(40100), dec("11")},
                                           TrendPoint{day(40200), dec("10")}});
  LimitSet limits;
  // A flag without a value and a value without a flag both leave the days empty.
  limits.flags[LimitKind::LA] = true;            // no value (no reference yet)
  limits.values[LimitKind::LR] = dec("5");       // a value, but the exam has no such limit
  const TrendDays days = CalcTrendDays(falling, day(40200), *dec("10"), limits);
  EXPECT_EQ(days.alertDays, std::nullopt);
  EXPECT_EQ(days.reqActionDays, std::nullopt);
}

TEST(TrendLine, RoundingHalvesToEvenAndPercentageChange) {
  // Exact halves go to the even neighbour on both sides of zero. Other fractions round to the
  // nearest whole number.
  const std::pair<double, qint64> rounded[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.6, 3}};
  for (const auto &[value, expected] : rounded) EXPECT_EQ(RoundHalfEven(value), expected) << value;

  // (11 − 10) / 10 × 100 = 10. A previous value of zero or none gives no percentage, so there is
  // no division by zero.
  EXPECT_EQ(PercentageChange(*dec("11"), dec("10")), 10);
  EXPECT_EQ(PercentageChange(*dec("9"), dec("10")), -10);
  EXPECT_EQ(PercentageChange(*dec("10.25"), dec("10")), 2);  // 2.5 to the even neighbour
  EXPECT_EQ(PercentageChange(*dec("11"), dec("0")), std::nullopt);
  EXPECT_EQ(PercentageChange(*dec("11"), std::nullopt), std::nullopt);
}
