// The connect sequence: data path, operations database, plant/unit database, revisions.
#include "base/data_folder_lock.h"
#include "base/path_helpers.h"
#include "base/prompts.h"
#include "base/workstation.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "shell/data_module.h"
#include "shell/messages.h"
#include "shell/session_folders.h"
#include "shell/settings_file.h"
#include "shell/shell_ui.h"
#include "storage/alias_file.h"
#include "storage/structure_file.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quenda {

namespace {
constexpr int kCurrentRevision = 1;

// Shows the working window for the life of the object and puts everything back afterwards,
// however the operation ends.
class WorkingScope {
public:
  WorkingScope() = default;
  ~WorkingScope() {
    shellUi().hideWorking();
    if (hourglass_) shellUi().setHourglass(false);
  }
  void show(const QString &caption, const QString &status, int animation) {
    shellUi().showWorking(caption, status, false, animation, false);
  }
  void hourglass() {
    if (!hourglass_) shellUi().setHourglass(true);
    hourglass_ = true;
  }

private:
  bool hourglass_ = false;
};

// A check or repair that stopped with an error leaves the database closed; the user learns
// why (a repair refused to keep data names its table and field) instead of seeing only
// "(not connected)".
void structureCheckFailed(const std::exception &error) {
  shellUi().hideWorking();
  ErrorBox(QString(msg::k1003) + "\n\n" + QString::fromUtf8(error.what()));
}
} // namespace

bool TdmOps::SetupDataPath() {
  dataPathValid_ = false;
  optionsLocked_ = false;
  dbIniFile_.clear();
  CloseDatabases();
  try {
    int type = storage::kTypeAdt;
    QString path;
    if (!storage::ReadAlias(AliasFiles(), "QUENDA", path, type)) {
      path = DefaultDataPath();
      // The answer is not checked: on Cancel the proposed folder stays.
      shellUi().askDataPath(path, QString());
      path = IncludeBackslash(path);
      storage::WriteAlias(AliasFiles(), "QUENDA", path, storage::kTypeAdt);
    }
    if (path.isEmpty()) return false;
    dataPath_ = IncludeBackslash(path);
    // A database manager killed half-way must not keep the folder from everyone.
    RecoverInterruptedMaintenance(dataPath_);
    adcOps.setPath(dataPath_);
    // A No to creating the folder needs no message: the user chose it.
    if (!CheckDataFolder(dataPath_)) return false;
    if (!QDir().mkpath(UpdatePath()))
      throw std::runtime_error(QString("Unable to create Updates folder [%1].").arg(UpdatePath()).toStdString());
    CopyCoreData(dataPath_);
    dataIsLocal_ = isLocalPath(dataPath_);
    dbIniFile_ = dataPath_ + "DB.ini";
    optionsLocked_ = ReadOptionsLockDate(dataPath_, optionsLockDate_);
    dataPathValid_ = true;
    return true;
  } catch (const std::exception &e) {
    // The status bar says "(invalid path)"; the message says why (a folder or settings file
    // that cannot be written), so the user can fix it and try the same path again.
    dbIniFile_.clear();
    dataPathValid_ = false;
    ErrorBox(QString::fromUtf8(e.what()));
    return false;
  }
}

void TdmOps::CopyCoreData(const QString &folder) {
  if (!QFile::exists(folder + "DB.ini"))
    CopyFolderFiles(CoreDataPath(), folder, "DB.ini", false);
  CopyFolderFiles(CoreDataPath(), folder, "*.*", false);
}

void TdmOps::CopyPlantStandardTables(const QString &folder) {
  CopyFolderFiles(CoreDataPath() + "Plant/", folder, "*.*", false);
}

void TdmOps::ChangeDataPath(const QString &path) {
  const QString target = IncludeBackslash(QFileInfo(path).absoluteFilePath());
  if (target == dataPath_) return;
  if (!CheckDataFolder(target)) return;
  try {
    storage::WriteAlias(AliasFiles(), "QUENDA", target, storage::kTypeAdt);
  } catch (const std::exception &e) {
    // The session reconnects to the folder it had; the user learns why it did not change.
    ErrorBox(QString::fromUtf8(e.what()));
  }
}

bool TdmOps::connectOps(bool fromLogin) {
  if (adcOps.isConnected()) return true;
  adcOps.connectDatabase();
  if (!CreateSemaphoreFile(dataPath_, semaphoreNumber_)) {
    adcOps.disconnectDatabase();
    if (fromLogin) return false;
    throw std::runtime_error(QString(msg::k1000).arg(dataPath_).toStdString());
  }
  return true;
}

void TdmOps::opsDisconnected() {
  if (!dataPath_.isEmpty()) DeleteSemaphoreFile(dataPath_, semaphoreNumber_);
}

void TdmOps::OpenOpsDatabase() {
  WorkingScope working;
  working.show("Connecting to Common database...", QString(), 1);
  if (!adcOps.isConnected()) adcOps.setServerType("Local");
  try {
    connectOps(false);
  } catch (const db::DbError &) {
    shellUi().hideWorking();
    ErrorBox(QString(msg::k1001).arg(dataPath_));
    return;
  }
  shellUi().hideWorking();

  if (QFile::exists(dataPath_ + "DM.TXT")) {
    adcOps.disconnectDatabase();
    ErrorBox(msg::k1008);
    return;
  }

  tblUsers.close();
  working.show("Checking Table Structure...", "Working...", 0);
  working.hourglass();

  const int storedRevision = ReadIniInteger(dbIniFile_, "Update", "Structure", 0);
  const QString structureFile = HomeDir() + "Quenda.ads";
  const int fileRevision = storage::ReadStructureRevision(structureFile);
  if (fileRevision < storedRevision) {
    ErrorBox(msg::k1010);
    adcOps.disconnectDatabase();
    return;
  }
  try {
    if (!verifyStructure(dataPath_, structureFile, dataIsLocal_)) {
      ErrorBox(msg::k1003);
      adcOps.disconnectDatabase();
      return;
    }
  } catch (const std::exception &e) {
    adcOps.disconnectDatabase();
    structureCheckFailed(e);
    return;
  }
  // Written only after a successful check, so the stored revision never goes down.
  if (fileRevision > storedRevision) WriteIniInteger(dbIniFile_, "Update", "Structure", fileRevision);
  if (!checkRevision(dataPath_, false)) adcOps.disconnectDatabase();
}

// Reads the database revision of folder and brings it to the current one when the data is
// local; false (after its message) when the database must stay closed.
bool TdmOps::checkRevision(const QString &folder, bool plant) {
  shellUi().setWorkingStatus("Checking database revision number...");
  int revision = -1;
  try {
    revision = ReadDBRevision(folder);
  } catch (const db::Abort &) {
    return false;
  } catch (const db::DbError &) {
    return false;
  }
  (plant ? plantRevision_ : opsRevision_) = revision;
  if (revision == -1) {
    ErrorBox(msg::k1004);
    return false;
  }
  if (revision == kCurrentRevision) return true;
  if (!dataIsLocal_) {
    ErrorBox(msg::k1005);
    return false;
  }
  shellUi().setWorkingStatus(QString("...Updating database to revision %1").arg(kCurrentRevision));
  if (plant) UpdatePlantRevision(folder, revision);
  else UpdateOpsRevision(folder, revision);
  (plant ? plantRevision_ : opsRevision_) = kCurrentRevision;
  return true;
}

db::Connection &TdmOps::connectionFor(const QString &folder) {
  if (QDir(folder) == QDir(adcPlant.path()) && adcPlant.isConnected()) return adcPlant;
  return adcOps;
}

int TdmOps::ReadDBRevision(const QString &folder) {
  db::Connection &connection = connectionFor(folder);
  db::Table rev(connection, "Rev.ADT");
  try {
    rev.open();
  } catch (const std::exception &) {
    throw db::Abort();
  }
  if (rev.isEmpty() && !dbIniFile_.isEmpty()) {
    rev.append();
    rev.fieldByName("DBVersion").setValue(ReadIniInteger(dbIniFile_, "System", "DBVersion", 0));
    rev.post();
  }
  rev.first();
  return rev.isEmpty() ? -1 : rev.fieldByName("DBVersion").asInteger();
}

void TdmOps::WriteDBRevision(const QString &folder, int revision) {
  db::Table rev(connectionFor(folder), "Rev.ADT");
  rev.open();
  if (rev.isEmpty()) rev.append();
  else rev.edit();
  rev.fieldByName("DBVersion").setValue(revision);
  rev.post();
}

void TdmOps::runUpdateScripts(db::Query &query, const QString &prefix, int current) {
  for (int n = current + 1; n <= kCurrentRevision; ++n) {
    const QString name = prefix + QString::number(n);
    if (!LoadSQLScript(query, name, true)) continue;
    try {
      query.prepare();
      query.execSql();
    } catch (const db::DbError &e) {
      if (e.code() != db::ErrorCode::IgnorableInUpdateScript) SQLErrorBox(name, e.message());
    }
    query.unprepare();
  }
}

void TdmOps::UpdateOpsRevision(const QString &folder, int current) {
  runUpdateScripts(qryOps, "dbCommonUD", current);
  WriteDBRevision(folder, kCurrentRevision);
}

void TdmOps::UpdatePlantRevision(const QString &folder, int current) {
  runUpdateScripts(qryPlant, "dbPlantUD", current);
  WriteDBRevision(folder, kCurrentRevision);
}

bool TdmOps::SetOpsTablesActive(bool active) {
  db::Table *tables[] = {&tblOptions, &tblPlant, &tblReportTemplates, &tblExamDefinition,
                         &tblEDLookup};
  try {
    for (db::Table *t : tables) t->setActive(active);
    return true;
  } catch (const db::DbError &e) {
    ErrorBox(QString(msg::k1007).arg(e.message()));
    return false;
  }
}

void TdmOps::OpenPlantDatabase() {
  adcPlant.disconnectDatabase();
  if (!tblPlant.isActive() || !tblPlant.findKey({plantCode_})) return;
  plantName_ = tblPlant.fieldByName("PLANT_NAME").asString();
  const QString folder = PlantPath();
  if (!CheckDataFolder(folder)) return;
  try {
    storage::WriteAlias(AliasFiles(), "QUENDAPLANT", folder, storage::kTypeAdt);
  } catch (const std::exception &e) {
    // Only other tools read this alias: the plant/unit still opens, but the user is told.
    ErrorBox(QString::fromUtf8(e.what()));
  }
  adcPlant.setPath(folder);

  WorkingScope working;
  working.show("Connecting to Plant/Unit database...", QString(), 1);
  adcPlant.setServerType("Local");
  try {
    adcPlant.connectDatabase();
  } catch (const db::DbError &) {
    shellUi().hideWorking();
    ErrorBox(QString(msg::k1001).arg(folder));
    return;
  }
  shellUi().hideWorking();

  working.show("Preparing database...", "Working...", 0);
  working.hourglass();
  shellUi().setWorkingStatus("Checking standard tables...");
  try {
    CopyPlantStandardTables(folder);
    if (!verifyStructure(folder, HomeDir() + "QuendaPlant.ads", dataIsLocal_)) {
      ErrorBox(msg::k1003);
      adcPlant.disconnectDatabase();
    }
  } catch (const std::exception &e) {
    adcPlant.disconnectDatabase();
    structureCheckFailed(e);
  }
  if (adcPlant.isConnected()) {
    QDir().mkpath(PhotoPath());
    QDir().mkpath(ValidationPath());
    if (!checkRevision(folder, true)) adcPlant.disconnectDatabase();
  }
  LoadComponentsView();
  SetPlantTablesActive(adcPlant.isConnected());
}

void TdmOps::ClosePlantDatabase() {
  if (adcPlant.isConnected()) SaveComponentsView();
  SetPlantTablesActive(false);
  adcPlant.disconnectDatabase();
}

void TdmOps::CloseDatabases() {
  ClosePlantDatabase();
  SetOpsTablesActive(false);
  tblUsers.close();
  adcOps.disconnectDatabase();
  userLoggedIn_ = false;
}

void TdmOps::ConnectAndLogin(bool askPath) {
  const bool pathOk = askPath ? SetupDataPath() : true;
  if (onSessionChanged) onSessionChanged();
  const bool loggedIn = pathOk && Login();
  // Without a user nobody works on the data: the folder is not held (no semaphore file).
  if (pathOk && !loggedIn) adcOps.disconnectDatabase();
  if (loggedIn) {
    OpenOpsDatabase();
    if (adcOps.isConnected()) {
      const bool opened = SetOpsTablesActive(true);
      shellUi().processEvents();
      if (opened) OpenPlantDatabase();
      else adcOps.disconnectDatabase();
    }
  }
  if (onConnectFinished) onConnectFinished();
}

} // namespace quenda
