/*
 * Reads and writes single integer keys of an INI file through IniFile; a missing key or text that
 * is not a whole number reads as the given default.
 */
#include "shell/settings_file.h"
#include "base/ini_file.h"

namespace quenda {

int ReadIniInteger(const QString &path, const QString &section, const QString &key, int defaultValue) {
  const std::optional<QString> text = IniFile::load(path).value(section, key);
  bool ok = false;
  // The text is trimmed first, so " 12 " reads as 12.
  const int value = text ? text->trimmed().toInt(&ok) : 0;
  return ok ? value : defaultValue;
}

void WriteIniInteger(const QString &path, const QString &section, const QString &key, int value) {
  // The file is loaded, changed at one key and saved back under the same path.
  IniFile file = IniFile::load(path);
  file.setValue(section, key, QString::number(value));
  file.save(path);
}

} // namespace quenda
