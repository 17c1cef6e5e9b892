/*
 * Runs the database manager's maintenance operations on a data folder: Check Files, Reindex &
 * Pack, Backup and Restore, and changing which folder is worked on. Each public operation first
 * calls otherUsersRunning. It then builds an Operation inside an inner block; its start takes the
 * folder lock and this workstation's semaphore file, and its destructor gives them back and
 * reports the end through onRunning however the block is left. Failures are caught inside that
 * block and kept as text, so the error box appears only after the folder is released. Backup and
 * restore take the archive name from a function, so the dialog and batch paths share one body.
 */
#include "admin/db_maintenance.h"
#include "admin/archive_progress.h"
#include "admin/db_backup.h"
#include "admin/db_restore.h"
#include "base/data_folder_lock.h"
#include "base/day_numbers.h"
#include "base/ini_out.h"
#include "base/path_helpers.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include "base/workstation.h"
#include "db/db_error.h"
#include "db/deleted_rows.h"
#include "shell/data_module.h"
#include "shell/shell_ui.h"
#include "storage/audit_check.h"
#include "storage/alias_file.h"
#include "storage/exclusive_use.h"
#include "storage/structure_check.h"
#include "storage/table_files.h"
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

namespace quenda {

namespace {

// The revision checkDatabase brings every database to. A database reporting any other number,
// lower or higher, is passed to the update routine together with its old number.
constexpr int kCurrentRevision = 1;
constexpr char kSystem[] = "System";
const QString kOtherUsers =
    "Other users are running Quenda. Shut down Quenda on other workstations before running this function.";
// Listed first among the others when the folder lock is held elsewhere, so the message names
// maintenance as well as the connected workstations.
const QString kOtherMaintenance = "(database maintenance on another workstation)";
// Qt file-dialog filter: two entries separated by ";;", the first of which is selected by default.
const QString kBackupFilter = "Quenda Backup (*.qbk);;All Files (*)";

// Keeps the folder and replaces only the last extension: "/b/a.b.zip" becomes "/b/a.b.qbk", and
// "/b/x" becomes "/b/x.qbk".
QString withQbkExtension(const QString &path) {
  const QFileInfo info(path);
  return info.dir().filePath(info.completeBaseName() + ".qbk");
}

} // namespace

// Holds the data folder for one operation and puts everything back however it ends.
class DbMaintenance::Operation {
public:
  explicit Operation(DbMaintenance &owner) : owner_(owner) {}
  // The semaphore file is deleted only if the last renewal created it. The hourglass and
  // onRunning(false) follow only a run, so a return before run leaves the window as it was.
  ~Operation() {
    if (semaphore_) DeleteSemaphoreFile(owner_.folder_);
    lock_.release();
    if (running_) {
      shellUi().setHourglass(false);
      if (owner_.onRunning) owner_.onRunning(false);
    }
  }
  // False (after its message when others are connected) when the operation may not run.
  bool start() {
    // The lock is tried first. When it is taken, the user is told that maintenance runs on another
    // workstation.
    if (!lock_.acquire(owner_.folder_)) {
      owner_.reportOtherUsers({kOtherMaintenance});
      return false;
    }
    // With the lock now held by this operation, passing true skips the lock test and looks only at
    // connected workstations.
    if (owner_.otherUsersRunning(true)) return false;
    // start succeeds only when the semaphore file could be created; a failure here returns false
    // without any message.
    renewSemaphore();
    return semaphore_;
  }
  void run() {
    running_ = true;
    if (owner_.onRunning) owner_.onRunning(true);
    shellUi().setHourglass(true);
  }
  // Connecting the data module's operations connection and closing it again takes the
  // workstation's semaphore file with it; the operation still holds the folder.
  void renewSemaphore() {
    // Both start's result and the destructor's cleanup read this flag.
    semaphore_ = CreateSemaphoreFile(owner_.folder_);
    SetSemaphoreUser(owner_.folder_, WorkstationNumber(), owner_.dm_.UserName());
  }

private:
  DbMaintenance &owner_;
  DataFolderLock lock_;
  bool semaphore_ = false;
  bool running_ = false;
};

// The folder is kept with a trailing separator, since every path here is built by appending a name
// to folder_. Recovery runs before the plant folders are listed, so the list reflects the
// recovered folder.
DbMaintenance::DbMaintenance(TdmOps &dm, const QString &dataFolder) : dm_(dm), folder_(IncludeBackslash(dataFolder)) {
  RecoverInterruptedMaintenance(folder_);
  ReadPlantFolders();
}

void DbMaintenance::ReadPlantFolders() { plantFolders_ = dm_.ListPlantFolders(folder_); }

void DbMaintenance::log(const QString &line, bool clear) {
  if (onLog) onLog(line, clear);
}

bool DbMaintenance::otherUsersRunning(bool holdingFolder) {
  // Workstations connected to the folder, excluding this workstation's number. Any entry,
  // including the maintenance marker, shows the message and makes the result true.
  QStringList others = ConnectedWorkstations(folder_, WorkstationNumber());
  if (!holdingFolder && DataFolderLocked(folder_)) others.prepend(kOtherMaintenance);
  if (others.isEmpty()) return false;
  reportOtherUsers(others);
  return true;
}

QString DbMaintenance::backupDialogFolder() const {
  const QString last = dm_.WorkstationSettings().ReadString(kSystem, "BkUpDir", QString());
  // The stored BkUpDir is used only when it is an absolute path to an existing folder that is not
  // the program folder. Otherwise the documents folder is used, or the home folder when documents
  // does not exist.
  if (QDir::isAbsolutePath(last) && QFileInfo(last).isDir() && QDir(last) != QDir(dm_.HomeDir()))
    return IncludeBackslash(last);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return IncludeBackslash(QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

void DbMaintenance::reportOtherUsers(const QStringList &who) { InformationBox(kOtherUsers + "\n\n" + who.join('\n')); }

bool DbMaintenance::ChangeDataFolder(const QString &path) {
  // The checks run in order. An empty or root target is refused silently, the program folder with
  // a message, and an unchanged folder or a failed CheckDataFolder silently. Only after all of
  // these is the alias written and folder_ switched.
  const QString target = IncludeBackslash(path.trimmed());
  if (target.isEmpty() || target == "/") return false;
  if (QDir(target) == QDir(dm_.HomeDir())) {
    ErrorBox("Data cannot be stored in the program folder. Choose another path.");
    return false;
  }
  if (target == folder_ || !CheckDataFolder(target)) return false;
  // The alias stores the absolute form, so a relative path typed in does not depend on the working
  // directory.
  const QString folder = IncludeBackslash(QFileInfo(target).absoluteFilePath());
  // This workstation's alias: the program folder's file is every user's default.
  storage::WriteAlias(dm_.AliasFiles(), "QUENDA", folder, storage::kTypeAdt);
  folder_ = folder;
  RecoverInterruptedMaintenance(folder_);
  ReadPlantFolders();
  return true;
}

bool DbMaintenance::connect(db::Connection &connection, const QString &folder) {
  log("Connecting to server...");
  // Disconnects first so the connection can be pointed at the new folder. A DbError is logged and
  // becomes false; any other exception propagates to the caller.
  connection.disconnectDatabase();
  connection.setPath(folder);
  connection.setServerType("Local");
  try {
    connection.connectDatabase();
    log("... connected " + connection.connectionType());
    return true;
  } catch (const db::DbError &e) {
    log("... " + e.message());
    log("... unable to connect.");
    return false;
  }
}

void DbMaintenance::checkDatabase(db::Connection &connection, const QString &folder, const QString &structureFile,
                                  bool plant) {
  // A failed connect skips the whole check. Once connected, any std::exception in the structure,
  // revision or audit step is logged, the remaining steps are skipped, and the connection is still
  // closed.
  if (!connect(connection, folder)) return;
  try {
    if (!storage::VerifyStructure(folder, dm_.HomeDir() + structureFile, true, "Local",
                                  [this](const QString &text) { log(text); }))
      log("Exception occured during table check!");
    log("Checking data revision number...");
    const int revision = dm_.ReadDBRevision(folder);
    // Example: a folder reporting revision 0 is logged as updating to revision 1 and handed to the
    // update routine with 0.
    if (revision != kCurrentRevision) {
      log(QString("...Updating database to revision %1").arg(kCurrentRevision));
      if (plant) dm_.UpdatePlantRevision(folder, revision);
      else dm_.UpdateOpsRevision(folder, revision);
    }
    log("Checking the audit trail...");
    log(storage::CheckAuditTrail(folder).text);
  } catch (const std::exception &) {
    log("Exception occured during table check!");
  }
  log("Disconnecting from server...");
  connection.disconnectDatabase();
}

void DbMaintenance::CheckFiles() {
  if (otherUsersRunning(false)) return;
  if (!ConfirmOkCancel("Preparing to verify and update database files. Proceed?")) return;
  QString failure;
  {
    Operation operation(*this);
    if (!operation.start()) return;
    operation.run();
    log("***** CHECKING TABLES *****", true);
    try {
      log("Checking folders...");
      const std::pair<const char *, const char *> folders[] = {
          {"Updates", "Unable to create Updates folder [%1]."},
          {"Filters", "Unable to create Filter folder [%1]."},
          {"Templates", "Unable to create Templates folder [%1]."},
          {"Code", "Unable to create Code folder [%1]."}};
      // mkpath also succeeds when the folder already exists. Only a real failure throws, and its
      // message carries the full path.
      for (const auto &[name, text] : folders)
        if (!QDir().mkpath(folder_ + name)) throw std::runtime_error(QString(text).arg(folder_ + name).toStdString());
      log("Checking standard tables...");
      dm_.CopyCoreData(folder_);
      checkDatabase(dm_.adcOps, folder_, "Quenda.ads", false);
      // checkDatabase has just connected and closed dm_.adcOps, so the semaphore file is created
      // again before the plants are checked.
      operation.renewSemaphore();
      for (const QString &plant : plantFolders_) {
        const QString path = folder_ + plant + "/";
        // mid(1) drops the leading "~" of the plant folder name.
        log("CHECKING PLANT TABLES: " + plant.mid(1) + "...");
        // Each plant in turn becomes the plant alias before its tables are copied and checked.
        storage::WriteAlias(dm_.AliasFiles(), "QUENDAPLANT", path, storage::kTypeAdt);
        log("Checking standard tables...");
        // Unlike the data folder's own folders above, a failure to create these is not reported.
        QDir().mkpath(path + "Photos");
        QDir().mkpath(path + "Validation");
        try {
          dm_.CopyPlantStandardTables(path);
        } catch (const std::exception &) {
          log("Exception occured during table check!");
        }
        checkDatabase(dm_.adcPlant, path, "QuendaPlant.ads", true);
      }
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
    }
    log("***** END CHECKING TABLES *****");
  }
  if (!failure.isEmpty()) ErrorBox(failure);
}

void DbMaintenance::packDatabase(const QString &folder) {
  // A failed connect skips the folder silently. On any exception the connection is closed before
  // rethrowing, so PackFiles stops at the first failing folder with nothing left open.
  if (!connect(adcMaint, folder)) return;
  try {
    for (const QString &table : storage::ListTables(folder, storage::kTypeAdt, true)) {
      log("Packing & Reindexing " + table + "...");
      // Nobody else may have the table open while its rows are purged.
      const storage::ExclusiveUse exclusive(adcMaint, table, this);
      adcMaint.deletedRows().pack(table);
    }
    // SQLite gives back the space of purged rows for the whole file at once.
    adcMaint.compact();
  } catch (...) {
    adcMaint.disconnectDatabase();
    throw;
  }
  log("Disconnecting from server...");
  adcMaint.disconnectDatabase();
}

void DbMaintenance::PackFiles() {
  if (otherUsersRunning(false)) return;
  if (!ConfirmOkCancel("Preparing to pack and index Quenda Database files. Proceed?")) return;
  QString failure;
  {
    Operation operation(*this);
    if (!operation.start()) return;
    operation.run();
    log("***** PACKING/INDEXING COMMON TABLES *****", true);
    try {
      packDatabase(folder_);
      for (const QString &plant : plantFolders_) {
        log("PACKING/INDEXING PLANT TABLES: " + plant.mid(1) + "...");
        packDatabase(folder_ + plant + "/");
      }
      // Logged only on success. After a failure the end line is skipped and the error box follows.
      log("***** END INDEXING TABLES *****");
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
    }
  }
  if (!failure.isEmpty()) ErrorBox(failure);
}

void DbMaintenance::BackupFiles() {
  backup([this]() -> std::optional<QString> {
    // Proposes "Quenda" plus today's date as yyyyMMdd in the dialog folder. The chosen name has
    // its last extension replaced with .qbk.
    const QString proposed = backupDialogFolder() + "Quenda" + QDate::currentDate().toString("yyyyMMdd") + ".qbk";
    const std::optional<QString> chosen = prompter().saveFile("Backup Quenda Database", proposed, kBackupFilter);
    if (!chosen) return std::nullopt;
    return withQbkExtension(*chosen);
  });
}

bool DbMaintenance::BackupTo(const QString &archive) {
  // The batch name is used exactly as given, without the .qbk rewrite.
  return backup([&] { return std::optional<QString>(archive); });
}

bool DbMaintenance::backup(const std::function<std::optional<QString>()> &chooseArchive) {
  if (otherUsersRunning(false)) return false;
  TIniOut &settings = dm_.WorkstationSettings();
  QString failure;
  {
    Operation operation(*this);
    // The folder is held before the archive is chosen. Cancelling the dialog or declining the
    // overwrite question returns false without a message, and the destructor releases the folder.
    if (!operation.start()) return false;
    const std::optional<QString> archive = chooseArchive();
    if (!archive) return false;
    operation.run();
    // The old archive is replaced only by a complete new one, so it is not deleted here.
    if (QFileInfo::exists(*archive) &&
        !ConfirmYesNo("Are you sure you want to overwrite the existing backup [" + *archive + "]?"))
      return false;
    try {
      std::unique_ptr<ArchiveProgress> progress =
          showProgress ? showProgress("Creating Quenda Database Backup...") : nullptr;
      // Written before the backup runs, so the next dialog opens at this location even when this
      // attempt fails.
      settings.WriteString(kSystem, "BkUpDir", QFileInfo(*archive).absolutePath());
      settings.WriteString(kSystem, "BkUpFile", QFileInfo(*archive).fileName());
      BackupDataFolder(folder_, *archive, progress.get());
      // Closes the progress window before the last setting is written.
      progress.reset();
      // LastBackup is written only after BackupDataFolder returns, so a failed or cancelled backup
      // keeps the previous day number. The day number is floored to a whole day.
      settings.WriteInteger(kSystem, "LastBackup", int(std::floor(DateToDayNumber(QDate::currentDate()))));
      return true;
    } catch (const ArchiveCancelled &) {
      // The user stopped it: the previous archive is still there, nothing to say.
      return false;
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
    }
  }
  // Only the std::exception path reaches this line, with the folder already released.
  ErrorBox(failure);
  return false;
}

void DbMaintenance::RestoreFromBackup() {
  const RestoreOutcome outcome =
      restore([this] { return prompter().openFile("Restore Quenda Database", backupDialogFolder(), kBackupFilter); });
  // NotRun covers every case in which the folder was not touched: others connected, the warning
  // declined, the folder not taken, or the dialog cancelled.
  if (outcome == RestoreOutcome::NotRun) return;
  // Also after a failed restore: the folder is as it was, and the user may still want it checked.
  ReadPlantFolders();
  if (ConfirmYesNo("Run Check Files on the restored files?")) CheckFiles();
  if (ConfirmYesNo("Reindex and Pack restored files?")) PackFiles();
}

bool DbMaintenance::RestoreFrom(const QString &archive) {
  const RestoreOutcome outcome = restore([&] { return std::optional<QString>(archive); });
  // The plant folders are reread whatever the outcome, including NotRun.
  ReadPlantFolders();
  return outcome == RestoreOutcome::Done;
}

DbMaintenance::RestoreOutcome DbMaintenance::restore(const std::function<std::optional<QString>()> &chooseArchive) {
  if (otherUsersRunning(false)) return RestoreOutcome::NotRun;
  // Unlike backup, the warning comes before the folder is held, and the archive is chosen only
  // after the run has started.
  if (confirmRestore && !confirmRestore()) return RestoreOutcome::NotRun;
  QString failure;
  {
    Operation operation(*this);
    if (!operation.start()) return RestoreOutcome::NotRun;
    operation.run();
    const std::optional<QString> chosen = chooseArchive();
    if (!chosen) return RestoreOutcome::NotRun;
    try {
      std::unique_ptr<ArchiveProgress> progress = showProgress ? showProgress("Reading Quenda Backup...") : nullptr;
      // The program folder is passed as the place where the structure files are found.
      RestoreDataFolder(*chosen, folder_, dm_.HomeDir(), progress.get());
      return RestoreOutcome::Done;
    } catch (const ArchiveCancelled &) {
      failure = "The restore was cancelled. The data folder is unchanged.";
    } catch (const std::exception &e) {
      failure = "An error occured while reading backup file [" + *chosen + "]. Make sure you have disk #1 inserted.\n\n" +
                QString::fromUtf8(e.what());
    }
  }
  // Both a cancellation and an error show a message and return Failed.
  ErrorBox(failure);
  return RestoreOutcome::Failed;
}

} // namespace quenda
