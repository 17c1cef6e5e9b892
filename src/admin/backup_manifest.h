#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace quenda {

// The backup archive's table of contents, stored as its entry "manifest.txt": a first line
// naming the format, then one line per file: SHA-256 (hex), size in bytes, path relative to
// the data folder ('/'-separated).
struct ManifestEntry {
  QString path;
  qint64 size = 0;
  QByteArray sha256;  // hex
};

constexpr char kManifestName[] = "manifest.txt";

QByteArray WriteManifest(const QList<ManifestEntry> &entries);
// Throws std::runtime_error when the text is not a manifest of this program's backups.
QList<ManifestEntry> ReadManifest(const QByteArray &text);

// True for the paths a backup may hold: "DB.ini", the operations database, a plant/unit
// folder's database ("~X/quenda.db"), files below a plant/unit folder's "Photos" or
// "Validation" folder and below the data folder's "Filters" or "Templates" folder. Anything
// absolute, with "." or ".." segments, backslashes or control characters is refused.
bool IsBackupPath(const QString &path);

// SHA-256 (hex) of a file's content; throws std::runtime_error when it cannot be read.
QByteArray FileSha256(const QString &file);

} // namespace quenda
