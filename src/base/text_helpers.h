#pragma once
#include <QChar>
#include <QString>

namespace quenda {

// The text with fill appended until it is length characters long; longer texts unchanged.
QString PadRight(const QString &text, QChar fill, int length);

// The text without leading and trailing blanks; tabs and other white space are kept.
QString TrimSpaces(const QString &text);

// The text without leading and trailing blanks and control characters (codes below 33).
QString TrimControls(const QString &text);

// A text usable as one file name: trimmed, blanks become "_", and both path separators
// ("\" and "/") become "-" so the name can never reach into another folder.
QString SafeFileName(const QString &text);

} // namespace quenda
