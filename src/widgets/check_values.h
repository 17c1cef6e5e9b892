#pragma once
#include <QString>

namespace quenda::widgets {

// The stored values a check box stands for, given as alternatives separated by ";"
// ("T;True"): the first one is written, any of them reads as that state.
bool matchesAnyCheckValue(const QString &value, const QString &alternatives);
QString firstCheckValue(const QString &alternatives);

} // namespace quenda::widgets
