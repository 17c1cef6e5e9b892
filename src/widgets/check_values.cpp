/*
 * Check-box values given as ';'-separated alternatives, compared trimmed and ignoring case.
 */
#include "widgets/check_values.h"
#include <QStringList>

namespace quenda::widgets {

bool matchesAnyCheckValue(const QString &value, const QString &alternatives) {
  const QString trimmed = value.trimmed();
  for (const QString &alternative : alternatives.split(QLatin1Char(';')))
    if (trimmed.compare(alternative.trimmed(), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

QString firstCheckValue(const QString &alternatives) {
  // The text before the first ';', or all of it when there is none.
  return alternatives.section(QLatin1Char(';'), 0, 0).trimmed();
}

} // namespace quenda::widgets
