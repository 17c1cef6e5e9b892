#include "base/ini_file.h"
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace quenda {

namespace {

bool isComment(const QString &trimmed) {
  return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// The section name of a header line "[name]", or nullopt for any other line.
std::optional<QString> headerName(const QString &line) {
  const QString t = line.trimmed();
  if (!t.startsWith(u'['))
    return std::nullopt;
  const qsizetype close = t.indexOf(u']');
  if (close < 0)
    return std::nullopt;
  return t.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line; empty for comments and lines without "=".
QString keyOf(const QString &line) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq <= 0 || isComment(line.trimmed()))
    return {};
  return line.left(eq).trimmed();
}

bool hasLineBreak(const QString &s) {
  return s.contains(u'\r') || s.contains(u'\n');
}

} // namespace

IniFile IniFile::load(const QString &path) {
  QFile file(path);
  if (!file.exists())
    return {};
  if (!file.open(QIODevice::ReadOnly))
    throw IniFileError(QStringLiteral("Cannot read the settings file \"%1\": %2")
                           .arg(path, file.errorString()));
  return parse(QString::fromUtf8(file.readAll()));
}

IniFile IniFile::parse(const QString &text) {
  IniFile ini;
  QString body = text;
  if (body.startsWith(QChar(0xFEFF)))
    body.remove(0, 1);
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  ini.lines_ = body.split(lineEnd);
  if (!ini.lines_.isEmpty() && ini.lines_.last().isEmpty())
    ini.lines_.removeLast(); // the break after the last line does not start another
  return ini;
}

QString IniFile::text() const {
  QString out;
  for (const QString &line : lines_)
    out += line + QStringLiteral("\r\n");
  return out;
}

void IniFile::save(const QString &path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text().toUtf8()) < 0 || !file.commit())
    throw IniFileError(QStringLiteral("Cannot write the settings file \"%1\": %2")
                           .arg(path, file.errorString()));
}

int IniFile::findSection(const QString &section) const {
  // Written trimmed (a header's blanks are not part of its name), so read trimmed too.
  const QString wanted = section.trimmed();
  for (int i = 0; i < lines_.size(); ++i) {
    const auto name = headerName(lines_[i]);
    if (name && name->compare(wanted, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

int IniFile::sectionEnd(int header) const {
  int i = header + 1;
  while (i < lines_.size() && !headerName(lines_[i]))
    ++i;
  return i;
}

int IniFile::findKey(int header, const QString &key) const {
  const int end = sectionEnd(header);
  for (int i = header + 1; i < end; ++i)
    if (keyOf(lines_[i]).compare(key, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const {
  const int header = findSection(section);
  if (header < 0 || key.trimmed().isEmpty())
    return std::nullopt;
  const int line = findKey(header, key.trimmed());
  if (line < 0)
    return std::nullopt;
  return lines_[line].mid(lines_[line].indexOf(u'=') + 1);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
  // A line break, or "=" in a key, would write a different key or section than asked for.
  const QString k = key.trimmed();
  const QString s = section.trimmed();
  if (k.isEmpty() || k.contains(u'=') || isComment(k) || k.startsWith(u'[') || hasLineBreak(k) ||
      s.contains(u']') || hasLineBreak(s) || hasLineBreak(value))
    throw IniFileError(QStringLiteral("The setting [%1] %2 cannot be stored in a settings file.")
                           .arg(section, key));
  const QString line = k + u'=' + value;
  const int header = findSection(s);
  if (header < 0) {
    lines_ << u'[' + s + u']' << line;
    return;
  }
  const int existing = findKey(header, k);
  if (existing >= 0) {
    // Keep the key as the file spells it; only the value changes.
    QString &old = lines_[existing];
    old = old.left(old.indexOf(u'=') + 1) + value;
    return;
  }
  // New keys go after the section's last non-blank line so blank separators stay in place.
  int at = sectionEnd(header);
  while (at > header + 1 && lines_[at - 1].trimmed().isEmpty())
    --at;
  lines_.insert(at, line);
}

} // namespace quenda
