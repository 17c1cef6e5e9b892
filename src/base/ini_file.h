#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace quenda {

// A settings file that cannot be read or written, or a value that cannot be stored.
class IniFileError : public std::runtime_error {
public:
  explicit IniFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
  QString text() const { return QString::fromUtf8(what()); }
};

// One INI file held in memory as its lines, so that writing a value back changes only that
// line: comments, blank lines and lines we do not understand survive a write untouched.
// Section and key names match without regard to case; values are kept exactly as written.
class IniFile {
public:
  IniFile() = default;

  // A missing file reads as empty; an existing file that cannot be read is an IniFileError,
  // because writing back over it would lose what it holds.
  static IniFile load(const QString &path);
  static IniFile parse(const QString &text);

  // The file's text with CR LF line ends.
  QString text() const;
  // Replaces the file in one step, so a crash leaves either the old or the new file.
  void save(const QString &path) const;

  std::optional<QString> value(const QString &section, const QString &key) const;
  // Throws IniFileError for names or values that would break the line structure.
  void setValue(const QString &section, const QString &key, const QString &value);

private:
  int findSection(const QString &section) const;   // line index of its header, or -1
  int sectionEnd(int header) const;                // index of the next header or lines_.size()
  int findKey(int header, const QString &key) const;

  QStringList lines_;
};

} // namespace quenda
