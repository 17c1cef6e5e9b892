/*
 * Tests Decimal, a fixed-point number with four decimal places, covering parsing, printing, exact
 * arithmetic and rounding half away from zero. It also checks conversion to and from double, and
 * that magnitudes beyond 9999999999999999.9999 raise std::overflow_error. Bad text raises
 * std::invalid_argument from parse, while tryParse returns an empty optional. Seeded random values
 * check that fromDouble matches parsing the double's shortest text.
 */
#include "base/decimal.h"
#include <gtest/gtest.h>
#include <QLocale>
#include <cmath>
#include <random>
#include <limits>
#include <stdexcept>

using namespace quenda;

namespace {
// Uses Decimal::parse, so a bad literal in a test throws rather than yielding a value.
Decimal d(const char *text) { return Decimal::parse(text); }
} // namespace

TEST(Decimal, ParsesAndPrintsPlainText) {
  struct {
    const char *text;
    const char *expected;
  } cases[] = {
      {"0", "0.0000"},           {"-123.45", "-123.4500"}, {" +7 ", "7.0000"},
      {".5", "0.5000"},          {"5.", "5.0000"},         {"1.23455", "1.2346"},
      {"-1.23455", "-1.2346"},   {"1.23454999", "1.2345"}, {"0.00004", "0.0000"},
      {"-0.00004", "0.0000"},    {"1.5e3", "1500.0000"},   {"25E-4", "0.0025"},
      {"000012.5", "12.5000"},   {"9999999999999999.9999", "9999999999999999.9999"},
      {"1e-300", "0.0000"},
  };
  // Each case prints with four decimals. 1.23455 rounds away from zero to 1.2346, 1.23454999
  // rounds down to 1.2345, and -0.00004 rounds to zero and prints without a minus sign.
  for (const auto &c : cases)
    EXPECT_EQ(d(c.text).toString(), c.expected) << c.text;
}

TEST(Decimal, RefusesTextThatIsNotANumberOrTooLarge) {
  // The empty string, lone signs, points or exponents, the comma as a decimal point, and non-ASCII
  // digits are all rejected by both parse and tryParse.
  for (const char *bad : {"", " ", "abc", "1.2.3", "1,5", "--1", "1e", "12x", ".", "e5", "١٢"}) {
    EXPECT_THROW(Decimal::parse(QString::fromUtf8(bad)), std::invalid_argument) << bad;
    EXPECT_FALSE(Decimal::tryParse(QString::fromUtf8(bad)).has_value()) << bad;
  }
  EXPECT_THROW(d("10000000000000000"), std::overflow_error);
  EXPECT_THROW(d("9999999999999999.99995"), std::overflow_error);  // rounds up out of range
  EXPECT_THROW(d("1e400"), std::overflow_error);
  // 1e20 is too large, which tryParse reports as an empty optional instead of throwing.
  EXPECT_FALSE(Decimal::tryParse("1e20").has_value());
  EXPECT_EQ(Decimal::tryParse("2.5"), d("2.5"));
}

TEST(Decimal, ArithmeticIsExact) {
  // The classic binary trap: 0.1 + 0.2 is exactly 0.3 here.
  EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
  EXPECT_EQ(d("1234567890123.4567") - d("0.0001"), d("1234567890123.4566"));
  EXPECT_EQ(d("1.1") * d("100"), d("110"));
  EXPECT_EQ(d("0.0001") * d("0.5"), d("0.0001"));     // half rounds away from zero
  EXPECT_EQ(d("-0.0001") * d("0.5"), d("-0.0001"));
  // 0.0001 * 0.4999 is 0.00004999, below the half step of 0.00005, so it rounds to zero.
  EXPECT_EQ(d("0.0001") * d("0.4999"), d("0"));
  EXPECT_EQ(d("-2.5") * d("-4"), d("10"));
  EXPECT_EQ(-d("3.25"), d("-3.25"));
  EXPECT_TRUE((d("5") - d("5")).isZero());
  EXPECT_LT(d("-0.0001"), d("0"));
  // Comparison is by value, so trailing zeros in the text do not matter.
  EXPECT_GE(d("110"), d("110.0000"));
}

TEST(Decimal, OverflowRaisesInsteadOfWrapping) {
  const Decimal max = d("9999999999999999.9999");
  EXPECT_THROW(max + d("0.0001"), std::overflow_error);
  EXPECT_THROW(-max - d("0.0001"), std::overflow_error);
  EXPECT_THROW(max * d("1.0001"), std::overflow_error);
  EXPECT_THROW(max * max, std::overflow_error);  // the raw product exceeds 128 bits
  // The largest qint64 has 19 integer digits, more than the 16 that fit, while -9999999999999999
  // fits exactly.
  EXPECT_THROW(Decimal::fromInt(std::numeric_limits<qint64>::max()), std::overflow_error);
  EXPECT_EQ(Decimal::fromInt(-9999999999999999LL).toString(0), "-9999999999999999");
}

TEST(Decimal, ConvertsFromAndToDouble) {
  EXPECT_EQ(Decimal::fromDouble(0.1), d("0.1"));
  EXPECT_EQ(Decimal::fromDouble(1.00005), d("1.0001"));  // as typed, not as stored in binary
  EXPECT_EQ(Decimal::fromDouble(-2.00005), d("-2.0001"));
  EXPECT_EQ(Decimal::fromDouble(123456789.123456), d("123456789.1235"));
  EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
  EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::infinity()), std::invalid_argument);
  // 1e17 has 18 integer digits, past the 16 that fit.
  EXPECT_THROW(Decimal::fromDouble(1e17), std::overflow_error);
  EXPECT_DOUBLE_EQ(d("-123.4567").toDouble(), -123.4567);
  EXPECT_DOUBLE_EQ(d("9999999999999999.9999").toDouble(), 9999999999999999.9999);
}

TEST(Decimal, PrintsWithFewerDecimalsRoundingHalfAway) {
  EXPECT_EQ(d("2.0005").toString(3), "2.001");
  EXPECT_EQ(d("-2.0005").toString(3), "-2.001");
  // At three decimals -0.0004 rounds to zero, which prints without a sign.
  EXPECT_EQ(d("-0.0004").toString(3), "0.000");
  // At zero decimals 99.5 rounds away from zero and gains a digit.
  EXPECT_EQ(d("99.5").toString(0), "100");
  EXPECT_EQ(d("1.5").toString(6), "1.500000");
}

// Rounding without text agrees with the printed form; digits and whole values follow it.
TEST(Decimal, RoundsCountsDigitsAndGivesWholeValues) {
  // For every value and every precision from 0 to 4, rounded must keep the value that toString
  // prints at that precision.
  for (const char *text : {"2.0005", "-2.0005", "-0.0004", "99.5", "-99.5", "0", "123456789012.3456", "0.00005"})
    for (int decimals = 0; decimals <= 4; ++decimals)
      EXPECT_EQ(d(text).rounded(decimals).toString(decimals), d(text).toString(decimals)) << text << " " << decimals;
  // integerDigits counts digits before the point, ignoring the sign, so a value below 1 has 0.
  EXPECT_EQ(d("0.9999").integerDigits(), 0);
  EXPECT_EQ(d("-10.5").integerDigits(), 2);
  EXPECT_EQ(d("9999999999999999").integerDigits(), 16);
  EXPECT_EQ(d("-42").toWhole(), -42);
  EXPECT_EQ(d("42.0001").toWhole(), std::nullopt);
  // Rounding the maximum to a whole number would give 10^16, which is out of range.
  EXPECT_THROW(d("9999999999999999.9999").rounded(0), std::overflow_error);
}

// Converting a double gives the decimal its shortest text names, whichever way it is done.
TEST(Decimal, FromDoubleAgreesWithTheShortestText) {
  // A fixed seed makes the random cases the same on every run.
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 20000; ++i) {
    const int decimals = int(random() % 7);
    const double magnitude = std::pow(10.0, double(random() % 13));
    // Values lie between -1 and 1 times a power of ten from 10^0 to 10^12, rounded in double to 0
    // to 6 decimals.
    const double value = std::round((double(random() % 2000001) - 1000000.0) / 1000000.0 * magnitude *
                                    std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    const Decimal viaText = Decimal::parse(QString::number(value, 'g', QLocale::FloatingPointShortest));
    EXPECT_EQ(Decimal::fromDouble(value), viaText) << value;
  }
  // Around 10^11 and 10^12 the doubles lie about 10^-4 apart: only the text can decide there.
  for (int i = 0; i < 20000; ++i) {
    // Values from 10^11 up to just under 10^12, each with exactly four decimals.
    const double value = double(qint64(random() % 9000000000000000LL) + 1000000000000000LL) / 10000.0;
    EXPECT_EQ(Decimal::fromDouble(value), Decimal::parse(QString::number(value, 'g', QLocale::FloatingPointShortest)))
        << value;
  }
  // Edge values: negative zero, halves at the fifth decimal, and large magnitudes.
  for (double value : {0.1, 1.2, -2.5, 1.00005, -1.00005, 0.00005, -0.0, 123456789012.3456, 1e15})
    EXPECT_EQ(Decimal::fromDouble(value), Decimal::parse(QString::number(value, 'g', QLocale::FloatingPointShortest)))
        << value;
}
