#pragma once
#include "db/connection.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quenda {

class ArchiveProgress;
class TdmOps;

// The database manager's work on a data folder: changing the folder, Check Files, Reindex &
// Pack, Backup and Restore. The window shows it; the rules live here so they run headless.
//
// Each operation holds the data folder for itself while it runs ("DM.TXT" with its lock and
// this workstation's semaphore file) and refuses to start while other workstations are
// really connected.
class DbMaintenance {
public:
  DbMaintenance(TdmOps &dm, const QString &dataFolder);

  QString DataFolder() const { return folder_; }
  // The plant/unit folders ("~" names) of the data folder, as last read.
  QStringList PlantFolders() const { return plantFolders_; }
  void ReadPlantFolders();

  // Makes path the folder worked on and this workstation's data folder alias, which the
  // program connects to afterwards; false when refused or unchanged. The program folder is
  // refused; a missing folder is created after asking.
  bool ChangeDataFolder(const QString &path);

  void CheckFiles();
  void PackFiles();
  void BackupFiles();
  void RestoreFromBackup();
  // The batch tool's backup and restore: the same holding of the folder and the same archive
  // rules, with the archive named up front. False, after the message, when refused or failed.
  bool BackupTo(const QString &archive);
  bool RestoreFrom(const QString &archive);

  // A progress line; clear starts a new log.
  std::function<void(const QString &line, bool clear)> onLog;
  // An operation starts (true) or ends (false): controls and cursor follow.
  std::function<void(bool running)> onRunning;
  // The restore warning; true to go ahead.
  std::function<bool()> confirmRestore;
  // The archive progress window, shown with caption while the returned object lives.
  std::function<std::unique_ptr<ArchiveProgress>(const QString &caption)> showProgress;

private:
  class Operation;
  void log(const QString &line, bool clear = false);
  // Tells the user who else is in the folder; true when anybody is.
  bool otherUsersRunning(bool holdingFolder);
  void reportOtherUsers(const QStringList &who);
  // Where the backup and restore dialogs open: the folder of the last backup, else the user's
  // documents; never the program folder.
  QString backupDialogFolder() const;
  bool backup(const std::function<std::optional<QString>()> &chooseArchive);
  enum class RestoreOutcome { NotRun, Done, Failed };
  RestoreOutcome restore(const std::function<std::optional<QString>()> &chooseArchive);
  bool connect(db::Connection &connection, const QString &folder);
  void checkDatabase(db::Connection &connection, const QString &folder, const QString &structureFile, bool plant);
  void packDatabase(const QString &folder);

  TdmOps &dm_;
  QString folder_;
  QStringList plantFolders_;
  db::Connection adcMaint;
};

} // namespace quenda
