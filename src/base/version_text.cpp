/*
 * Joins the major, minor and patch numbers into "major.minorpatch", e.g. 10.03.
 */
#include "base/version_text.h"
#include "quenda_version.h"

namespace quenda {

QString GetVersionText() {
  return QString("%1.%2%3").arg(QUENDA_VERSION_MAJOR).arg(QUENDA_VERSION_MINOR).arg(QUENDA_VERSION_PATCH);
}

} // namespace quenda
