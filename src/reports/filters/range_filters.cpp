/*
 * Two filters compare a field with typed values: one compares text, with optional case folding,
 * and the other compares numbers. Each setter stores its value and calls changed().
 * SetSearchOpIndex casts a caption index straight to an operator, and Value1Enabled and
 * Value2Enabled tell which value edits the operator reads. Expression builds the comparison on the
 * form 1 field expression, with the values written by ExprConstant or ExprNumber. Description
 * words the same test in the user's terms.
 */
#include "reports/filters/range_filters.h"
#include "reports/filters/filter_text.h"
#include <QLocale>

namespace quenda::reports {

// --- character range ---

QStringList TkfCustomCharRangeFilter::SearchOpNames() const {
  // The captions are in operator order, since SetSearchOpIndex casts the index straight to the
  // operator.
  return {"is any value", "is equal to...", "is not equal to...", "is less than...", "is greater than...",
          "is between...", "is not between...", "is empty", "is not empty"};
}

void TkfCustomCharRangeFilter::SetSearchOp(TkfCharRangeSearchOp op) {
  searchOp_ = op;
  changed();
}

// An out-of-range index is ignored and raises no change notice.
void TkfCustomCharRangeFilter::SetSearchOpIndex(int index) {
  if (index >= fcrsoAnyValue && index <= fcrsoNotBlank) SetSearchOp(TkfCharRangeSearchOp(index));
}

void TkfCustomCharRangeFilter::SetValue1(const QString &value) {
  value1_ = value;
  changed();
}

void TkfCustomCharRangeFilter::SetValue2(const QString &value) {
  value2_ = value;
  changed();
}

void TkfCustomCharRangeFilter::SetCaseSensitive(bool on) {
  caseSensitive_ = on;
  changed();
}

bool TkfCustomCharRangeFilter::Value1Enabled() const {
  // Relies on the operators from fcrsoEqual to fcrsoNotBetween being the ones that read a first
  // value; between and not between also read the second.
  return !IsFieldNameEmpty() && searchOp_ >= fcrsoEqual && searchOp_ <= fcrsoNotBetween;
}

bool TkfCustomCharRangeFilter::Value2Enabled() const {
  return !IsFieldNameEmpty() && (searchOp_ == fcrsoBetween || searchOp_ == fcrsoNotBetween);
}

bool TkfCustomCharRangeFilter::IsActive() const { return !IsFieldNameEmpty() && searchOp_ != fcrsoAnyValue; }

void TkfCustomCharRangeFilter::Reset() {
  clearField();
  searchOp_ = fcrsoAnyValue;
  value1_.clear();
  value2_.clear();
  changed();
}

QString TkfCustomCharRangeFilter::GetFieldExpr(int form) const {
  // Form 1 folds the field with upper() unless case-sensitive. Other forms wrap the base form 0 in
  // IFNULL(...,'') so a null reads as empty text, then in UCASE unless case-sensitive; an empty
  // base expression is returned bare.
  if (form == 1) return caseSensitive_ ? FieldName() : "upper(" + FieldName() + ")";
  QString x = TkfFilter::GetFieldExpr(0);
  if (x.isEmpty()) return x;
  x = "IFNULL(" + x + ",'')";
  return caseSensitive_ ? x : "UCASE(" + x + ")";
}

QString TkfCustomCharRangeFilter::Expression() const {
  const QString f = GetFieldExpr(1);
  // Single quotes are tried first, and a value ending in * is compared as written rather than as a
  // prefix: AB* becomes 'AB*'+"".
  const QString x = ExprConstant(value1_, QLatin1Char('\'')), y = ExprConstant(value2_, QLatin1Char('\''));
  switch (searchOp_) {
  case fcrsoAnyValue: return {};
  case fcrsoEqual: return "(" + f + "=" + x + ")";
  case fcrsoNotEqual: return "(" + f + "<>" + x + ")";
  case fcrsoLessThan: return "(" + f + "<" + x + ")";
  case fcrsoGreaterThan: return "(" + f + ">" + x + ")";
  // Both ends are included: the values A and M give ((f>='A')AND(f<='M')).
  case fcrsoBetween: return "((" + f + ">=" + x + ")AND(" + f + "<=" + y + "))";
  case fcrsoNotBetween: return "(NOT((" + f + ">=" + x + ")AND(" + f + "<=" + y + ")))";
  // Blank and not blank compare the field with Null.
  case fcrsoBlank: return "(" + f + "= Null)";
  case fcrsoNotBlank: return "(NOT (" + f + "= Null))";
  }
  return {};
}

// brief is not used. The values appear unquoted, and fcrsoAnyValue leaves only the field's name
// followed by a space.
QString TkfCustomCharRangeFilter::Description(bool) const {
  QString text;
  switch (searchOp_) {
  case fcrsoAnyValue: break;
  case fcrsoEqual: text = "equal " + value1_; break;
  case fcrsoNotEqual: text = "does not equal " + value1_; break;
  case fcrsoLessThan: text = "is less than " + value1_; break;
  case fcrsoGreaterThan: text = "is greater than " + value1_; break;
  case fcrsoBetween: text = "is between " + value1_ + " and " + value2_; break;
  case fcrsoNotBetween: text = "is not between " + value1_ + " and " + value2_; break;
  case fcrsoBlank: text = "is empty"; break;
  case fcrsoNotBlank: text = "is not empty"; break;
  }
  return GetFieldUserName() + " " + text;
}

// --- numeric ---

QStringList TkfCustomNumericFilter::SearchOpNames() const {
  return {"is any value", "is equal to...", "is not equal to...", "is less than...", "is less or equal to...",
          "is greater than...", "is greater or equal to...", "is between...", "is not between...", "is empty",
          "is not empty"};
}

void TkfCustomNumericFilter::SetSearchOp(TkfNumSearchOp op) {
  searchOp_ = op;
  changed();
}

void TkfCustomNumericFilter::SetSearchOpIndex(int index) {
  // The same range check as the text filter, here up to fnsoNotBlank.
  if (index >= fnsoAnyValue && index <= fnsoNotBlank) SetSearchOp(TkfNumSearchOp(index));
}

void TkfCustomNumericFilter::SetValue1(double value) {
  value1_ = value;
  changed();
}

void TkfCustomNumericFilter::SetValue2(double value) {
  value2_ = value;
  changed();
}

bool TkfCustomNumericFilter::Value1Enabled() const {
  // The operators from fnsoEqual to fnsoNotBetween are the ones that read the first value.
  return !IsFieldNameEmpty() && searchOp_ >= fnsoEqual && searchOp_ <= fnsoNotBetween;
}

bool TkfCustomNumericFilter::IsActive() const { return !IsFieldNameEmpty() && searchOp_ != fnsoAnyValue; }

void TkfCustomNumericFilter::Reset() {
  clearField();
  searchOp_ = fnsoAnyValue;
  // Both values return to 0.
  value1_ = value2_ = 0;
  changed();
}

QString TkfCustomNumericFilter::GetFieldExpr(int form) const {
  // Form 1 is the bare field. Other forms wrap the base form 0 in IFNULL(...,0) so a null reads as
  // zero; an empty base expression stays empty.
  if (form == 1) return FieldName();
  const QString x = TkfFilter::GetFieldExpr(0);
  return x.isEmpty() ? x : "IFNULL(" + x + ",0)";
}

QString TkfCustomNumericFilter::Expression() const {
  const QString f = GetFieldExpr(1);
  // Written with "." whatever the workstation's separator, so the expression reads the same
  // number everywhere.
  const QString x = ExprNumber(value1_), y = ExprNumber(value2_);
  switch (searchOp_) {
  case fnsoAnyValue: return {};
  case fnsoEqual: return "(" + f + "=" + x + ")";
  case fnsoNotEqual: return "(" + f + "<>" + x + ")";
  case fnsoLessThan: return "(" + f + "<" + x + ")";
  case fnsoLessThanOrEqualTo: return "(" + f + "<=" + x + ")";
  case fnsoGreaterThan: return "(" + f + ">" + x + ")";
  case fnsoGreaterThanOrEqualTo: return "(" + f + ">=" + x + ")";
  // Both ends are included: the values 1 and 5 give ((f>=1)AND(f<=5)).
  case fnsoBetween: return "((" + f + ">=" + x + ")AND(" + f + "<=" + y + "))";
  case fnsoNotBetween: return "(NOT((" + f + ">=" + x + ")AND(" + f + "<=" + y + ")))";
  case fnsoBlank: return "(" + f + "= Null)";
  case fnsoNotBlank: return "(NOT (" + f + "= Null))";
  }
  return {};
}

// Unlike Expression, this text uses the workstation's locale, without group separators and with up
// to 15 significant digits, so 1234.5 may read as 1234,5.
QString TkfCustomNumericFilter::Description(bool) const {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  const QString x = locale.toString(value1_, 'g', 15), y = locale.toString(value2_, 'g', 15);
  QString text;
  switch (searchOp_) {
  case fnsoAnyValue: break;
  case fnsoEqual: text = "equal " + x; break;
  case fnsoNotEqual: text = "does not equal " + x; break;
  case fnsoLessThan: text = "is less than " + x; break;
  case fnsoLessThanOrEqualTo: text = "is less or equal to " + x; break;
  case fnsoGreaterThan: text = "is greater than " + x; break;
  case fnsoGreaterThanOrEqualTo: text = "is greater or equal to " + x; break;
  case fnsoBetween: text = "is between " + x + " and " + y; break;
  case fnsoNotBetween: text = "is not between " + x + " and " + y; break;
  case fnsoBlank: text = "is empty"; break;
  case fnsoNotBlank: text = "is not empty"; break;
  }
  return GetFieldUserName() + " " + text;
}

} // namespace quenda::reports
