// backup and restore: the database manager's archive of a whole data folder, for scheduled
// backups and for moving an installation to another machine.
#include "admin/db_maintenance.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "shell/data_module.h"
#include "shell/rights.h"
#include <QDir>
#include <QFileInfo>

namespace quenda::cli {

namespace {

// Another workstation in the folder, a failed archive: the program's own message has gone to
// standard error already.
constexpr ExitCode kNotDone = kBadInput;

int runBackup(CliContext &context, const CommandLine &line, const QStringList &) {
  const std::optional<QString> output = line.value("o");
  if (!output) throw CliFailure(kUsage, "backup needs -o FILE.qbk");
  const QString archive = QFileInfo(*output).absoluteFilePath();
  if (!archive.endsWith(".qbk", Qt::CaseInsensitive))
    throw CliFailure(kUsage, "the archive's name must end in .qbk: " + *output);
  if (QFileInfo::exists(archive) && !line.has("force"))
    throw CliFailure(kBadInput, archive + " exists; --force replaces it");

  CliSession session(context, line);
  if (!QFileInfo(session.dataFolder()).isDir())
    throw CliFailure(kBadInput, "data folder " + session.dataFolder() + " does not exist");
  // The archive holds no more than this account can read in the folder already, so a backup
  // needs no login: a scheduled one runs unattended.
  if (line.has("force")) session.prompter().answer(MsgButton::Yes);
  DbMaintenance maintenance(session.dm(), session.dataFolder());
  if (!maintenance.BackupTo(archive)) throw CliFailure(kNotDone, QString());
  context.out << "Backed up " << session.dataFolder() << " into " << archive << Qt::endl;
  return kDone;
}

bool holdsFiles(const QString &folder) {
  return !QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}

int runRestore(CliContext &context, const CommandLine &line, const QStringList &args) {
  const QString archive = QFileInfo(args.first()).absoluteFilePath();
  if (!QFileInfo(archive).isFile()) throw CliFailure(kBadInput, "no archive " + archive);

  CliSession session(context, line);
  const QString folder = session.dataFolder();
  if (holdsFiles(folder)) {
    // Replacing a folder's data is the database manager's right; a new or empty folder has
    // nothing to protect, nor any account to log in with.
    session.openUnchecked();
    session.requireRight(apDMOpn);
    session.dm().CloseDatabases();
  } else if (!QDir().mkpath(folder)) {
    throw CliFailure(kBadInput, "cannot create data folder " + folder);
  }
  DbMaintenance maintenance(session.dm(), folder);
  if (!maintenance.RestoreFrom(archive)) throw CliFailure(kNotDone, QString());
  context.out << "Restored " << folder << " from " << archive << Qt::endl;
  return kDone;
}

} // namespace

QList<Command> BackupCommands() {
  return {
      {"backup", "backup -o FILE.qbk [--force]",
       "Backs up the data folder into an archive, as the database manager's Backup Files does: every\n"
       "database as a consistent snapshot, the folder's files, and a manifest with their checksums.\n"
       "The folder is held for the backup: while other workstations are connected it is refused.\n"
       "An existing archive is replaced only with --force, and only by a complete new one.",
       {"o", "force"}, 0, 0, runBackup},
      {"restore", "restore FILE.qbk [--user NAME]",
       "Restores the data folder from an archive, as the database manager's Restore From Backup does:\n"
       "the archive is checked first (manifest, checksums, databases exactly as the program makes\n"
       "them), then what it holds replaces its counterpart in the folder all or nothing; what it does\n"
       "not hold stays. A folder holding data needs --user with the right to open the database\n"
       "manager; a new or empty folder is restored into without a login.",
       {"user"}, 1, 1, runRestore},
  };
}

} // namespace quenda::cli
