/*
 * Installs standard-report updates from a zip archive and also builds such archives.
 * InstallReportUpdate checks the archive's signature again, then UnpackReportUpdate validates
 * every entry name, streams the single database entry to disk with size and checksum checks, and
 * runs the engine's integrity check. The unpacked database is opened as a second connection and
 * MergeReportUpdate copies its rows into the data module's definitions inside one transaction,
 * after which the update's day number goes to "DB.ini" for InstalledReportDate. PackReportUpdate
 * does the reverse: it copies STDREPORTS into a fresh database in a temporary folder and zips it
 * under the same entry name.
 */
#include "admin/report_update.h"
#include "admin/archive_entries.h"
#include "admin/archive_progress.h"
#include "admin/update_channel.h"
#include "admin/update_signature.h"
#include "base/day_numbers.h"
#include "base/ini_file.h"
#include "base/path_helpers.h"
#include "base/prompts.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/table.h"
#include "db/transaction.h"
#include "shell/data_module.h"
#include "shell/settings_file.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace quenda {

namespace {

constexpr char kTable[] = "STDREPORTS.ADT";
// The cap is 268,435,456 bytes, compared with the size the archive declares before any folder is
// touched.
constexpr zip_uint64_t kMaxDatabaseSize = 256ull * 1024 * 1024;

// Every check below reports through std::runtime_error; InstallReportUpdate shows its what() text.
[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

// A name that stays inside the folder it is unpacked into.
bool safeEntryName(const QString &name) {
  // Refused here: an empty name, "/etc/x", "a\\b" and any name containing a control character.
  if (name.isEmpty() || name.startsWith('/') || name.contains('\\')) return false;
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  // "dir/" splits into "dir" and an empty last part, which is allowed; "a//b" has an empty middle
  // part and "../x" a ".." part, both refused.
  const QStringList parts = name.split('/');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString &part = parts[i];
    // A folder entry ends with "/", leaving one empty last part.
    if (part == "." || part == ".." || (part.isEmpty() && i != parts.size() - 1)) return false;
  }
  return true;
}

// The index of "StdReports.db" after every entry has been checked.
zip_uint64_t checkEntries(zip_t *zip) {
  // An optional rather than a plain index, so a missing entry is told apart from one found at
  // index 0.
  std::optional<zip_uint64_t> found;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    const char *raw = zip_get_name(zip, i, 0);
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    // Every entry is checked, not only the one unpacked, so one bad name anywhere refuses the
    // whole archive before anything is written.
    if (!safeEntryName(name) || IsLinkEntry(zip, i))
      fail(QString("The archive holds an entry that cannot be unpacked: [%1].").arg(name));
    // The match is exact; "sub/StdReports.db" and "StdReports.DB" both fail the next check, since
    // it looks at the last path part ignoring case.
    if (name == kReportUpdateEntry) found = i;
    else if (name.section('/', -1).startsWith("StdReports.", Qt::CaseInsensitive))
      fail(QString("The archive holds an unexpected report file: [%1].").arg(name));
  }
  if (!found) fail(QString("The archive holds no [%1].").arg(kReportUpdateEntry));
  return *found;
}

void writeEntry(zip_t *zip, zip_uint64_t index, zip_uint64_t size, const QString &target, ArchiveProgress *progress) {
  ZipFile in(zip_fopen_index(zip, index, 0));
  if (!in) fail(QString("Unable to read [%1] from the archive.").arg(kReportUpdateEntry));
  // O_EXCL with O_NOFOLLOW refuses a target that already exists or is a link; the folder was just
  // made anew, so nothing should be there.
  const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) fail(QString("Unable to create [%1].").arg(target));
  // The descriptor is closed on every exit, including each fail() below.
  auto closeOut = qScopeGuard([out] { ::close(out); });
  char buffer[1 << 16];
  zip_uint64_t total = 0;
  for (;;) {
    if (progress && progress->cancelled()) fail("Unpacking was cancelled.");
    // libzip checks the entry's checksum when the last byte has been read.
    const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
    if (n < 0) fail(QString("[%1] in the archive is damaged.").arg(kReportUpdateEntry));
    if (n == 0) break;
    total += zip_uint64_t(n);
    // The running total is checked on each chunk, so a stream longer than declared stops as soon
    // as it passes the size instead of after writing it all.
    if (total > size) fail(QString("[%1] in the archive is larger than it says.").arg(kReportUpdateEntry));
    // write() may take fewer bytes than asked, so the loop repeats until the whole chunk is out.
    for (zip_int64_t written = 0; written < n;) {
      const ssize_t w = ::write(out, buffer + written, size_t(n - written));
      if (w < 0) fail(QString("Unable to write [%1].").arg(target));
      written += w;
    }
    // size > 0 avoids dividing by zero; with total at most 256 MiB, total * 100 fits easily, e.g.
    // 32768 of 131072 bytes gives 25.
    if (progress && size > 0) progress->itemProgress("Inflating  ", kReportUpdateEntry, int(total * 100 / size));
  }
  // A stream that ends early fails here even when every chunk read cleanly.
  if (total != size) fail(QString("[%1] in the archive is smaller than it says.").arg(kReportUpdateEntry));
}

void copyFields(const db::Dataset &from, db::Dataset &to) {
  for (int i = 0; i < from.fieldCount(); ++i) {
    const db::Field &field = from.field(i);
    // The definitions number their own rows.
    if (field.type() == db::FieldType::AutoInc) continue;
    // A field only the source has is skipped; one only the target has keeps its value.
    if (db::Field *target = to.findField(field.name())) target->setValue(field.value());
  }
}

} // namespace

void UnpackReportUpdate(const QString &archive, const QString &folder, ArchiveProgress *progress) {
  int error = 0;
  // ZIP_CHECKCONS has libzip check the archive's internal consistency as it opens.
  const Zip zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip) fail(QString("[%1] is not a readable zip archive.").arg(QFileInfo(archive).fileName()));
  const zip_uint64_t index = checkEntries(zip.get());
  zip_stat_t stat;
  // An entry whose stat carries no size is refused too, since the streaming checks need it.
  if (zip_stat_index(zip.get(), index, 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxDatabaseSize)
    fail(QString("[%1] in the archive is too large.").arg(kReportUpdateEntry));

  // The folder is removed and made again, so nothing from an earlier unpack can be picked up.
  if (QFileInfo::exists(folder) && !QDir(folder).removeRecursively())
    fail(QString("Unable to remove the folder [%1].").arg(folder));
  if (!QDir().mkpath(folder)) fail(QString("Unable to create the folder [%1].").arg(folder));
  // The file name is appended directly, so folder must already end with a separator, as
  // InstallReportUpdate's IncludeBackslash gives it.
  const QString database = folder + db::Connection::databaseFileName();
  writeEntry(zip.get(), index, stat.size, database, progress);
  if (!DatabaseFileIntact(database)) fail(QString("[%1] in the archive is damaged.").arg(kReportUpdateEntry));
  if (progress) progress->finished();
}

ReportMerge MergeReportUpdate(TdmOps &dm, db::Connection &update, bool replace) {
  db::Table &templates = dm.tblReportTemplates;
  const QString index = templates.indexName();
  const QString filter = templates.filter();
  const bool filtered = templates.isFiltered();
  // The guard runs on every exit, including a DbError thrown mid-loop, so the caller's view of the
  // table comes back as it was.
  const auto restore = qScopeGuard([&] {
    // A row that failed half-way is dropped; the transaction takes back the others.
    if (templates.isEditing()) templates.cancel();
    templates.setIndexName(index);
    templates.setFilter(filter);
    templates.setFiltered(filtered);
  });
  // Unfiltered and on PRIMARY, findKey by RecNo sees every definition, not only those the caller's
  // filter shows.
  templates.setFiltered(false);
  templates.setIndexName("PRIMARY");
  if (!templates.isActive()) templates.open();

  db::Table source(update, kTable);
  source.setReadOnly(true);
  source.open();
  ReportMerge merge;
  // Commit comes only after the loop, so a DbError on any row commits none of the added or
  // replaced ones.
  db::Transaction transaction(dm.adcOps);
  // Report updates are one of the two ways a definition is made.
  QScopedValueRollback allow(dm.AllowReportInsert, true);
  for (source.first(); !source.eof(); source.next()) {
    const QString recNo = source.fieldByName("RecNo").asString();
    // A RecNo missing from the definitions is appended, whatever replace says.
    if (!templates.findKey({recNo})) {
      templates.append();
      copyFields(source, templates);
      templates.post();
      ++merge.added;
    } else if (replace && templates.fieldByName("Modified").asDateTime() < source.fieldByName("Modified").asDateTime()) {
      templates.edit();
      copyFields(source, templates);
      templates.post();
      ++merge.replaced;
    }
  }
  transaction.commit();
  return merge;
}

std::optional<ReportMerge> InstallReportUpdate(TdmOps &dm, const ReportInstall &install) {
  // A ReportInstall without a status callback just skips the texts.
  const auto status = [&](const QString &text) {
    if (install.status) install.status(text);
  };
  const QString fileName = QFileInfo(install.archive).fileName();
  // The update folder is shared: the archive is checked again just before it is used.
  if (!KeepIfSigned(install.archive, install.keys)) {
    // KeepIfSigned has already deleted the archive and its signature; the message is the same one
    // a bad fetch shows.
    ErrorBox(FetchFailureText({FetchOutcome::BadSignature, 0, fileName}, fileName, false, 0));
    return std::nullopt;
  }
  const QString folder = IncludeBackslash(dm.UpdatePath() + "StdReports");
  // Busy stays set for the whole install and is put back on every return.
  QScopedValueRollback busy(dm.Busy, true);
  // Set up before unpacking, so the unpacked folder is deleted after success and after every
  // failure alike.
  const auto removeUnpacked = qScopeGuard([&] { QDir(folder).removeRecursively(); });

  status("Unpacking update...");
  // std::exception also catches the runtime_error every unpack check throws.
  try {
    UnpackReportUpdate(install.archive, folder, install.progress);
  } catch (const std::exception &e) {
    ErrorBox("An error occured while unpacking update file [" + fileName + "].\n\n" + QString::fromUtf8(e.what()));
    status("Unpack failed.");
    return std::nullopt;
  }
  status("Unpack successful.");

  status("Opening update file...");
  db::Connection adcUpdate;
  ReportMerge merge;
  try {
    adcUpdate.setPath(folder);
    adcUpdate.connectDatabase();
    merge = MergeReportUpdate(dm, adcUpdate, install.replace);
    // Written only after the merge committed, as a day number InstalledReportDate turns back into
    // a date.
    WriteIniInteger(dm.DBIniFile(), "Update", "Reports", int(DateToDayNumber(install.date)));
    adcUpdate.disconnectDatabase();
  } catch (const db::DbError &e) {
    SQLErrorBox("Update Reports", e.message());
    return std::nullopt;
  } catch (const IniFileError &e) {
    // Merged, but not noted: the same update is offered again, and merging it again changes
    // nothing.
    ErrorBox(e.text());
    return std::nullopt;
  }
  status("Reports update completed!");
  return merge;
}

QDate InstalledReportDate(const TdmOps &dm) {
  // A missing or non-positive day number gives a null date, meaning no report update was
  // installed.
  const int day = ReadIniInteger(dm.DBIniFile(), "Update", "Reports", 0);
  return day > 0 ? DayNumberToDate(day) : QDate();
}

void PackReportUpdate(db::Connection &ops, const QString &archive) {
  // The temporary folder and the database in it are removed when scratch goes out of scope at the
  // function's end.
  QTemporaryDir scratch;
  if (!scratch.isValid()) fail("Unable to create a temporary folder.");
  const QString folder = IncludeBackslash(scratch.path());
  {
    db::Connection update;
    update.setPath(folder);
    update.connectDatabase();
    // The new table takes its field definitions from ops's STDREPORTS, so the copied records fit
    // it exactly.
    update.catalog().createTable("STDREPORTS", ops.catalog().fields("STDREPORTS"));
    db::Catalog::copyRecords(ops, "STDREPORTS", update, "STDREPORTS");
    update.disconnectDatabase();
  }
  // An older archive is removed first because ZIP_EXCL refuses to open an existing file.
  QFile::remove(archive);
  int error = 0;
  zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!zip) fail(QString("Unable to create [%1].").arg(archive));
  const QByteArray source = QFile::encodeName(folder + db::Connection::databaseFileName());
  // libzip reads the source file when the archive is written at zip_close, which is why scratch
  // must still exist at that point.
  zip_source_t *file = zip_source_file(zip, source.constData(), 0, -1);
  // When adding fails, the archive has not taken the source, so it is freed here; on success the
  // archive owns it.
  if (file && zip_file_add(zip, kReportUpdateEntry, file, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(file);
    file = nullptr;
  }
  // zip_discard drops the handle without writing, and any partial archive on disk is then removed.
  if (!file || zip_close(zip) < 0) {
    zip_discard(zip);
    QFile::remove(archive);
    fail(QString("Unable to write [%1].").arg(archive));
  }
}

} // namespace quenda
