/*
 * Deduplicates a laid-out report's styles by value and supplies the text shown when there are no
 * pages.
 */
#include "reports/engine/page.h"

namespace quenda::reports {

int LaidOutReport::styleIndex(const ItemStyle &style) {
  const int at = int(styles.indexOf(style));
  if (at >= 0) return at;
  styles << style;
  return int(styles.size()) - 1;
}

QString noRecordsText() { return QStringLiteral("There are no records to print."); }

} // namespace quenda::reports
