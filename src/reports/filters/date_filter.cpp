/*
 * Works out the start and end dates a date field is tested against, and writes them both as an
 * expression and as a sentence. The range comes from a fixed or picked date, or from a choice
 * relative to today(), where nCount_ is the number of days, months or years, or the year itself.
 * The setters for the choice and the count call clampCount, then recompute, then changed(), so the
 * stored dates follow the corrected count. Expression bounds the field with STOD literals of
 * start_ and end_. The search operator picks both bounds, their negation, or one bound only.
 */
#include "reports/filters/date_filter.h"
#include "base/date_format.h"
#include "base/day_numbers.h"
#include <QLocale>
#include <cmath>

namespace quenda::reports {

namespace {

// Finds the last day of the month from the first day's daysInMonth: February 2024 gives
// 2024-02-29.
QDate monthEnd(int year, int month) {
  const QDate first(year, month, 1);
  return QDate(year, month, first.daysInMonth());
}
// Quarter 3 starts in month 3*3-2 = 7, so on 1 July.
QDate quarterStart(int year, int quarter) { return QDate(year, 3 * quarter - 2, 1); }
// Quarter 3 ends on the last day of month 9, which is 30 September.
QDate quarterEnd(int year, int quarter) { return monthEnd(year, 3 * quarter); }
// August (8) gives (8-1)/3+1 = 3.
int quarterOf(const QDate &d) { return (d.month() - 1) / 3 + 1; }
QString yyyymmdd(const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// Both tests rely on the month-of-year operators and the quarter-of-year operators each being
// consecutive in TkfDateOp.
bool isMonthN(TkfDateOp op) { return op >= fdoJanN && op <= fdoDecN; }
bool isQuarterN(TkfDateOp op) { return op >= fdoFirstQtrN && op <= fdoFourthQtrN; }

} // namespace

// end_ is declared after start_, so it copies the date just stored there; this uses the system
// date, not today().
TkfDateFilter::TkfDateFilter() : start_(QDate::currentDate()), end_(start_) {}

// The captions follow the order of TkfDateOp, so a caption's index is its operator; fdoPickDate
// has no caption.
QStringList TkfDateFilter::DateOpNames() {
  return {"All Dates", "Fixed range...", "This month", "This quarter", "This year", "First quarter",
          "Second quarter", "Third quarter", "Fourth quarter", "Last month", "Last quarter", "Last year",
          "Past ... days", "Past ... months", "Past ... years", "Calendar year ...", "First quarter ...",
          "Second quarter ...", "Third quarter ...", "Fourth quarter ...", "January ...", "February ...",
          "March ...", "April ...", "May ...", "June ...", "July ...", "August ...", "September ...",
          "October ...", "November ...", "December ...", "Next ... days", "Next ... months", "Next ... year"};
}

// Gives the caption of the count edit; CountEnabled treats "(n/a)" as meaning the operator takes
// no count.
QString TkfDateFilter::CountLabel(TkfDateOp op) {
  switch (op) {
  case fdoPastNDays: case fdoNextNDays: return QStringLiteral("Days");
  case fdoPastNMonths: case fdoNextNMonths: return QStringLiteral("Months");
  case fdoPastNYears: case fdoNextNYears: return QStringLiteral("Years");
  default:
    // From the calendar year operator through December, the count is a year.
    if (op >= fdoCalYrN && op <= fdoDecN) return QStringLiteral("Year");
    return QStringLiteral("(n/a)");
  }
}

QStringList TkfDateFilter::SearchOpNames() const {
  return {"is within", "is not within", "is within or earlier", "is within or later"};
}

void TkfDateFilter::SetSearchOp(TkfDateSrchOp op) {
  searchOp_ = op;
  changed();
}

// An index outside the operators is ignored and raises no change.
void TkfDateFilter::SetSearchOpIndex(int index) {
  if (index >= fdsoBetween && index <= fdsoBetweenOrLater) SetSearchOp(TkfDateSrchOp(index));
}

// The count is clamped before recompute, so the range is derived from the corrected value.
void TkfDateFilter::SetDateOp(TkfDateOp op) {
  dateOp_ = op;
  clampCount();
  recompute();
  changed();
}

void TkfDateFilter::SetNCount(int count) {
  nCount_ = count;
  clampCount();
  recompute();
  changed();
}

void TkfDateFilter::SetStartDate(const QDate &date) {
  // Under a relative range the date is dropped, and recompute sets both ends from today().
  if (dateOp_ == fdoFixedRange || dateOp_ == fdoPickDate) start_ = date;
  recompute();
  changed();
}

void TkfDateFilter::SetEndDate(const QDate &date) {
  if (dateOp_ == fdoFixedRange || dateOp_ == fdoPickDate) end_ = date;
  recompute();
  changed();
}

// The index is stored as given; an index below zero or past the list changes nothing else. An
// entry's second tab-separated field is read as a day number, and that date becomes both ends of a
// single-day range.
void TkfDateFilter::PickListEntry(int index) {
  listIdx_ = index;
  if (index > 0 && index < DateList.size()) {
    const QDate date = DayNumberToDate(DateList[index].section(QLatin1Char('\t'), 1).toDouble());
    dateOp_ = fdoPickDate;
    searchOp_ = fdsoBetween;
    start_ = end_ = date;
  } else if (index == 0) {
    dateOp_ = fdoAll;
  }
  changed();
}

// A count over its limit falls back to a default: 1001 days becomes 90, 101 months becomes 6, and
// 51 years becomes 1. A year outside 1900..2030 becomes the current year.
void TkfDateFilter::clampCount() {
  switch (dateOp_) {
  case fdoPastNDays: case fdoNextNDays:
    if (nCount_ >= 1001) nCount_ = 90;
    break;
  case fdoPastNMonths: case fdoNextNMonths:
    if (nCount_ >= 101) nCount_ = 6;
    break;
  case fdoPastNYears: case fdoNextNYears:
    if (nCount_ >= 51) nCount_ = 1;
    break;
  default:
    if (dateOp_ >= fdoCalYrN && dateOp_ <= fdoDecN && (nCount_ > 2030 || nCount_ < 1900)) nCount_ = today().year();
  }
}

// Each relative range is derived from today() and nCount_; the fixed, picked and all-dates choices
// keep the stored dates.
void TkfDateFilter::recompute() {
  const QDate t = today();
  const int y = t.year(), q = quarterOf(t);
  const int n = nCount_;
  switch (dateOp_) {
  case fdoAll: case fdoFixedRange: case fdoPickDate: return;
  case fdoThisMonth: start_ = QDate(y, t.month(), 1); end_ = monthEnd(y, t.month()); return;
  case fdoLastMonth: {
    // Stepping back from the first of the month crosses into the previous year: on 2024-01-15 this
    // gives 2023-12-01 to 2023-12-31.
    const QDate first = QDate(y, t.month(), 1).addMonths(-1);
    start_ = first;
    end_ = monthEnd(first.year(), first.month());
    return;
  }
  case fdoThisQtr: start_ = quarterStart(y, q); end_ = quarterEnd(y, q); return;
  case fdoThisYr: start_ = QDate(y, 1, 1); end_ = QDate(y, 12, 31); return;
  case fdoFirstQtr: case fdoSecondQtr: case fdoThirdQtr: case fdoFourthQtr: {
    // The offset from fdoFirstQtr is the quarter number, so fdoThirdQtr gives 3.
    const int quarter = dateOp_ - fdoFirstQtr + 1;
    start_ = quarterStart(y, quarter);
    end_ = quarterEnd(y, quarter);
    return;
  }
  case fdoLastQtr: {
    // In the first quarter, the last quarter is the previous year's fourth.
    const int year = q == 1 ? y - 1 : y, quarter = q == 1 ? 4 : q - 1;
    start_ = quarterStart(year, quarter);
    end_ = quarterEnd(year, quarter);
    return;
  }
  case fdoLastYr: start_ = QDate(y - 1, 1, 1); end_ = QDate(y - 1, 12, 31); return;
  // The n days end with today: n = 90 on 2024-05-31 starts on 2024-03-03.
  case fdoPastNDays: start_ = t.addDays(-(n - 1)); end_ = t; return;
  // The current month counts as one: n = 6 on 2024-08-15 starts on 2024-03-01.
  case fdoPastNMonths: start_ = QDate(y, t.month(), 1).addMonths(-(n - 1)); end_ = t; return;
  // n = 1 covers this year from 1 January up to today.
  case fdoPastNYears: start_ = QDate(y - n + 1, 1, 1); end_ = t; return;
  // Here the count is the year itself.
  case fdoCalYrN: start_ = QDate(n, 1, 1); end_ = QDate(n, 12, 31); return;
  case fdoNextNDays: start_ = t; end_ = t.addDays(n - 1); return;
  case fdoNextNMonths: {
    // The range runs to the end of the month n-1 months ahead, so n = 1 ends at the end of this
    // month.
    const QDate month = QDate(y, t.month(), 1).addMonths(n - 1);
    start_ = t;
    end_ = monthEnd(month.year(), month.month());
    return;
  }
  // n = 2 in 2024 ends on 2025-12-31.
  case fdoNextNYears: start_ = t; end_ = QDate(y + n - 1, 12, 31); return;
  default:
    // The enum offset gives the quarter or month, and the count gives its year.
    if (isQuarterN(dateOp_)) {
      const int quarter = dateOp_ - fdoFirstQtrN + 1;
      start_ = quarterStart(n, quarter);
      end_ = quarterEnd(n, quarter);
    } else if (isMonthN(dateOp_)) {
      const int month = dateOp_ - fdoJanN + 1;
      start_ = QDate(n, month, 1);
      end_ = monthEnd(n, month);
    }
  }
}

bool TkfDateFilter::IsActive() const { return !IsFieldNameEmpty() && dateOp_ != fdoAll; }

// The members are set without a notice; each of the two date setters that follow raises changed().
void TkfDateFilter::Reset() {
  clearField();
  listIdx_ = 0;
  searchOp_ = fdsoBetween;
  dateOp_ = fdoAll;
  nCount_ = 0;
  SetStartDate(today());
  SetEndDate(today());
}

// With start 2024-03-01 and end 2024-03-31 under fdsoBetween, this gives
// ((f>=STOD("20240301"))AND(f<=STOD("20240331"))), where f is the form 1 field expression. "Or
// earlier" keeps only the upper bound, and "or later" keeps only the lower bound.
QString TkfDateFilter::Expression() const {
  const QString f = GetFieldExpr(1);
  const QString from = QStringLiteral("(%1>=STOD(\"%2\"))").arg(f, yyyymmdd(start_));
  const QString to = QStringLiteral("(%1<=STOD(\"%2\"))").arg(f, yyyymmdd(end_));
  switch (searchOp_) {
  case fdsoBetween: return QStringLiteral("(%1AND%2)").arg(from, to);
  case fdsoNotBetween: return QStringLiteral("(NOT(%1AND%2))").arg(from, to);
  case fdsoBetweenOrEarlier: return to;
  case fdsoBetweenOrLater: return from;
  }
  return {};
}

// brief is not used. The year shown comes from start_, and the past and next ranges name the count
// rather than the dates: fdoThisQtr starting 2024-07-01 reads "<field> is within Q3 2024."
QString TkfDateFilter::Description(bool) const {
  const QString op = searchOp_ == fdsoNotBetween ? QStringLiteral("is not ") : QStringLiteral("is ");
  QString range;
  const QString year = QString::number(start_.year());
  auto count = [this](const char *unit) { return QString::number(nCount_) + QLatin1String(unit); };
  switch (dateOp_) {
  case fdoFixedRange: range = "between " + FormatShortDate(start_) + " and " + FormatShortDate(end_); break;
  case fdoThisMonth: case fdoLastMonth:
    range = "within " + QLocale().monthName(start_.month(), QLocale::LongFormat) + ", " + year;
    break;
  case fdoThisYr: case fdoLastYr: case fdoCalYrN: range = "within calendar year " + year; break;
  case fdoThisQtr: case fdoFirstQtr: case fdoSecondQtr: case fdoThirdQtr: case fdoFourthQtr: case fdoLastQtr:
    range = "within Q" + QString::number(quarterOf(start_)) + " " + year;
    break;
  case fdoPastNDays: range = "within the past " + count(" day(s)"); break;
  case fdoPastNMonths: range = "within the past " + count(" month(s)"); break;
  case fdoPastNYears: range = "within the past " + count(" year(s)"); break;
  case fdoNextNDays: range = "within the next " + count(" day(s)"); break;
  case fdoNextNMonths: range = "within the next " + count(" month(s)"); break;
  case fdoNextNYears: range = "within the next " + count(" year(s)"); break;
  case fdoPickDate: range = FormatShortDate(start_); break;
  default:
    if (isQuarterN(dateOp_)) range = "within Q" + QString::number(quarterOf(start_)) + " " + year;
    else if (isMonthN(dateOp_))
      range = "within " + QLocale().monthName(start_.month(), QLocale::LongFormat) + ", " + year;
  }
  // The ending carries the one-sided operators; "is" was chosen for every operator except
  // fdsoNotBetween.
  const QString ending = searchOp_ == fdsoBetweenOrEarlier ? QStringLiteral(" or earlier.")
                         : searchOp_ == fdsoBetweenOrLater ? QStringLiteral(" or later.")
                                                           : QStringLiteral(".");
  return GetFieldUserName() + " " + op + range + ending;
}

} // namespace quenda::reports
