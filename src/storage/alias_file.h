#pragma once
#include <QChar>
#include <QString>

namespace quenda::storage {

// Table type codes of the alias file and the structure files.
enum TableTypeCode : int { kTypeCdx = 0, kTypeNtx = 1, kTypeAdt = 2, kTypeDictionary = 3 };

// "A" gives 2, "C" 0, "N" 1, any other letter 3; case is ignored.
int tableTypeCode(QChar letter);
// The letter of a type code; a code outside 0..3 throws StorageError.
QChar tableTypeLetter(int code);

// The alias file "ads.ini" of folder (the program folder): section "Databases", one entry
// per alias, path + ";" + type letter. Alias names match without regard to case.
QString aliasFilePath(const QString &folder);

// True when the alias has an entry ("~" counts as none). When the entry holds ";", path
// becomes the text before it up to and including its last separator and type the code of the
// letter after it; an entry without ";" leaves path and type as they were.
bool ReadAlias(const QString &folder, const QString &alias, QString &path, int &type);

// Stores path + ";" + the type's letter. For a data dictionary (type 3) with a dictionary
// name, the dictionary file name + ".add" is appended to the path.
void WriteAlias(const QString &folder, const QString &alias, const QString &path, int type,
                const QString &dictionary = {});

// The aliases as one user sees them: the user's own file, the only one the program writes,
// and the program folder's file, which gives the site's defaults (a system-wide installation
// is not writable by its users).
struct AliasFiles {
  QString userFolder;
  QString siteFolder;
};

// The user's entry, or else the site's.
bool ReadAlias(const AliasFiles &files, const QString &alias, QString &path, int &type);
// Writes the user's file, creating its folder; a file that cannot be written raises
// IniFileError (or StorageError for the folder) naming it.
void WriteAlias(const AliasFiles &files, const QString &alias, const QString &path, int type);

} // namespace quenda::storage
