#pragma once
#include <QString>

namespace quenda {

// "major.minorrelease", e.g. 10.0.3 gives "10.03".
QString GetVersionText();

} // namespace quenda
