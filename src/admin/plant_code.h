#pragma once
#include <QString>

namespace quenda {

// A plant code is three characters; the plant/unit folder name is built from it.
inline constexpr int kPlantCodeLength = 3;

// The plant code a typed entry stands for: surrounding blanks and control characters go,
// blanks inside become "_", path separators become "-" (the code is part of a folder name),
// letters are upper-cased and a short code is filled up with "_" to three characters.
// " a b" gives "A_B", "x" gives "X__", "c\d" gives "C-D". Longer entries are returned whole
// so that the caller can refuse them.
QString NormalisePlantCode(const QString &entry);

} // namespace quenda
