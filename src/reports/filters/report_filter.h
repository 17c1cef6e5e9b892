#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace quenda::reports {

// One condition of a report on one field: the field, an operator and values. It renders the
// condition as a dataset-filter expression (values written by the expression layer's rules,
// see filter_text.h) and as a line of text for the report. Controls that edit a filter listen
// to onChanged and call the setters; the filter itself knows no widget.
class TkfFilter {
public:
  virtual ~TkfFilter() = default;

  QString FieldName() const { return fieldName_; }
  // Stored trimmed and upper-cased (at most 255 characters).
  void SetFieldName(const QString &name);
  QString FieldUserName() const { return fieldUserName_; }
  void SetFieldUserName(const QString &name) { fieldUserName_ = name; }
  QString SQLTableAlias() const { return sqlTableAlias_; }
  void SetSQLTableAlias(const QString &alias);

  // Entries "display<TAB>FIELD" of a field list box; the box sets FieldName.
  QStringList FieldList;

  bool IsFieldNameEmpty() const { return fieldName_.isEmpty(); }
  // FieldUserName, or the part of FieldName after its first "." without double quotes.
  virtual QString GetFieldUserName() const;
  // form 0: SQL form (empty when no field is set); form 1: dataset-filter form.
  virtual QString GetFieldExpr(int form) const;

  virtual bool IsActive() const = 0;
  virtual void Reset() = 0;
  // Operator captions, in index order.
  virtual QStringList SearchOpNames() const = 0;
  virtual int GetSearchOpIndex() const = 0;
  virtual void SetSearchOpIndex(int index) = 0;

  // Appends the description line when active (brief matters to the mapped key filter only).
  void Describe(QStringList &list, bool brief) const;
  // Appends the expression when active: as it is to an empty list, else after "OR" (orGroup)
  // or "AND".
  void AddFilterExpr(QStringList &list, bool orGroup) const;

  // The condition alone; only meaningful while active.
  virtual QString Expression() const = 0;
  virtual QString Description(bool brief) const = 0;

  // Called after every change of state (bound controls refresh themselves).
  std::function<void()> onChanged;

protected:
  void changed() const {
    if (onChanged) onChanged();
  }
  void clearField() { fieldName_.clear(); }

private:
  QString fieldName_;
  QString fieldUserName_;
  QString sqlTableAlias_;
};

} // namespace quenda::reports
