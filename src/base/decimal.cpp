/*
 * Implements Decimal as a 128-bit integer holding the value times 10^4. Results that can grow pass
 * through checked or an explicit kLimit test, so a magnitude of 10^20 or more raises
 * overflow_error instead of wrapping. Rounding is done on magnitudes by roundedQuotient, and the
 * sign is put back afterwards. Text goes both ways through parse and toString, and doubles fall
 * back to them when no exact scaled value is at hand.
 */
#include "base/decimal.h"
#include <QLocale>
#include <cmath>
#include <ostream>
#include <stdexcept>

namespace quenda {

namespace {

using Scaled = __int128;

constexpr Scaled pow10(int n) {
  Scaled p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

constexpr Scaled kScale = pow10(Decimal::kDecimals);
// Scaled magnitudes must stay below this: 16 digits before the point and 4 after.
constexpr Scaled kLimit = pow10(Decimal::kIntegerDigits + Decimal::kDecimals);

Scaled magnitude(Scaled v) { return v < 0 ? -v : v; }

QString digitsOf(Scaled v) {
  if (v == 0)
    return "0";
  QString digits;
  while (v > 0) {
    digits.prepend(QChar('0' + int(v % 10)));
    v /= 10;
  }
  return digits;
}

[[noreturn]] void throwOverflow(const QString &what) {
  throw std::overflow_error(QString("The number %1 does not fit in %2 digits before and %3 after "
                                    "the decimal point.")
                                .arg(what).arg(Decimal::kIntegerDigits).arg(Decimal::kDecimals)
                                .toStdString());
}

[[noreturn]] void throwNotANumber(const QString &text) {
  throw std::invalid_argument(QString("\"%1\" is not a valid number.").arg(text).toStdString());
}

// q rounded from q + r / divisor, half away from zero; q and r carry the same sign.
Scaled roundedQuotient(Scaled q, Scaled r, Scaled divisor) {
  // Doubling the remainder avoids a fractional half: with divisor 100, r 50 rounds up and r 49
  // does not.
  if (magnitude(r) * 2 >= divisor)
    q += (r < 0) ? -1 : 1;
  return q;
}

} // namespace

Decimal Decimal::checked(Scaled scaled) {
  if (magnitude(scaled) >= kLimit)
    throwOverflow((scaled < 0 ? "-" : "") + digitsOf(magnitude(scaled / kScale)));
  return Decimal(scaled);
}

Decimal Decimal::parse(const QString &text) {
  const QString t = text.trimmed();
  int i = 0;
  const int n = t.size();
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-'))
    negative = t[i++] == '-';

  QString digits; // all mantissa digits, the point removed
  // pointAt counts the digits before the point: "12.5" gives digits "125" and pointAt 2.
  int pointAt = -1;
  for (; i < n; ++i) {
    if (t[i].isDigit() && t[i].unicode() < 128)
      digits += t[i];
    else if (t[i] == '.' && pointAt < 0)
      pointAt = digits.size();
    else
      break;
  }
  if (digits.isEmpty())
    throwNotANumber(text);
  if (pointAt < 0)
    pointAt = digits.size();

  qint64 exponent = 0;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (t[i] == '+' || t[i] == '-'))
      negativeExponent = t[i++] == '-';
    const int start = i;
    for (; i < n && t[i].isDigit() && t[i].unicode() < 128; ++i)
      exponent = qMin<qint64>(exponent * 10 + (t[i].unicode() - '0'), 1000000);
    if (i == start)
      throwNotANumber(text);
    if (negativeExponent)
      exponent = -exponent;
  }
  if (i != n)
    throwNotANumber(text);

  // value = digits * 10^(pointAt + exponent - digits.size()); scaled = value * 10^4.
  int leadingZeros = 0;
  while (leadingZeros < digits.size() && digits[leadingZeros] == '0')
    ++leadingZeros;
  digits = digits.mid(leadingZeros);
  pointAt -= leadingZeros;
  if (digits.isEmpty())
    return Decimal();
  // For "12.345678": digits "12345678", pointAt 2, shift 2 + 0 - 8 + 4 = -2, kept 6, so scaled
  // 123456; the dropped '7' makes it 123457, that is 12.3457.
  const qint64 shift = qint64(pointAt) + exponent - digits.size() + kDecimals;
  const qint64 kept = qMin<qint64>(digits.size(), qint64(digits.size()) + shift);

  Scaled scaled = 0;
  for (qint64 k = 0; k < kept; ++k) {
    scaled = scaled * 10 + (digits[int(k)].unicode() - '0');
    if (scaled >= kLimit)
      throwOverflow(text.trimmed());
  }
  // A positive shift appends zeros; a negative one left only kept digits above the fourth decimal.
  for (qint64 k = 0; k < shift; ++k) {
    scaled *= 10;
    if (scaled >= kLimit)
      throwOverflow(text.trimmed());
  }
  // Half away from zero: the first dropped digit decides.
  if (kept >= 0 && kept < digits.size() && digits[int(kept)] >= '5')
    ++scaled;
  // The rounding increment alone can reach the limit.
  if (scaled >= kLimit)
    throwOverflow(text.trimmed());
  return Decimal(negative ? -scaled : scaled);
}

std::optional<Decimal> Decimal::tryParse(const QString &text) {
  try {
    return parse(text);
  } catch (const std::invalid_argument &) {
    return std::nullopt;
  } catch (const std::overflow_error &) {
    return std::nullopt;
  }
}

Decimal Decimal::fromDouble(double value) {
  if (!std::isfinite(value))
    throw std::invalid_argument("A number that is not finite cannot be stored.");
  // Most stored numbers have at most four decimals: then value * 10^4 is a whole number that
  // gives the value back, and below 2^50 no other decimal of four places lies as close to the
  // double, so it is the one the shortest text names.
  const double scaled = value * double(kScale);
  // For 1.5 the scaled 15000 is exact and returned directly; 1.00005 scales to no whole number, so
  // its shortest text "1.00005" is parsed and rounds to 1.0001.
  if (std::fabs(scaled) < 0x1p50 && scaled == std::trunc(scaled) && scaled / double(kScale) == value)
    return Decimal(Scaled(qint64(scaled)));
  return parse(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

Decimal Decimal::fromInt(qint64 value) { return checked(Scaled(value) * kScale); }

double Decimal::toDouble() const {
  // Below 2^53 both operands are exact doubles, so one division rounds correctly.
  if (magnitude(scaled_) < (Scaled(1) << 53))
    return double(scaled_) / double(kScale);
  // Larger values go through their decimal text so that the double parser rounds only once.
  return toString().toDouble();
}

QString Decimal::toString(int decimals) const {
  // More than four decimals shows four real digits and pads with zeros: 1.5 with 6 gives
  // "1.500000".
  const int shown = qBound(0, decimals, kDecimals);
  const Scaled divisor = pow10(kDecimals - shown);
  const Scaled m = magnitude(scaled_);
  const Scaled q = roundedQuotient(m / divisor, m % divisor, divisor);
  const Scaled unit = pow10(shown);
  QString text = digitsOf(q / unit);
  if (decimals > 0)
    text += '.' + digitsOf(q % unit).rightJustified(shown, '0') +
            QString(qMax(0, decimals - shown), '0');
  // A value that rounds to zero has no minus sign: -0.4 with 0 decimals gives "0".
  return (scaled_ < 0 && q != 0 ? "-" : "") + text;
}

Decimal Decimal::rounded(int decimals) const {
  const Scaled divisor = pow10(kDecimals - qBound(0, decimals, kDecimals));
  const Scaled m = magnitude(scaled_);
  const Scaled q = roundedQuotient(m / divisor, m % divisor, divisor) * divisor;
  // Rounding up can reach the limit, so the result is checked.
  return checked(scaled_ < 0 ? -q : q);
}

int Decimal::integerDigits() const {
  int digits = 0;
  for (Scaled whole = magnitude(scaled_) / kScale; whole != 0; whole /= 10) ++digits;
  return digits;
}

std::optional<qint64> Decimal::toWhole() const {
  if (scaled_ % kScale != 0) return std::nullopt;
  return qint64(scaled_ / kScale);  // at most 16 digits: always fits
}

// Negation keeps the magnitude, which is already below kLimit, so no check is needed.
Decimal Decimal::operator-() const { return Decimal(-scaled_); }

Decimal Decimal::operator+(const Decimal &other) const { return checked(scaled_ + other.scaled_); }

Decimal Decimal::operator-(const Decimal &other) const { return checked(scaled_ - other.scaled_); }

Decimal Decimal::operator*(const Decimal &other) const {
  Scaled product;
  // Two operands just under 10^20 can make a product near 10^40, past the 128-bit range, so the
  // multiplication itself is checked.
  if (__builtin_mul_overflow(scaled_, other.scaled_, &product))
    throwOverflow(toString() + " * " + other.toString());
  // The remainder has the product's sign, as roundedQuotient needs; 1.5 * 0.0003 gives 45000, then
  // 4 rem 5000, rounded to 5, that is 0.0005.
  const Scaled q = roundedQuotient(product / kScale, product % kScale, kScale);
  if (magnitude(q) >= kLimit)
    throwOverflow(toString() + " * " + other.toString());
  return Decimal(q);
}

std::ostream &operator<<(std::ostream &out, const Decimal &value) {
  return out << value.toString().toStdString();
}

} // namespace quenda
