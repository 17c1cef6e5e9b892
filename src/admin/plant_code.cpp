/*
 * Trims, makes folder-safe, upper-cases, then pads with "_" to three characters.
 */
#include "admin/plant_code.h"
#include "base/text_helpers.h"

namespace quenda {

QString NormalisePlantCode(const QString &entry) {
  return PadRight(SafeFileName(TrimControls(entry)).toUpper(), '_', kPlantCodeLength);
}

} // namespace quenda
