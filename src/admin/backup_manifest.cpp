/*
 * Builds and parses the backup's manifest text, decides which relative paths a backup may hold,
 * and hashes files for it. WriteManifest emits the header line, then one "hash size path" line per
 * entry. ReadManifest checks that header, parses each line back and throws on anything malformed.
 * The path check itself is left to IsBackupPath.
 */
#include "admin/backup_manifest.h"
#include "db/connection.h"
#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace quenda {

namespace {
// The manifest's first line; on reading, any other first line means the text is not a backup.
constexpr char kHeader[] = "Quenda 10 backup 1";

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }
} // namespace

QByteArray WriteManifest(const QList<ManifestEntry> &entries) {
  QByteArray text = QByteArray(kHeader) + '\n';
  for (const ManifestEntry &e : entries) text += e.sha256 + ' ' + QByteArray::number(e.size) + ' ' + e.path.toUtf8() + '\n';
  return text;
}

QList<ManifestEntry> ReadManifest(const QByteArray &text) {
  QList<QByteArray> lines = text.split('\n');
  // takeFirst drops the header, so the loop sees only entry lines.
  if (lines.isEmpty() || lines.takeFirst() != kHeader) fail("The file is not a Quenda backup.");
  QList<ManifestEntry> entries;
  for (const QByteArray &line : lines) {
    // Skips the empty piece that follows the final newline.
    if (line.isEmpty()) continue;
    const int first = line.indexOf(' '), second = line.indexOf(' ', first + 1);
    bool sizeOk = false;
    ManifestEntry entry;
    // The first space must sit at index 64, the length of a hex SHA-256, as in "<64 hex> 4096
    // DB.ini". Otherwise sizeOk stays false and the line is refused.
    if (first == 64 && second > first) {
      entry.sha256 = line.left(first);
      entry.size = line.mid(first + 1, second - first - 1).toLongLong(&sizeOk);
      // The path is the rest of the line, so it may contain spaces.
      entry.path = QString::fromUtf8(line.mid(second + 1));
    }
    // Names are judged with the archive's entries, where a refusal can say which one.
    if (!sizeOk || entry.size < 0 || entry.path.isEmpty()) fail("The backup's table of contents is damaged.");
    entries << entry;
  }
  return entries;
}

bool IsBackupPath(const QString &path) {
  // Absolute paths, backslashes and colons are refused before the path is split.
  if (path.isEmpty() || path.startsWith('/') || path.contains('\\') || path.contains(':')) return false;
  for (QChar c : path)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  const QStringList parts = path.split('/');
  for (const QString &part : parts)
    if (part.isEmpty() || part == "." || part == "..") return false;
  const QString database = db::Connection::databaseFileName();
  // Examples: "~A/Photos/p.jpg" passes. "~A/notes.txt" fails, because a two-part plant path must
  // be the database. "~/x" fails, because the folder name needs more than the "~".
  if (parts.size() == 1) return parts[0] == "DB.ini" || parts[0] == database;
  if (parts[0] == "Filters" || parts[0] == "Templates") return true;
  if (!parts[0].startsWith('~') || parts[0].size() < 2) return false;
  if (parts.size() == 2) return parts[1] == database;
  return parts[1] == "Photos" || parts[1] == "Validation";
}

QByteArray FileSha256(const QString &file) {
  QFile in(file);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // addData reads the whole file through the device; a read error throws, just as a failure to
  // open does.
  if (!in.open(QIODevice::ReadOnly) || !hash.addData(&in)) fail(QString("Unable to read [%1].").arg(file));
  return hash.result().toHex();
}

} // namespace quenda
