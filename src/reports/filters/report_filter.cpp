/*
 * Implements the field-naming and list-building parts shared by every filter. The field name and
 * table alias are normalised on entry. Both the SQL field form and the display name are derived
 * from them. Describe and AddFilterExpr ask IsActive first, so inactive filters add nothing.
 */
#include "reports/filters/report_filter.h"

namespace quenda::reports {

namespace {
constexpr int kMaxNameLength = 255;
}

void TkfFilter::SetFieldName(const QString &name) {
  // Only the field name triggers onChanged; setting the alias stays silent.
  fieldName_ = name.trimmed().toUpper().left(kMaxNameLength);
  changed();
}

void TkfFilter::SetSQLTableAlias(const QString &alias) {
  sqlTableAlias_ = alias.trimmed().toUpper().left(kMaxNameLength);
}

QString TkfFilter::GetFieldUserName() const {
  if (!fieldUserName_.isEmpty()) return fieldUserName_;
  // For the field name P."NAME", indexOf finds 1 and the result is NAME. A name without "." gives
  // indexOf -1, so the whole name is kept.
  QString name = fieldName_.mid(fieldName_.indexOf(QLatin1Char('.')) + 1);
  return name.remove(QLatin1Char('"'));
}

QString TkfFilter::GetFieldExpr(int form) const {
  if (form == 1) return fieldName_;
  if (fieldName_.isEmpty()) return {};
  const QString quotedName = QLatin1Char('"') + fieldName_ + QLatin1Char('"');
  // With alias E and field NAME this gives E."NAME"; with no alias it gives "NAME".
  return sqlTableAlias_.isEmpty() ? quotedName : sqlTableAlias_ + QLatin1Char('.') + quotedName;
}

void TkfFilter::Describe(QStringList &list, bool brief) const {
  if (IsActive()) list << Description(brief);
}

void TkfFilter::AddFilterExpr(QStringList &list, bool orGroup) const {
  if (!IsActive()) return;
  const QString x = Expression();
  // The first expression goes in bare, and each later one is prefixed with its joining word.
  if (list.isEmpty()) list << x;
  else list << (orGroup ? QStringLiteral("OR") : QStringLiteral("AND")) + x;
}

} // namespace quenda::reports
