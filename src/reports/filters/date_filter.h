#pragma once
#include "reports/filters/report_filter.h"
#include <QDate>

namespace quenda::reports {

enum TkfDateSrchOp { fdsoBetween, fdsoNotBetween, fdsoBetweenOrEarlier, fdsoBetweenOrLater };

enum TkfDateOp {
  fdoAll, fdoFixedRange, fdoThisMonth, fdoThisQtr, fdoThisYr, fdoFirstQtr, fdoSecondQtr, fdoThirdQtr,
  fdoFourthQtr, fdoLastMonth, fdoLastQtr, fdoLastYr, fdoPastNDays, fdoPastNMonths, fdoPastNYears, fdoCalYrN,
  fdoFirstQtrN, fdoSecondQtrN, fdoThirdQtrN, fdoFourthQtrN, fdoJanN, fdoFebN, fdoMarN, fdoAprN, fdoMayN,
  fdoJunN, fdoJulN, fdoAugN, fdoSeptN, fdoOctN, fdoNovN, fdoDecN, fdoNextNDays, fdoNextNMonths, fdoNextNYears,
  fdoPickDate
};

// A date field within a range: fixed dates, a picked date, or a range relative to today.
class TkfDateFilter : public TkfFilter {
public:
  TkfDateFilter();

  TkfDateSrchOp SearchOp() const { return searchOp_; }
  void SetSearchOp(TkfDateSrchOp op);
  TkfDateOp DateOp() const { return dateOp_; }
  void SetDateOp(TkfDateOp op);
  int NCount() const { return nCount_; }
  void SetNCount(int count);
  QDate StartDate() const { return start_; }
  QDate EndDate() const { return end_; }
  // Kept only under a fixed range or a picked date; the range is recomputed either way.
  void SetStartDate(const QDate &date);
  void SetEndDate(const QDate &date);

  // Entries "display<TAB>day number" of the date pick list; entry 0 includes all dates.
  QStringList DateList;
  int ListIdx() const { return listIdx_; }
  // Chooses a pick-list entry: a date, or (index 0) all dates.
  void PickListEntry(int index);

  // Today, for the relative ranges (tests set a fixed day).
  std::function<QDate()> today = [] { return QDate::currentDate(); };

  static QStringList DateOpNames();     // range captions, fdoAll..fdoNextNYears
  static QString CountLabel(TkfDateOp op);
  bool CountEnabled() const { return CountLabel(dateOp_) != QLatin1String("(n/a)"); }

  bool IsActive() const override;
  void Reset() override;
  QStringList SearchOpNames() const override;
  int GetSearchOpIndex() const override { return searchOp_; }
  void SetSearchOpIndex(int index) override;
  QString Expression() const override;
  QString Description(bool brief) const override;

private:
  void clampCount();
  void recompute();

  TkfDateSrchOp searchOp_ = fdsoBetween;
  TkfDateOp dateOp_ = fdoAll;
  int nCount_ = 0;
  QDate start_, end_;
  int listIdx_ = 0;
};

} // namespace quenda::reports
