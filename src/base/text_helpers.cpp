/*
 * Small text helpers for padding, two kinds of trimming and making a name usable as a file name.
 */
#include "base/text_helpers.h"

namespace quenda {

// Passing false keeps longer text whole.
QString PadRight(const QString &text, QChar fill, int length) {
  return text.leftJustified(length, fill, false);
}

// Strips every character with a code below 33 from both ends, so tabs and newlines go along with
// blanks; inner ones stay.
QString TrimControls(const QString &text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text.at(begin).unicode() < 33) ++begin;
  while (end > begin && text.at(end - 1).unicode() < 33) --end;
  return text.mid(begin, end - begin);
}

QString TrimSpaces(const QString &text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text[first] == ' ')
    ++first;
  while (last > first && text[last - 1] == ' ')
    --last;
  return text.mid(first, last - first);
}

QString SafeFileName(const QString &text) {
  QString name = text.trimmed();
  name.replace(' ', '_');
  name.replace('\\', '-');
  name.replace('/', '-');
  return name;
}

} // namespace quenda
