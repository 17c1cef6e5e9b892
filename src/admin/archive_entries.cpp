/*
 * Two checks shared by the zip readers: whether an archive entry is a symbolic link, and whether
 * an SQLite file passes its integrity check.
 */
#include "admin/archive_entries.h"
#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>

namespace quenda {

bool IsLinkEntry(zip_t *zip, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  // Attributes that cannot be read count as a link.
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) < 0) return true;
  // Unix entries carry st_mode in the upper 16 bits of the external attributes.
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

bool DatabaseFileIntact(const QString &file) {
  sqlite3 *db = nullptr;
  QString result;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  // A failure to open, prepare or step leaves result empty, so the answer is false.
  return result == "ok";
}

} // namespace quenda
