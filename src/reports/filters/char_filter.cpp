/*
 * Turns a text search chosen in a filter into an expression string and a readable description.
 * TkfCharFilter keeps the user's text in searchString_, normalised by trimming, the chosen letter
 * case and the operator. From it, it derives searchKey_ and searchItems_, uppercased unless the
 * search is case sensitive, to match the uppercased field. TkfItemFilter and TkfMappedKeyFilter
 * start with a contains-any-of search; TkfMappedKeyFilter fills the text from entries of a display
 * text and a key. TkfPlanStatusFilter narrows the field to a substring of a status string, chosen
 * by a term and by the current outage IPX.
 */
#include "reports/filters/char_filter.h"
#include "reports/filters/filter_text.h"

namespace quenda::reports {

// --- character filter ---

QStringList TkfCharFilter::SearchOpNames() const {
  // SetSearchOpIndex casts a position in this list straight to an operator value.
  return {"is exactly like...", "is not exactly like...", "begins with...", "does not begin with...",
          "contains...", "does not contain...", "contains any of...", "contains none of...", "is empty",
          "is not empty"};
}

void TkfCharFilter::SetSearchOpIndex(int index) {
  // Indexes outside fcsoExactlyLike to fcsoNotBlank are ignored.
  if (index >= fcsoExactlyLike && index <= fcsoNotBlank) SetSearchOp(TkfCharSearchOp(index));
}

QString TkfCharFilter::normalised(const QString &text) const {
  QString s = text.trimmed();
  if (charCase_ == TkfCharCase::Upper) s = s.toUpper();
  else if (charCase_ == TkfCharCase::Lower) s = s.toLower();
  // List operators rewrite the text through SplitItems and JoinItems, so the stored text is the
  // list as JoinItems writes it.
  if (searchOp_ == fcsoContainsAnyOf || searchOp_ == fcsoContainsNoneOf) s = JoinItems(SplitItems(s));
  // Empty and not-empty take no text, so any text is dropped.
  if (searchOp_ == fcsoBlank || searchOp_ == fcsoNotBlank) s.clear();
  return s;
}

void TkfCharFilter::SetSearchOp(TkfCharSearchOp op) {
  searchOp_ = op;
  // The stored text is normalised again for the new operator; for example, switching to is empty
  // clears it.
  searchString_ = normalised(searchString_);
  changed();
}

void TkfCharFilter::SetSearchString(const QString &text) {
  searchString_ = normalised(text);
  // Without case sensitivity the key is uppercased, to match the upper() or UCASE() wrapped around
  // the field.
  searchKey_ = caseSensitive_ ? searchString_ : searchString_.toUpper();
  // The items feed the contains-any-of and contains-none-of expressions.
  searchItems_ = SplitItems(searchKey_);
  changed();
}

void TkfCharFilter::SetCharCase(TkfCharCase charCase) {
  charCase_ = charCase;
  searchString_ = normalised(searchString_);
  changed();
}

void TkfCharFilter::SetCaseSensitive(bool on) {
  caseSensitive_ = on;
  changed();
}

bool TkfCharFilter::IsActive() const {
  if (IsFieldNameEmpty()) return false;
  // Empty and not-empty are active whenever a field is set; the other operators also need text
  // that is not blank.
  return searchOp_ == fcsoBlank || searchOp_ == fcsoNotBlank || !searchString_.trimmed().isEmpty();
}

bool TkfCharFilter::SearchTextEnabled() const {
  return !IsFieldNameEmpty() && searchOp_ != fcsoBlank && searchOp_ != fcsoNotBlank;
}

void TkfCharFilter::Reset() {
  clearField();
  searchOp_ = fcsoBeginsWith;
  // Setting an empty string also clears the key and the items, and raises changed.
  SetSearchString({});
}

QString TkfCharFilter::GetFieldExpr(int form) const {
  // Form 1 is the plain field name, uppercased through upper() unless the search is case
  // sensitive; other forms start from the base class's expression.
  if (form == 1) return caseSensitive_ ? FieldName() : "upper(" + FieldName() + ")";
  QString x = TkfFilter::GetFieldExpr(0);
  if (x.isEmpty()) return x;
  // IFNULL makes a null field compare as an empty string.
  x = "IFNULL(" + x + ",'')";
  return caseSensitive_ ? x : "UCASE(" + x + ")";
}

QString TkfCharFilter::expressionOn(const QString &f) const {
  const QString key = ExprConstant(searchKey_);
  auto anyOf = [&] {
    QString terms;
    for (const QString &item : searchItems_) {
      // Terms are joined with OR, each in its own parentheses: items A and B give
      // ((AT(A,f)>0)OR(AT(B,f)>0)), with each item written as a double-quoted constant.
      if (!terms.isEmpty()) terms += QLatin1String("OR");
      terms += "(AT(" + ExprConstant(item, QLatin1Char('"'), true) + "," + f + ")>0)";
    }
    return "(" + terms + ")";
  };
  // A begins-with needs one constant ending in "*"; a key with both kinds of quote cannot be
  // one, so it is asked as "found at position 1" instead.
  auto beginsWith = [&] {
    if (!searchKey_.contains(QLatin1Char('"')) || !searchKey_.contains(QLatin1Char('\'')))
      return "(" + f + "=" + ExprConstant(searchKey_ + QLatin1Char('*'), QLatin1Char('"'), true) + ")";
    return "(AT(" + ExprConstant(searchKey_, QLatin1Char('"'), true) + "," + f + ")=1)";
  };
  switch (searchOp_) {
  case fcsoExactlyLike: return "(" + f + "=" + key + ")";
  case fcsoNotExactlyLike: return "(NOT(" + f + "=" + key + "))";
  case fcsoBeginsWith: return beginsWith();
  case fcsoNotBeginsWith: return "(NOT" + beginsWith() + ")";
  case fcsoContains: return "(AT(" + ExprConstant(searchKey_, QLatin1Char('"'), true) + "," + f + ")>0)";
  case fcsoNotContains: return "(NOT(AT(" + ExprConstant(searchKey_, QLatin1Char('"'), true) + "," + f + ")>0))";
  case fcsoContainsAnyOf: return anyOf();
  case fcsoContainsNoneOf: return "(NOT" + anyOf() + ")";
  // The blank tests use the field name itself rather than f, and RTRIM makes a value of only
  // trailing spaces count as empty.
  case fcsoBlank: return "(LEN(RTRIM(" + FieldName() + "))=0)";
  case fcsoNotBlank: return "(NOT(LEN(RTRIM(" + FieldName() + "))=0))";
  }
  return {};
}

QString TkfCharFilter::Expression() const { return expressionOn(GetFieldExpr(1)); }

QString TkfCharFilter::Description(bool) const {
  // The description quotes the normalised text the user gave, not the uppercased key; list
  // operators show it in brackets instead.
  const QString q = QLatin1Char('"') + searchString_ + QLatin1Char('"');
  QString text;
  switch (searchOp_) {
  case fcsoExactlyLike: text = "is exactly like " + q; break;
  case fcsoNotExactlyLike: text = "is not exactly like " + q; break;
  case fcsoBeginsWith: text = "begins with " + q; break;
  case fcsoNotBeginsWith: text = "does not begin with " + q; break;
  case fcsoContains: text = "contains " + q; break;
  case fcsoNotContains: text = "does not contain " + q; break;
  case fcsoContainsAnyOf: text = "contains any of [" + searchString_ + "]"; break;
  case fcsoContainsNoneOf: text = "contains none of [" + searchString_ + "]"; break;
  case fcsoBlank: text = "is empty"; break;
  case fcsoNotBlank: text = "is not empty"; break;
  }
  return GetFieldUserName() + " " + text;
}

// --- item filter ---

TkfItemFilter::TkfItemFilter() {
  // Starts as contains-any-of with the text uppercased.
  searchOp_ = fcsoContainsAnyOf;
  charCase_ = TkfCharCase::Upper;
}

void TkfItemFilter::Reset() {
  TkfCharFilter::Reset();
  // TkfCharFilter::Reset sets begins-with, so the item operator is restored afterwards.
  SetSearchOp(fcsoContainsAnyOf);
}

// --- mapped key filter ---

TkfMappedKeyFilter::TkfMappedKeyFilter() { searchOp_ = fcsoContainsAnyOf; }

void TkfMappedKeyFilter::ChooseKey(int index) {
  // Out-of-range indexes are ignored.
  if (index < 0 || index >= KeyList.size()) return;
  // An entry is a display text, a tab and a key; section 1 onward takes everything after the first
  // tab as the key.
  displayText_ = KeyList[index].section(QLatin1Char('\t'), 0, 0);
  SetSearchString(KeyList[index].section(QLatin1Char('\t'), 1));
}

int TkfMappedKeyFilter::SelectCurrentKey() {
  for (int i = 0; i < KeyList.size(); ++i) {
    // Matches against the normalised search text; on no match -1 is returned and the display text
    // is left unchanged.
    if (KeyList[i].section(QLatin1Char('\t'), 1) == SearchString()) {
      displayText_ = KeyList[i].section(QLatin1Char('\t'), 0, 0);
      return i;
    }
  }
  return -1;
}

QString TkfMappedKeyFilter::Description(bool brief) const {
  return brief ? displayText_ : GetFieldUserName() + " is " + displayText_;
}

// --- plan status filter ---

namespace {
// Outages 1 to 72 form 6 intervals of 12, each of 3 periods of 4; position 73 of the status is
// what the terms read for preservice.
constexpr int kOutages = 72;
// With IPX 18, intervalOf gives 2 and periodOf gives (17 % 12) / 4 + 1 = 2.
int intervalOf(int ipx) { return (ipx - 1) / 12 + 1; }
int periodOf(int ipx) { return ((ipx - 1) % 12) / 4 + 1; }
} // namespace

QStringList TkfPlanStatusFilter::PlanStatusTermNames() {
  return {"Select All", "Long Term Plan contains", "Current Interval contains", "Current Period contains",
          "Current Outage contains", "Interval 1 contains", "Interval 2 contains", "Interval 3 contains",
          "Interval 4 contains", "Interval 5 contains", "Interval 6 contains", "Preservice contains"};
}

QStringList TkfPlanStatusFilter::SearchOpNames() const {
  return {"is...", "is not...", "contains any of...", "contains none of..."};
}

int TkfPlanStatusFilter::GetSearchOpIndex() const {
  switch (searchOp_) {
  case fcsoExactlyLike: return 0;
  case fcsoNotExactlyLike: return 1;
  case fcsoContainsNoneOf: return 3;
  // Any other operator is shown as contains any of.
  default: return 2;
  }
}

void TkfPlanStatusFilter::SetSearchOpIndex(int index) {
  static const TkfCharSearchOp ops[] = {fcsoExactlyLike, fcsoNotExactlyLike, fcsoContainsAnyOf, fcsoContainsNoneOf};
  // Positions outside the four listed operators are ignored.
  if (index >= 0 && index < 4) SetSearchOp(ops[index]);
}

void TkfPlanStatusFilter::SetPlanStatusTerm(TkfPlanStatusTerm term) {
  term_ = term;
  changed();
}

bool TkfPlanStatusFilter::IsActive() const {
  // Needs a field, a term other than all status, and search text; the empty and not-empty
  // operators do not make it active on their own.
  return !IsFieldNameEmpty() && term_ != fpstAllStatus && !SearchString().trimmed().isEmpty();
}

void TkfPlanStatusFilter::Reset() {
  TkfItemFilter::Reset();
  term_ = fpstAllStatus;
  changed();
}

QString TkfPlanStatusFilter::GetFieldExpr(int form) const {
  const QString f = TkfCharFilter::GetFieldExpr(form);
  // Only form 1 is narrowed; all status and long term read the whole field.
  if (form != 1 || term_ == fpstAllStatus || term_ == fpstLongTerm) return f;
  int start = 73, length = 1;
  const bool current = term_ == fpstCurrentInterval || term_ == fpstCurrentPeriod || term_ == fpstCurrentOutage;
  if (term_ >= fpstInterval1 && term_ <= fpstInterval6) {
    // Interval k is the 12 characters from 12(k - 1) + 1, with the six interval terms taken as
    // consecutive enumerators.
    start = 12 * (term_ - fpstInterval1) + 1;
    length = 12;
  } else if (current && IPX >= 1 && IPX <= kOutages) {
    if (term_ == fpstCurrentInterval) {
      start = 12 * intervalOf(IPX) - 11;
      length = 12;
    } else if (term_ == fpstCurrentPeriod) {
      start = 12 * intervalOf(IPX) + 4 * periodOf(IPX) - 15;
      length = 4;
    } else {
      start = IPX;
    }
  }
  // With no current outage (IPX 0) the current terms read the preservice character, like an
  // IPX past the plan: the filter names "Preservice" then, so text and rows agree.
  return QStringLiteral("SUBSTR(%1,%2,%3)").arg(f).arg(start).arg(length);
}

QString TkfPlanStatusFilter::GetFieldUserName() const {
  const bool inPlan = IPX >= 1 && IPX <= kOutages;
  switch (term_) {
  case fpstLongTerm: return QStringLiteral("Long Term Plan");
  case fpstCurrentInterval: case fpstCurrentPeriod:
    // The current period is named by its interval, the same as the current interval.
    return inPlan ? QStringLiteral("Interval %1").arg(intervalOf(IPX)) : QStringLiteral("Preservice");
  case fpstCurrentOutage: return inPlan ? QStringLiteral("Current Outage Status") : QStringLiteral("Preservice");
  case fpstAllStatus: case fpstPSI: return QStringLiteral("Preservice");
  default: return QStringLiteral("Interval %1").arg(term_ - fpstInterval1 + 1);
  }
}

QString TkfPlanStatusFilter::Expression() const { return expressionOn(GetFieldExpr(1)); }

QString TkfPlanStatusFilter::Description(bool) const {
  // The description names the term and lists the text, whatever the operator.
  return GetFieldUserName() + " contains [" + SearchString() + "]";
}

} // namespace quenda::reports
