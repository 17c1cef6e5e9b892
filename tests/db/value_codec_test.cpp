/*
 * Tests encodeValue, which checks a value against a FieldDef and turns it into what is stored, and
 * decodeValue, which turns a stored value back into a typed value. Refusals throw DbError with
 * ValueRefused. refusalCode returns a refusal's code, or 0 when the value is accepted, and checks
 * that the message names the field as T.field.
 */
#include "base/decimal.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/value_codec.h"
#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace quenda;
using namespace quenda::db;

namespace {

int refusalCode(const FieldDef &field, const QVariant &value) {
  try {
    // The table name "T" is passed so that the message must contain "T." followed by the field
    // name.
    encodeValue(field, value, "T");
  } catch (const DbError &e) {
    EXPECT_TRUE(e.message().contains("T." + field.name)) << e.text().toStdString();
    return e.code();
  }
  return 0;
}

} // namespace

TEST(ValueCodec, CharacterIsTrimmedAndLongerTextRefused) {
  const FieldDef code{"CODE", FieldType::Character, 5, 0};
  // Trailing blanks are dropped before the width is checked, so ABCDE followed by blanks fits a
  // width of 5, but ABCDEF does not.
  EXPECT_EQ(encodeValue(code, QString("AB   ")), QVariant(QString("AB")));
  EXPECT_EQ(encodeValue(code, QString("ABCDE  ")), QVariant(QString("ABCDE")));  // blanks beyond the width are fine
  // Text that is all blanks becomes null.
  EXPECT_TRUE(encodeValue(code, QString("   ")).isNull());
  EXPECT_EQ(refusalCode(code, QString("ABCDEF")), ErrorCode::ValueRefused);
  // Memo fields keep their trailing blanks.
  EXPECT_EQ(encodeValue(FieldDef{"M", FieldType::Memo, 9, 0}, QString("x  ")), QVariant(QString("x  ")));
}

TEST(ValueCodec, NumericIsExactAndChecked) {
  const FieldDef limit{"UR_Constant", FieldType::Numeric, 20, 4};
  // The field has width 20 and four decimals. The refusals are a value with more digits than a
  // REAL holds exactly, text that is not a number, and a boolean.
  struct Case {
    QVariant in;
    QString out;  // Decimal text read back; empty = refused
  } cases[] = {
      {QVariant::fromValue(Decimal::parse("0.1")), "0.1000"},
      {QVariant::fromValue(Decimal::parse("-1234567.8901")), "-1234567.8901"},
      {QVariant::fromValue(Decimal::parse("9999999999999999")), "9999999999999999.0000"},  // whole: exact integer
      {QVariant(2.675), "2.6750"},
      {QVariant(QString("12.34567")), "12.3457"},  // rounded half away from zero to the field's decimals
      {QVariant(42), "42.0000"},
      {QVariant::fromValue(Decimal::parse("9999999999999.9999")), ""},  // a REAL cannot hold it exactly
      {QVariant(QString("abc")), ""},
      {QVariant(true), ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in.toString().toStdString());
    if (c.out.isEmpty()) {
      EXPECT_EQ(refusalCode(limit, c.in), ErrorCode::ValueRefused);
      continue;
    }
    const QVariant stored = encodeValue(limit, c.in);
    // Stored as an ordinary SQL number.
    EXPECT_TRUE(stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Double);
    // Decoding gives a Decimal, printed here with the field's four decimals.
    EXPECT_EQ(decodeValue(limit, stored).value<Decimal>().toString(4), c.out);
  }
  const FieldDef gpm{"P_GPM", FieldType::Numeric, 5, 1};
  // With one decimal, 1234.56 rounds to 1234.6 and fits. 12345.0 has one more digit before the
  // point and is refused.
  EXPECT_EQ(decodeValue(gpm, encodeValue(gpm, 1234.56)).value<Decimal>().toString(1), "1234.6");
  EXPECT_EQ(refusalCode(gpm, 12345.0), ErrorCode::ValueRefused);
}

TEST(ValueCodec, IntegersAreRangeChecked) {
  const FieldDef shortInt{"S", FieldType::ShortInt, 2, 0};
  const FieldDef integer{"I", FieldType::Integer, 4, 0};
  // ShortInt accepts its lowest value, -32768, and refuses 32768, one past its highest. Accepted
  // integers come back as qint64.
  EXPECT_EQ(encodeValue(shortInt, -32768), QVariant(qint64(-32768)));
  EXPECT_EQ(refusalCode(shortInt, 32768), ErrorCode::ValueRefused);
  EXPECT_EQ(encodeValue(integer, QString("2147483647")), QVariant(qint64(2147483647)));
  // 2147483648 is one past the largest Integer value. A fractional number is refused rather than
  // truncated, and so is a date.
  EXPECT_EQ(refusalCode(integer, qint64(2147483648)), ErrorCode::ValueRefused);
  EXPECT_EQ(refusalCode(integer, 1.5), ErrorCode::ValueRefused);
  EXPECT_EQ(refusalCode(integer, QDate(2020, 1, 1)), ErrorCode::ValueRefused);
}

TEST(ValueCodec, DatesTimesAndLogicalsUseTheirStoredTexts) {
  const FieldDef date{"D", FieldType::Date, 4, 0};
  const FieldDef stamp{"M", FieldType::Timestamp, 8, 0};
  const FieldDef flag{"F", FieldType::Logical, 1, 0};
  // A date is stored as yyyy-MM-dd text, and a timestamp as yyyy-MM-dd HH:mm:ss.zzz text in UTC.
  EXPECT_EQ(encodeValue(date, QDate(2024, 2, 29)), QVariant(QString("2024-02-29")));
  EXPECT_EQ(decodeValue(date, QString("2024-02-29")), QVariant(QDate(2024, 2, 29)));
  const QDateTime utc(QDate(2024, 3, 31), QTime(2, 30, 5, 123), Qt::UTC);
  const QVariant storedStamp = encodeValue(stamp, utc);
  EXPECT_EQ(storedStamp, QVariant(QString("2024-03-31 02:30:05.123")));
  EXPECT_EQ(decodeValue(stamp, storedStamp).toDateTime(), utc);
  // A logical is stored as 1 or 0.
  EXPECT_EQ(encodeValue(flag, true), QVariant(1));
  EXPECT_EQ(decodeValue(flag, qint64(0)), QVariant(false));
  // Other date layouts are refused, and "yes" is not a logical.
  EXPECT_EQ(refusalCode(date, QString("31/12/2024")), ErrorCode::ValueRefused);
  EXPECT_EQ(refusalCode(flag, QString("yes")), ErrorCode::ValueRefused);
  EXPECT_TRUE(encodeValue(date, QVariant()).isNull());
}

TEST(ValueCodec, StoredDateAndTimeTexts) {
  const FieldDef stamp{"M", FieldType::Timestamp, 8, 0};
  const FieldDef text{"T", FieldType::Character, 30, 0};
  const QDateTime utc(QDate(2024, 3, 31), QTime(2, 30, 5, 7), Qt::UTC);
  struct Case {
    QString stored;
    QDateTime decoded;  // invalid: refused when written
  };
  // Accepted are surrounding blanks, seconds without milliseconds, a date alone (read as
  // midnight), and a three-digit year padded to four digits. Refused are February 30, hour 24, a T
  // separator and a one-digit month.
  const Case cases[] = {
      {"2024-03-31 02:30:05.007", utc},
      {" 2024-03-31 02:30:05.007 ", utc},
      {"2024-03-31 02:30:05", QDateTime(QDate(2024, 3, 31), QTime(2, 30, 5), Qt::UTC)},
      {"2024-03-31", QDateTime(QDate(2024, 3, 31), QTime(0, 0), Qt::UTC)},
      {"0999-01-02 03:04:05.006", QDateTime(QDate(999, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)},
      {"2024-02-30 10:00:00.000", {}},
      {"2024-03-31 24:00:00.000", {}},
      {"2024-03-31T02:30:05.007", {}},
      {"2024-3-31 02:30:05.007", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    // Decoding a refused text gives an invalid QDateTime instead of throwing.
    const QDateTime decoded = decodeValue(stamp, c.stored).toDateTime();
    EXPECT_EQ(decoded.isValid(), c.decoded.isValid());
    if (!c.decoded.isValid()) {
      EXPECT_EQ(refusalCode(stamp, c.stored), ErrorCode::ValueRefused);
      continue;
    }
    EXPECT_EQ(decoded, c.decoded);
    // Every decoded timestamp is in UTC, whatever the machine's time zone.
    EXPECT_EQ(decoded.timeSpec(), Qt::UTC);
    // Encoding the decoded value and decoding it again must give the same moment.
    EXPECT_EQ(decodeValue(stamp, encodeValue(stamp, decoded)).toDateTime(), decoded);
  }
  // A Character field stores a date and time as the same text a Timestamp field uses.
  EXPECT_EQ(encodeValue(text, utc), QVariant(QString("2024-03-31 02:30:05.007")));
  // The expected text comes from Qt's own yyyy-MM-dd rendering of that date.
  EXPECT_EQ(encodeValue(text, QDate(812, 5, 6)), QVariant(QDate(812, 5, 6).toString("yyyy-MM-dd")));
  // A time alone is stored as HH:mm:ss.zzz text.
  EXPECT_EQ(encodeValue(text, QTime(23, 59, 59, 999)), QVariant(QString("23:59:59.999")));
}

