/*
 * Interprets typed sheet results and judges a row's status. TestValueFromText and TestResultText
 * read the text with controls trimmed, and they judge pass/fail by its upper-cased first
 * character. EvaluateStatus gathers the row's value, Test_Type and every limit kind into a
 * StatusValues and passes it to the overload that judges it.
 */
#include "datasheets/result_entry.h"
#include "base/status.h"
#include "base/text_helpers.h"
#include "db/dataset.h"
#include <stdexcept>

namespace quenda {

namespace {

QChar firstUpper(const QString &text) { return text.isEmpty() ? QChar() : text.at(0).toUpper(); }

// A text that does not parse shows as zero instead of failing.
Decimal numberOrZero(const QString &text) { return Decimal::tryParse(text).value_or(Decimal()); }

std::optional<Decimal> decimalOf(const db::Dataset &row, const QString &name) {
  const db::Field &field = row.fieldByName(name);
  if (field.isNull()) return std::nullopt;
  return field.asDecimal();
}

// A limit is read only where its flag is set, and a flagged limit left empty is 0.
void readLimit(const db::Dataset &row, LimitKind kind, LimitSet &limits) {
  limits.flags[kind] = row.fieldByName(limitFieldName(kind, LimitField::Flag)).asBoolean();
  if (limits.flags[kind]) limits.values[kind] = decimalOf(row, limitFieldName(kind, LimitField::Limit)).value_or(Decimal());
}

} // namespace

std::optional<Decimal> TestValueFromText(const QString &typed, int testType) {
  const QString t = TrimControls(typed);
  if (t.isEmpty()) return std::nullopt;
  if (testType == TestType::Numeric) {
    try {
      return Decimal::parse(t);
    } catch (const std::invalid_argument &) {
      // The parser's own message is replaced by one that quotes the trimmed text.
      throw std::invalid_argument(QString("'%1' is not a number.").arg(t).toStdString());
    }
  }
  const QChar first = firstUpper(t);
  // Any test type other than numeric reaches this point. A first character of 1 or P gives 1 and
  // anything else 0, e.g. "pass" gives 1 and "yes" gives 0.
  return Decimal::fromInt(first == '1' || first == 'P' ? 1 : 0);
}

QString TestResultText(const QString &typed, int testType) {
  const QString t = TrimControls(typed);
  if (t.isEmpty()) return {};
  if (testType == TestType::PassFail) {
    const QChar first = firstUpper(t);
    if (first == '0' || first == 'F') return "Fail";
    if (first == '1' || first == 'P') return "Pass";
    return {};
  }
  return numberOrZero(t).toString(3);
}

QString EvaluateStatus(const db::Dataset &row, const QString &valueField) {
  StatusValues v;
  v.value = decimalOf(row, valueField);
  v.testType = row.fieldByName("Test_Type").asInteger();
  for (LimitKind kind : kLimitKinds) readLimit(row, kind, v.limits);
  return EvaluateStatus(v);
}

} // namespace quenda
