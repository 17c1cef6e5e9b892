#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quenda {

class ArchiveProgress;
class TdmOps;
namespace db {
class Connection;
}

// A standard-report update is a zip archive holding "StdReports.db": a database of this
// program with the table STDREPORTS (the report definitions' fields). It is unpacked into
// the update folder's "StdReports/" and merged into the data folder's definitions.

constexpr char kReportUpdateEntry[] = "StdReports.db";

// Unpacks the archive's report database into folder, which is made anew. Refused (std::
// runtime_error naming the fault) before anything is written: an entry named with an absolute
// path, "..", a backslash or a control character, a link, another "StdReports.*" entry, a
// missing "StdReports.db" or one larger than 256 MiB. The bytes written are checked against
// the archive's size and checksum, and the database must pass the engine's integrity check.
void UnpackReportUpdate(const QString &archive, const QString &folder, ArchiveProgress *progress);

struct ReportMerge {
  int added = 0;
  int replaced = 0;
};

// Merges the update connection's STDREPORTS into the data module's definitions, all or
// nothing: a RecNo not yet there is added; an existing one is replaced only with replace and
// when its Modified is earlier than the update's. Every field both tables have is copied,
// except the definitions' own record number (AUTOINC). The definitions table keeps its index,
// filter and row. DbError when a row cannot be written (e.g. locked elsewhere).
ReportMerge MergeReportUpdate(TdmOps &dm, db::Connection &update, bool replace);

// Everything "Install Reports update." does after its two questions: the archive's signature
// checked again, unpacked (progress shows it), merged, the update date stored as "Reports" in
// section "Update" of "DB.ini" once merged, and the unpacked files deleted whatever happened.
// Failures are shown through the prompter as the dialog shows them; status gets each status
// text. What was merged, or nullopt when nothing was.
struct ReportInstall {
  QString archive;          // the downloaded file in the update folder
  QList<QByteArray> keys;   // the keys its signature must verify with
  QDate date;               // the update's date
  bool replace = false;
  ArchiveProgress *progress = nullptr;
  std::function<void(const QString &)> status;
};
std::optional<ReportMerge> InstallReportUpdate(TdmOps &dm, const ReportInstall &install);

// The installed report date from "DB.ini" (null when none was installed).
QDate InstalledReportDate(const TdmOps &dm);

// Writes a report update archive of the connection's STDREPORTS (for a site's own updates).
void PackReportUpdate(db::Connection &ops, const QString &archive);

} // namespace quenda
