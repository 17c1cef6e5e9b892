#pragma once
#include "reports/filters/report_filter.h"

namespace quenda::reports {

enum TkfCharSearchOp {
  fcsoExactlyLike, fcsoNotExactlyLike, fcsoBeginsWith, fcsoNotBeginsWith, fcsoContains, fcsoNotContains,
  fcsoContainsAnyOf, fcsoContainsNoneOf, fcsoBlank, fcsoNotBlank
};
enum class TkfCharCase { Normal, Upper, Lower };

// A character field compared with a search text: equal, begins with, contains, contains any
// or none of a list of items, blank.
class TkfCharFilter : public TkfFilter {
public:
  TkfCharFilter() = default;

  TkfCharSearchOp SearchOp() const { return searchOp_; }
  void SetSearchOp(TkfCharSearchOp op);
  QString SearchString() const { return searchString_; }
  // Normalises the text and takes the compared key and items from it.
  void SetSearchString(const QString &text);
  TkfCharCase CharCase() const { return charCase_; }
  void SetCharCase(TkfCharCase charCase);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool on);

  // The search text as compared (upper-cased unless case-sensitive) and its items.
  QString SearchKey() const { return searchKey_; }
  QStringList SearchItems() const { return searchItems_; }

  bool IsActive() const override;
  void Reset() override;
  QStringList SearchOpNames() const override;
  int GetSearchOpIndex() const override { return searchOp_; }
  void SetSearchOpIndex(int index) override;
  // Form 1: upper(field) unless case-sensitive; form 0 also wraps IFNULL(x,'').
  QString GetFieldExpr(int form) const override;
  QString Expression() const override;
  QString Description(bool brief) const override;

  // Whether the search text edit is in use (a field is set, the operator reads a text).
  bool SearchTextEnabled() const;

protected:
  QString normalised(const QString &text) const;
  // The expression of the operator in force on field expression f.
  QString expressionOn(const QString &f) const;

  TkfCharSearchOp searchOp_ = fcsoBeginsWith;
  TkfCharCase charCase_ = TkfCharCase::Normal;

private:
  QString searchString_;
  bool caseSensitive_ = false;
  QString searchKey_;
  QStringList searchItems_;
};

// A character filter for lists of items, upper case.
class TkfItemFilter : public TkfCharFilter {
public:
  TkfItemFilter();
  void Reset() override;
};

// A character filter whose text is a key chosen from KeyList ("display<TAB>key" entries).
class TkfMappedKeyFilter : public TkfCharFilter {
public:
  TkfMappedKeyFilter();

  QStringList KeyList;
  QString DisplayText() const { return displayText_; }
  // Chooses the entry: its key becomes the search text.
  void ChooseKey(int index);
  // The entry whose key is the search text (-1 when none); refreshes DisplayText.
  int SelectCurrentKey();

  QString Description(bool brief) const override;

private:
  QString displayText_ = QStringLiteral("All");
};

enum TkfPlanStatusTerm {
  fpstAllStatus, fpstLongTerm, fpstCurrentInterval, fpstCurrentPeriod, fpstCurrentOutage, fpstInterval1,
  fpstInterval2, fpstInterval3, fpstInterval4, fpstInterval5, fpstInterval6, fpstPSI
};

// Status characters of the 72-outage plan (plus the preservice character at 73): the whole
// plan, one interval, or the part of it the current outage (IPX) falls in, contains any of the
// typed characters.
class TkfPlanStatusFilter : public TkfItemFilter {
public:
  TkfPlanStatusFilter() = default;

  TkfPlanStatusTerm PlanStatusTerm() const { return term_; }
  void SetPlanStatusTerm(TkfPlanStatusTerm term);
  int IPX = 0;

  static QStringList PlanStatusTermNames();

  bool IsActive() const override;
  void Reset() override;
  QStringList SearchOpNames() const override;
  int GetSearchOpIndex() const override;
  void SetSearchOpIndex(int index) override;
  QString GetFieldExpr(int form) const override;
  QString GetFieldUserName() const override;
  QString Expression() const override;
  QString Description(bool brief) const override;

private:
  TkfPlanStatusTerm term_ = fpstAllStatus;
};

} // namespace quenda::reports
