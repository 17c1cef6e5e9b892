/*
 * Writes values as constants and numbers of the expression language, and reads and writes the
 * comma text of item lists; SplitItems reads the same form that JoinItems writes.
 */
#include "reports/filters/filter_text.h"
#include <QLocale>

namespace quenda::reports {

namespace {

QString quoted(const QString &text, QChar quote) { return quote + text + quote; }

} // namespace

QString ExprConstant(const QString &value, QChar preferred, bool asPrefix) {
  const QChar other = preferred == QLatin1Char('"') ? QLatin1Char('\'') : QLatin1Char('"');
  QString result;
  // With ' preferred, the value it's contains that quote but not the other, so it is written
  // "it's".
  if (!value.contains(preferred)) {
    result = quoted(value, preferred);
  } else if (!value.contains(other)) {
    result = quoted(value, other);
  } else {
    // Both quotes: cut before every preferred quote and write that quote in the other one.
    QStringList pieces;
    QString run;
    // With ' preferred, a'b"c becomes 'a'+"'"+'b"c'.
    for (QChar c : value) {
      if (c == preferred) {
        if (!run.isEmpty()) pieces << quoted(run, preferred);
        pieces << quoted(QString(c), other);
        run.clear();
      } else {
        run += c;
      }
    }
    if (!run.isEmpty()) pieces << quoted(run, preferred);
    return pieces.join(QLatin1Char('+'));  // never a single constant, so never a prefix pattern
  }
  // With " preferred, ab* becomes "ab*"+"".
  if (!asPrefix && value.endsWith(QLatin1Char('*'))) result += QStringLiteral("+\"\"");
  return result;
}

QString ExprNumber(double value) { return QLocale::c().toString(value, 'g', 15); }

// Any character up to space counts as a blank. a, "b,c" d gives the items a, b,c and d; a,,b gives
// an empty middle item; a quote left open runs to the end of the text.
QStringList SplitItems(const QString &text) {
  QStringList items;
  int i = 0;
  const int n = int(text.size());
  auto skipBlanks = [&] {
    while (i < n && text[i] <= QLatin1Char(' ')) ++i;
  };
  skipBlanks();
  while (i < n) {
    QString item;
    if (text[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('"')) {
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i] > QLatin1Char(' ') && text[i] != QLatin1Char(',')) item += text[i++];
    }
    items << item;
    skipBlanks();
    if (i < n && text[i] == QLatin1Char(',')) {
      ++i;
      skipBlanks();
    }
  }
  return items;
}

QString JoinItems(const QStringList &items) {
  QStringList out;
  for (const QString &item : items) {
    bool quote = false;
    // The item say "hi" is written as "say ""hi""".
    for (QChar c : item)
      if (c <= QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('"')) quote = true;
    if (quote) {
      QString escaped = item;
      escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
      out << QLatin1Char('"') + escaped + QLatin1Char('"');
    } else {
      out << item;
    }
  }
  return out.join(QLatin1Char(','));
}

} // namespace quenda::reports
