/*
 * Parses tab-separated display and code items once, then looks them up by stored code
 * (right-trimmed, exact case) or by display text (any case).
 */
#include "widgets/code_list.h"

namespace quenda::widgets {

namespace {

// Drops trailing whitespace only; leading blanks stay, so " N" and "N" are different codes.
QString trimRight(const QString &text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace())
    --end;
  return text.left(end);
}

} // namespace

CodeList::CodeList(const QStringList &items) {
  for (const QString &item : items) {
    // Only the first tab splits: "Normal\tN\tX" shows "Normal" and stores "N\tX".
    const qsizetype tab = item.indexOf(QLatin1Char('\t'));
    if (tab < 0)
      items_.push_back({item, trimRight(item)});
    else
      items_.push_back({item.left(tab), trimRight(item.mid(tab + 1))});
  }
}

QStringList CodeList::displays() const {
  QStringList result;
  for (const Item &item : items_)
    result << item.display;
  return result;
}

int CodeList::indexOfCode(const QString &code) const {
  const QString wanted = trimRight(code);
  for (int i = 0; i < count(); ++i)
    if (items_[i].code == wanted)
      return i;
  return -1;
}

int CodeList::indexOfDisplay(const QString &display) const {
  for (int i = 0; i < count(); ++i)
    if (items_[i].display.compare(display, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QString CodeList::displayForCode(const QString &code) const {
  const int index = indexOfCode(code);
  // An unknown code comes back as passed, not trimmed.
  return index < 0 ? code : items_[index].display;
}

} // namespace quenda::widgets
