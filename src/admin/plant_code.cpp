#include "admin/plant_code.h"
#include "base/text_helpers.h"

namespace quenda {

QString NormalisePlantCode(const QString &entry) {
  // Blanks and any other character below the printable range go at either end.
  qsizetype begin = 0, end = entry.size();
  while (begin < end && entry.at(begin).unicode() < 33) ++begin;
  while (end > begin && entry.at(end - 1).unicode() < 33) --end;
  return PadRight(SafeFileName(entry.mid(begin, end - begin)).toUpper(), '_', kPlantCodeLength);
}

} // namespace quenda
