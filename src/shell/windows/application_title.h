#pragma once
#include <QString>

namespace quenda {

// The program's title as dialogs show it in captions and prompts.
inline QString ApplicationTitle() { return QStringLiteral("Quenda 10"); }

} // namespace quenda
