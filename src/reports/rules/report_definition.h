#pragma once
#include <QString>
#include <QVariantMap>

namespace quenda::db {
class Dataset;
}

namespace quenda::reports {

// The columns of one definition row, read once so that preparing a report does not depend on
// where the definitions table stands afterwards. Column names are matched without case.
class ReportDefinition {
public:
  ReportDefinition() = default;
  explicit ReportDefinition(const QVariantMap &values);
  static ReportDefinition fromDataset(const db::Dataset &row);

  bool isNull(const QString &column) const { return value(column).isNull(); }
  QVariant value(const QString &column) const { return values_.value(column.toLower()); }
  QString text(const QString &column) const { return value(column).toString(); }
  bool flag(const QString &column) const { return value(column).toBool(); }
  int integer(const QString &column) const { return value(column).toInt(); }
  void set(const QString &column, const QVariant &value) { values_.insert(column.toLower(), value); }

private:
  QVariantMap values_;  // by lower-case column name
};

} // namespace quenda::reports
