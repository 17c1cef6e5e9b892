/*
 * Declares two concrete filters built on TkfFilter. One compares a character field with one or two
 * texts, optionally case-sensitive. The other compares a numeric field with one or two numbers.
 * Each filter keeps an operator from its own enum plus up to two values, and reports that operator
 * to the base class as a plain index. So the enum order, the captions from SearchOpNames and any
 * stored operator index must all line up.
 */
#pragma once
#include "reports/filters/report_filter.h"

namespace quenda::reports {

// GetSearchOpIndex returns an enumerator's position, so fcrsoBetween is index 5. Inserting or
// reordering enumerators shifts every index after the change.
enum TkfCharRangeSearchOp {
  fcrsoAnyValue, fcrsoEqual, fcrsoNotEqual, fcrsoLessThan, fcrsoGreaterThan, fcrsoBetween, fcrsoNotBetween,
  fcrsoBlank, fcrsoNotBlank
};

// A character field compared with one or two values (equal, less, greater, between).
class TkfCustomCharRangeFilter : public TkfFilter {
public:
  TkfCharRangeSearchOp SearchOp() const { return searchOp_; }
  void SetSearchOp(TkfCharRangeSearchOp op);
  QString Value1() const { return value1_; }
  QString Value2() const { return value2_; }
  void SetValue1(const QString &value);
  void SetValue2(const QString &value);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool on);

  bool Value1Enabled() const;
  bool Value2Enabled() const;

  bool IsActive() const override;
  void Reset() override;
  QStringList SearchOpNames() const override;
  // Returns the enum value unchanged, for example fcrsoBlank gives 7.
  int GetSearchOpIndex() const override { return searchOp_; }
  void SetSearchOpIndex(int index) override;
  QString GetFieldExpr(int form) const override;
  QString Expression() const override;
  QString Description(bool brief) const override;

private:
  // A new or untouched filter starts at fcrsoAnyValue with empty texts and case-insensitive
  // matching.
  TkfCharRangeSearchOp searchOp_ = fcrsoAnyValue;
  QString value1_, value2_;
  bool caseSensitive_ = false;
};
using TkfCharRangeFilter = TkfCustomCharRangeFilter;

// Positions matter here as well: fnsoBetween is 7 and fnsoNotBetween is 8, and GetSearchOpIndex
// reports those numbers.
enum TkfNumSearchOp {
  fnsoAnyValue, fnsoEqual, fnsoNotEqual, fnsoLessThan, fnsoLessThanOrEqualTo, fnsoGreaterThan,
  fnsoGreaterThanOrEqualTo, fnsoBetween, fnsoNotBetween, fnsoBlank, fnsoNotBlank
};

// A numeric field compared with one or two numbers.
class TkfCustomNumericFilter : public TkfFilter {
public:
  TkfNumSearchOp SearchOp() const { return searchOp_; }
  void SetSearchOp(TkfNumSearchOp op);
  double Value1() const { return value1_; }
  double Value2() const { return value2_; }
  void SetValue1(double value);
  void SetValue2(double value);

  bool Value1Enabled() const;
  // The second number applies only to the two between forms. For fnsoLessThan (3) this returns
  // false.
  bool Value2Visible() const { return searchOp_ == fnsoBetween || searchOp_ == fnsoNotBetween; }

  bool IsActive() const override;
  void Reset() override;
  QStringList SearchOpNames() const override;
  int GetSearchOpIndex() const override { return searchOp_; }
  void SetSearchOpIndex(int index) override;
  QString GetFieldExpr(int form) const override;
  QString Expression() const override;
  QString Description(bool brief) const override;

private:
  // A fresh numeric filter has the operator fnsoAnyValue and both numbers at 0.
  TkfNumSearchOp searchOp_ = fnsoAnyValue;
  double value1_ = 0, value2_ = 0;
};
using TkfNumericFilter = TkfCustomNumericFilter;

} // namespace quenda::reports
