/*
 * Reads and writes the alias file, an INI file whose Databases section maps each alias to a
 * location and a table type letter. tableTypeCode and tableTypeLetter translate between letters
 * and codes. ReadAlias splits a stored entry back into a folder and a code, and WriteAlias builds
 * a new entry. The AliasFiles overloads layer a user file over a site file: reads try the user's
 * file first, and writes go only to the user's file.
 */
#include "storage/alias_file.h"
#include "base/ini_file.h"
#include "base/path_helpers.h"
#include "storage/storage_error.h"
#include <QDir>

namespace quenda::storage {

namespace {
const QString kSection = QStringLiteral("Databases");
constexpr QChar kSeparator = u'/';

// The folder with its final separator; an empty folder (the current one) stays empty rather
// than becoming the root.
QString aliasFolder(const QString &folder) {
  return folder.isEmpty() ? folder : IncludeBackslash(folder);
}
} // namespace

int tableTypeCode(QChar letter) {
  // Any other letter, a null QChar included, becomes the dictionary code.
  switch (letter.toUpper().unicode()) {
  case u'A': return kTypeAdt;
  case u'C': return kTypeCdx;
  case u'N': return kTypeNtx;
  default: return kTypeDictionary;
  }
}

QChar tableTypeLetter(int code) {
  switch (code) {
  case kTypeCdx: return u'C';
  case kTypeNtx: return u'N';
  case kTypeAdt: return u'A';
  case kTypeDictionary: return u'D';
  default: throw StorageError(QStringLiteral("Unknown table type code %1").arg(code));
  }
}

QString aliasFilePath(const QString &folder) {
  return aliasFolder(folder) + QStringLiteral("ads.ini");
}

bool ReadAlias(const QString &folder, const QString &alias, QString &path, int &type) {
  // A missing entry reads as "~", so an entry that literally holds "~" also counts as absent.
  const QString entry =
      IniFile::load(aliasFilePath(folder)).value(kSection, alias).value_or(QStringLiteral("~"));
  if (entry == u"~")
    return false;
  const qsizetype semicolon = entry.indexOf(u';');
  if (semicolon >= 0) {
    const QString letter = entry.mid(semicolon + 1).trimmed();
    // An empty type part gives a null QChar, which maps to the dictionary code.
    type = tableTypeCode(letter.isEmpty() ? QChar() : letter.at(0));
    // A dictionary entry names a file: keep only its folder.
    const QString location = entry.left(semicolon);
    // Example: "data/main.add;D" gives path "data/" and type 3. A location without "/" gives an
    // empty path, since lastIndexOf returns -1.
    path = location.left(location.lastIndexOf(kSeparator) + 1);
  }
  return true;
}

void WriteAlias(const QString &folder, const QString &alias, const QString &path, int type,
                const QString &dictionary) {
  QString location = path;
  // For a dictionary, the stored location is the path with its final separator, then the
  // dictionary name and ".add". Other types store the path unchanged.
  if (type == kTypeDictionary && !dictionary.isEmpty())
    location = aliasFolder(path) + dictionary + QStringLiteral(".add");
  const QString file = aliasFilePath(folder);
  // The file is loaded before the entry is set, so the other aliases already in it are saved back
  // too.
  IniFile ini = IniFile::load(file);
  ini.setValue(kSection, alias, location + u';' + tableTypeLetter(type));
  ini.save(file);
}

bool ReadAlias(const AliasFiles &files, const QString &alias, QString &path, int &type) {
  // The site file is read only when the user's file has no entry for the alias.
  return ReadAlias(files.userFolder, alias, path, type) ||
         ReadAlias(files.siteFolder, alias, path, type);
}

void WriteAlias(const AliasFiles &files, const QString &alias, const QString &path, int type) {
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(files.userFolder))
    throw StorageError(QStringLiteral("Cannot create the settings folder \"%1\".").arg(files.userFolder));
  WriteAlias(files.userFolder, alias, path, type);
}

} // namespace quenda::storage
