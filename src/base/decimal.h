#pragma once
#include <QString>
#include <compare>
#include <iosfwd>
#include <optional>

namespace quenda {

// An exact fixed-point number for the stored "decimal 20,4" values: four decimals and up to
// 16 digits before the point. Sums, differences and comparisons are exact; a product is
// rounded half away from zero to four decimals. A result that does not fit raises
// std::overflow_error instead of wrapping round.
class Decimal {
public:
  static constexpr int kDecimals = 4;
  static constexpr int kIntegerDigits = 16;

  Decimal() = default;

  // Plain decimal text: optional blanks around it, an optional sign, digits with an optional
  // "." and an optional exponent ("1.5e3"). More than four decimals are rounded half away
  // from zero. Anything else raises std::invalid_argument; too large raises overflow_error.
  static Decimal parse(const QString &text);
  // As parse, but nullopt for text that is not a number or does not fit.
  static std::optional<Decimal> tryParse(const QString &text);
  // The shortest decimal text that gives back the double, rounded to four decimals, so that
  // 1.00005 becomes 1.0001 as the user who typed it expects. NaN and infinities raise
  // std::invalid_argument; too large raises std::overflow_error.
  static Decimal fromDouble(double value);
  static Decimal fromInt(qint64 value);

  // The nearest double.
  double toDouble() const;
  // Plain text such as "-123.4500": "." as the point, no grouping, decimals 0 to 4 digits
  // after the point, rounded half away from zero.
  QString toString(int decimals = kDecimals) const;

  // Rounded half away from zero to 0..4 decimals.
  Decimal rounded(int decimals) const;
  // How many digits stand before the point (none for a value below 1).
  int integerDigits() const;
  // The value as a whole number, when it is one.
  std::optional<qint64> toWhole() const;

  bool isZero() const { return scaled_ == 0; }
  bool isNegative() const { return scaled_ < 0; }

  Decimal operator-() const;
  Decimal operator+(const Decimal &other) const;
  Decimal operator-(const Decimal &other) const;
  Decimal operator*(const Decimal &other) const;
  Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
  Decimal &operator-=(const Decimal &other) { return *this = *this - other; }
  Decimal &operator*=(const Decimal &other) { return *this = *this * other; }

  bool operator==(const Decimal &other) const { return scaled_ == other.scaled_; }
  std::strong_ordering operator<=>(const Decimal &other) const {
    return scaled_ == other.scaled_ ? std::strong_ordering::equal
           : scaled_ < other.scaled_ ? std::strong_ordering::less
                                     : std::strong_ordering::greater;
  }

private:
  using Scaled = __int128; // the value times 10^4
  explicit Decimal(Scaled scaled) : scaled_(scaled) {}
  static Decimal checked(Scaled scaled);

  Scaled scaled_ = 0;
};

// Writes toString(), so that test failures and diagnostics show the number.
std::ostream &operator<<(std::ostream &out, const Decimal &value);

} // namespace quenda
