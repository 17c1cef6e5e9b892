#include "admin/plant_code.h"

namespace quenda {

QString NormalisePlantCode(const QString &entry) {
  QString code = entry;
  // Blanks first, then any other character below the printable range at either end.
  while (code.startsWith(' ')) code.remove(0, 1);
  while (code.endsWith(' ')) code.chop(1);
  while (!code.isEmpty() && code.front().unicode() < 33) code.remove(0, 1);
  while (!code.isEmpty() && code.back().unicode() < 33) code.chop(1);
  code.replace(' ', '_');
  code.replace('\\', '-');
  code.replace('/', '-');
  code = code.toUpper();
  while (code.size() < kPlantCodeLength) code += '_';
  return code;
}

} // namespace quenda
