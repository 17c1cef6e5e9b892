// The database manager as its user meets it: the window's four operations on a data folder
// with two plants, the folder change, and keeping other workstations out.
#include "admin/archive_progress.h"
#include "admin/windows/frm_db_maint.h"
#include "base/data_folder_lock.h"
#include "base/day_numbers.h"
#include "base/path_helpers.h"
#include "base/folder_swap.h"
#include "base/ini_out.h"
#include "base/workstation.h"
#include "db/catalog.h"
#include "db/query.h"
#include "shell/messages.h"
#include "shell/shell_fixture.h"
#include "storage/alias_file.h"
#include "storage/table_files.h"
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QSysInfo>

using namespace quenda;

namespace {

class DbManagerTest : public ShellFixture {
protected:
  // A data folder with one user and the plants ABC unit 1 and XYZ unit 2, each with a
  // history row, closed as the main window leaves it before showing the manager.
  TdmOps &twoPlants() {
    TdmOps &dm = preparedModule();
    connect(dm);
    EXPECT_TRUE(dm.OpsConnected());
    addPlant(dm, "ABC", "Alpha");
    addPlant(dm, "XYZ", "Xray");
    for (const auto &[code, unit] : {std::pair{"ABC", "1"}, std::pair{"XYZ", "2"}}) {
      dm.SetPlant(code, unit, QString());
      prompter.answer(MsgButton::Yes);  // create the plant/unit folder
      dm.OpenPlantDatabase();
      EXPECT_TRUE(dm.PlantConnected());
    }
    dm.CloseDatabases();
    setDmOps(&dm);
    prompter.clear();
    return dm;
  }
  void TearDown() override {
    setDmOps(nullptr);
    ShellFixture::TearDown();
  }

  static int count(db::Connection &connection, const QString &table) {
    db::Statement statement = connection.prepare("SELECT COUNT(*) FROM \"" + table + "\"");
    return statement.step() ? statement.value(0).toInt() : -1;
  }

  static QStringList lines(TfrmDBMaint &window) { return window.Memo1->toPlainText().split('\n'); }

  // The users of the data folder.
  static QStringList userNames(const QString &dataPath) {
    db::Connection connection;
    connection.setPath(dataPath);
    connection.connectDatabase();
    db::Query query(connection);
    query.setSql("SELECT USERNAME FROM QUENDAPS ORDER BY USERNAME");
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next()) names << query.fieldByName("USERNAME").asString();
    return names;
  }

  // Nothing of an operation may stay behind in the folder.
  static void expectFolderReleased(const QString &dataPath) {
    EXPECT_FALSE(QFileInfo::exists(dataPath + "DM.TXT"));
    EXPECT_FALSE(QFileInfo::exists(SemaphoreFilePath(dataPath, WorkstationNumber())));
  }

  // A second process announcing workstation number on the folder, with user logged in.
  void startWorkstation(QProcess &process, const QString &dataPath, quint32 number, const QString &user = {}) {
    process.setProgram(QCoreApplication::applicationDirPath() + "/db_manager_child");
    process.setArguments(QStringList{"semaphore", dataPath, QString::number(number)} + (user.isEmpty() ? QStringList() : QStringList{user}));
    process.start();
    ASSERT_TRUE(process.waitForReadyRead(30000));
    ASSERT_EQ(process.readLine().trimmed(), "ready");
  }
};

TEST_F(DbManagerTest, CheckPackBackupAndRestoreAsAnAdministratorUsesThem) {
  TdmOps &dm = twoPlants();
  const QString data = dm.DataPath();
  TfrmDBMaint window(dm, data, "QUENDA");
  EXPECT_EQ(window.windowTitle(), "Quenda Database Manager");
  EXPECT_EQ(window.maintenance().PlantFolders(), (QStringList{"~ABC1", "~XYZ2"}));
  QList<bool> closeEnabledWhileLogging;
  QObject::connect(window.Memo1, &QPlainTextEdit::textChanged, [&] { closeEnabledWhileLogging << window.btnClose->isEnabled(); });

  // Check Files: a plant database that lost its history table gets it back, and one that
  // gained a trigger of someone else's loses it.
  storage::DeleteTableFiles("HISTORY", data + "~XYZ2/");
  {
    db::Connection plant;
    plant.setPath(data + "~ABC1/");
    plant.connectDatabase();
    plant.exec("CREATE TRIGGER WIPE AFTER INSERT ON HISTORY BEGIN DELETE FROM EXAMS; END");
  }
  prompter.answer(MsgButton::Ok);
  window.btnCheckTables->click();
  EXPECT_EQ(prompter.texts().first(), "Preparing to verify and update database files. Proceed?");
  QStringList log = lines(window);
  EXPECT_EQ(log.first(), "***** CHECKING TABLES *****");
  EXPECT_EQ(log.last(), "***** END CHECKING TABLES *****");
  for (const char *line : {"Checking folders...", "Checking standard tables...", "Connecting to server...", "... connected Local",
                           "Checking data revision number...", "Disconnecting from server...", "CHECKING PLANT TABLES: ABC1...",
                           "CHECKING PLANT TABLES: XYZ2...", "--trigger WIPE is not the program's own",
                           "...removing trigger WIPE"})
    EXPECT_TRUE(log.contains(line)) << line;
  EXPECT_FALSE(log.contains("Exception occured during table check!"));
  EXPECT_TRUE(storage::ListTables(data + "~XYZ2/", storage::kTypeAdt, false).contains("HISTORY"));
  for (const char *folder : {"Updates", "Filters", "Templates", "Code", "~ABC1/Photos", "~XYZ2/Validation"})
    EXPECT_TRUE(QFileInfo(data + folder).isDir()) << folder;
  EXPECT_FALSE(closeEnabledWhileLogging.isEmpty());
  EXPECT_FALSE(closeEnabledWhileLogging.contains(true));
  EXPECT_TRUE(window.btnClose->isEnabled());
  expectFolderReleased(data);

  // Reindex & Pack: deleted rows are purged.
  {
    db::Connection ops;
    ops.setPath(data);
    ops.connectDatabase();
    db::Table plants(ops, "plant.ADT");
    plants.open();
    ASSERT_TRUE(plants.locate("PLANT_CODE", "XYZ"));
    plants.deleteRecord();
    EXPECT_EQ(count(ops, db::Catalog::shadowTableName("PLANT")), 1);
  }
  prompter.clear();
  prompter.answer(MsgButton::Ok);
  window.btnIndexTables->click();
  EXPECT_EQ(prompter.texts().first(), "Preparing to pack and index Quenda Database files. Proceed?");
  log = lines(window);
  EXPECT_EQ(log.first(), "***** PACKING/INDEXING COMMON TABLES *****");
  EXPECT_TRUE(log.contains("Packing & Reindexing PLANT.ADT..."));
  EXPECT_TRUE(log.contains("PACKING/INDEXING PLANT TABLES: ABC1..."));
  EXPECT_EQ(log.last(), "***** END INDEXING TABLES *****");
  {
    db::Connection ops;
    ops.setPath(data);
    ops.connectDatabase();
    EXPECT_EQ(count(ops, db::Catalog::shadowTableName("PLANT")), 0);
  }
  expectFolderReleased(data);

  // Backup: a name with another extension is written as .qbk; the settings remember it.
  const QString backups = root.path() + "backups/";
  QDir().mkpath(backups);
  prompter.clear();
  prompter.answerFile(backups + "monday.zip");
  window.btnBackupTables->click();
  ASSERT_FALSE(prompter.questions().empty());
  EXPECT_EQ(prompter.questions().front().caption, "Backup Quenda Database");
  EXPECT_TRUE(prompter.questions().front().initial.endsWith("Quenda" + QDate::currentDate().toString("yyyyMMdd") + ".qbk"));
  EXPECT_TRUE(QFileInfo::exists(backups + "monday.qbk"));
  EXPECT_FALSE(QFileInfo::exists(backups + "monday.zip"));
  TIniOut &settings = dm.WorkstationSettings();
  EXPECT_EQ(IncludeBackslash(settings.ReadString("System", "BkUpDir", "")), backups);
  EXPECT_EQ(settings.ReadString("System", "BkUpFile", ""), "monday.qbk");
  EXPECT_EQ(settings.ReadInteger("System", "LastBackup", 0), int(DateToDayNumber(QDate::currentDate())));
  expectFolderReleased(data);

  // Restore: what was added since the backup is gone; both follow-ups are offered.
  addUser(data, "LATER", "PW", {});
  ASSERT_TRUE(userNames(data).contains("LATER"));
  bool warned = false;
  window.maintenance().confirmRestore = [&] { return warned = true; };
  prompter.clear();
  prompter.answerFile(backups + "monday.qbk");
  window.btnRestoreTables->click();
  EXPECT_TRUE(warned);
  EXPECT_EQ(prompter.questions().front().caption, "Restore Quenda Database");
  EXPECT_TRUE(prompter.texts().contains("Run Check Files on the restored files?"));
  EXPECT_TRUE(prompter.texts().contains("Reindex and Pack restored files?"));
  EXPECT_EQ(userNames(data), QStringList{"JSMITH"});
  EXPECT_EQ(window.maintenance().PlantFolders(), (QStringList{"~ABC1", "~XYZ2"}));
  expectFolderReleased(data);

  // And the program starts on the restored folder.
  connect(dm);
  EXPECT_TRUE(dm.OpsConnected());
}

// The user stops a backup while the archive is being written (items are reported a second
// time then): the previous archive stays, and no backup is recorded.
class CancellingProgress : public ArchiveProgress {
public:
  void itemProgress(const QString &, const QString &name, int) override {
    if (seen.contains(name)) writing = true;
    seen.insert(name);
  }
  void finished() override {}
  bool cancelled() override { return writing; }
  QSet<QString> seen;
  bool writing = false;
};

TEST_F(DbManagerTest, CancelledBackupKeepsThePreviousArchive) {
  TdmOps &dm = twoPlants();
  DbMaintenance manager(dm, dm.DataPath());
  manager.showProgress = [](const QString &) { return std::make_unique<CancellingProgress>(); };
  const QString archive = root.path() + "old.qbk";
  { QFile old(archive); old.open(QIODevice::WriteOnly); old.write("previous"); }
  prompter.answerFile(archive);
  prompter.answer(MsgButton::Yes);  // overwrite
  manager.BackupFiles();
  EXPECT_TRUE(prompter.texts().contains("Are you sure you want to overwrite the existing backup [" + archive + "]?"));
  QFile kept(archive);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "previous");
  EXPECT_EQ(dm.WorkstationSettings().ReadInteger("System", "LastBackup", 0), 0);
  EXPECT_EQ(QDir(root.path()).entryList({".old.qbk*", ".quenda-backup-*"}, QDir::AllEntries | QDir::Hidden), QStringList{});
  expectFolderReleased(dm.DataPath());
}

TEST_F(DbManagerTest, SecondConnectionIsRefusedWhileAnOperationHoldsTheFolder) {
  TdmOps &dm = twoPlants();
  DbMaintenance manager(dm, dm.DataPath());
  bool tried = false;
  manager.showProgress = [&](const QString &) -> std::unique_ptr<ArchiveProgress> {
    // The backup holds the folder now: a workstation that starts is turned away.
    prompter.clear();
    connect(dm);
    tried = true;
    EXPECT_FALSE(dm.OpsConnected());
    EXPECT_TRUE(prompter.texts().contains(msg::k1008));
    return nullptr;
  };
  prompter.answerFile(root.path() + "b.qbk");
  manager.BackupFiles();
  EXPECT_TRUE(tried);
  EXPECT_TRUE(QFileInfo::exists(root.path() + "b.qbk"));
  // Once it is done the workstation gets in.
  prompter.clear();
  connect(dm);
  EXPECT_TRUE(dm.OpsConnected());
}

TEST_F(DbManagerTest, StaleSemaphoreFileDoesNotBlockALiveOneDoes) {
  TdmOps &dm = twoPlants();
  const QString data = dm.DataPath();
  DbMaintenance manager(dm, data);
  const QString stale = SemaphoreFilePath(data, 4242);
  { QFile f(stale); f.open(QIODevice::WriteOnly); }
  prompter.answer(MsgButton::Ok);
  manager.CheckFiles();
  EXPECT_EQ(prompter.texts().size(), 1) << prompter.texts().join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(stale));

  QProcess workstation;
  startWorkstation(workstation, data, 4343);
  prompter.clear();
  manager.CheckFiles();
  ASSERT_EQ(prompter.texts().size(), 1);
  const QString message = prompter.texts().first();
  EXPECT_TRUE(message.startsWith("Other users are running Quenda. Shut down Quenda on other workstations before running this function."));
  EXPECT_TRUE(message.contains(QSysInfo::machineHostName())) << message.toStdString();
  const QString file = SemaphoreFilePath(data, 4343, workstation.processId());
  EXPECT_TRUE(QFileInfo::exists(file));
  expectFolderReleased(data);
  workstation.kill();
  workstation.waitForFinished();

  // Gone now: its file is stale and the manager goes ahead.
  prompter.clear();
  prompter.answer(MsgButton::Ok);
  manager.CheckFiles();
  EXPECT_EQ(prompter.texts().size(), 1);
  EXPECT_FALSE(QFileInfo::exists(file));
}

// A batch tool or a second program of the same user on the same machine (the same
// workstation number) writes to the folder as much as another workstation does.
TEST_F(DbManagerTest, AnotherProcessOfThisWorkstationIsAnotherUser) {
  TdmOps &dm = twoPlants();
  const QString data = dm.DataPath();
  // Logged in, the data module names its user for the others to see.
  connect(dm);
  QFile own(SemaphoreFilePath(data, dm.SemaphoreNumber()));
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  EXPECT_TRUE(own.readAll().trimmed().endsWith(", logged in as JSMITH"));
  own.close();
  dm.CloseDatabases();

  QProcess tool;
  startWorkstation(tool, data, WorkstationNumber(), "ANNA");
  DbMaintenance manager(dm, data);
  manager.BackupFiles();
  ASSERT_EQ(prompter.texts().size(), 1);
  const QString message = prompter.texts().first();
  EXPECT_TRUE(message.startsWith("Other users are running Quenda."));
  EXPECT_TRUE(message.contains(QSysInfo::machineHostName() + " (")) << message.toStdString();
  EXPECT_TRUE(message.contains("db_manager_child, logged in as ANNA")) << message.toStdString();
  EXPECT_TRUE(prompter.questions().size() == 1);  // no file dialog: nothing was done
  tool.kill();
  tool.waitForFinished();
}

TEST_F(DbManagerTest, RestoreKilledAtAnyStepLeavesOneWholeFolderAndTheNextStartWorks) {
  TdmOps &dm = twoPlants();
  const QString data = dm.DataPath();
  const QString archive = root.path() + "b.qbk";
  {
    DbMaintenance manager(dm, data);
    prompter.answerFile(archive);
    manager.BackupFiles();
    ASSERT_TRUE(QFileInfo::exists(archive));
  }
  addUser(data, "LATER", "PW", {});
  const std::pair<const char *, QStringList> steps[] = {
      {"extracted", {"JSMITH", "LATER"}}, {"old-moved", {"JSMITH", "LATER"}}, {"new-moved", {"JSMITH"}}};
  for (const auto &[step, users] : steps) {
    SCOPED_TRACE(step);
    if (!userNames(data).contains("LATER")) addUser(data, "LATER", "PW", {});
    // The manager holds the folder, as it does while restoring, and dies with the child.
    QProcess child;
    child.setProgram(QCoreApplication::applicationDirPath() + "/db_manager_child");
    child.setArguments({"restore", archive, data, dm.HomeDir(), step});
    child.start();
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    prompter.clear();
    ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
    dm.ConnectAndLogin(true);  // the next start
    EXPECT_TRUE(dm.OpsConnected());
    dm.CloseDatabases();
    EXPECT_EQ(userNames(data), users);
    EXPECT_FALSE(QFileInfo::exists(SwapStagingFolder(data)));
    EXPECT_FALSE(QFileInfo::exists(SwapReplacedFolder(data)));
    EXPECT_TRUE(QFileInfo(data + "~ABC1/quenda.db").exists());
  }
}

TEST_F(DbManagerTest, DataFolderChange) {
  TdmOps &dm = twoPlants();
  TfrmDBMaint window(dm, dm.DataPath(), "QUENDA");
  // The program folder is refused.
  window.edtDataPath->setText(dm.HomeDir());
  window.dataPathEdited();
  EXPECT_EQ(prompter.texts(), QStringList{"Data cannot be stored in the program folder. Choose another path."});
  EXPECT_EQ(window.edtDataPath->text(), dm.DataPath());
  // A missing folder is created after asking, and becomes this workstation's data folder
  // alias; the program folder's alias file, every user's default, is left alone.
  const QString fresh = root.path() + "NewData/";
  prompter.clear();
  prompter.answer(MsgButton::Yes);
  window.edtDataPath->setText(fresh);
  window.dataPathEdited();
  EXPECT_EQ(prompter.texts().join('\n').toStdString(), ("Data folder [" + fresh.chopped(1) + "] does not exist. Create it?").toStdString());
  EXPECT_EQ(window.DataPath(), fresh);
  EXPECT_EQ(window.edtDataPath->text(), fresh);
  EXPECT_TRUE(window.maintenance().PlantFolders().isEmpty());
  QString alias;
  int type = 0;
  ASSERT_TRUE(storage::ReadAlias(QFileInfo(userAliasFile()).path(), "QUENDA", alias, type));
  EXPECT_EQ(alias, fresh);
  EXPECT_FALSE(QFileInfo::exists(storage::aliasFilePath(dm.HomeDir())));
  // Answering No keeps the current folder.
  prompter.clear();
  prompter.answer(MsgButton::No);
  window.edtDataPath->setText(root.path() + "Nowhere/");
  window.dataPathEdited();
  EXPECT_EQ(window.edtDataPath->text(), fresh);
  // When the manager closes, the program carries on in the new folder.
  prompter.clear();
  dm.ConnectAndLogin(true);
  EXPECT_EQ(dm.DataPath(), fresh);
}

// The backup and restore dialogs open where the user keeps files, never in the program folder.
TEST_F(DbManagerTest, BackupDialogsOpenInTheDocumentsOrTheLastBackupFolder) {
  TdmOps &dm = twoPlants();
  const QString home = root.path() + "home/";
  QDir().mkpath(home + "Documents");
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.toUtf8());
  const QString lastUsed = root.path() + "backups/";
  QDir().mkpath(lastUsed);
  const std::pair<QString, QString> cases[] = {
      {QString(), home + "Documents/"},  // never backed up
      {"A:", home + "Documents/"},       // the old default
      {dm.HomeDir(), home + "Documents/"},
      {lastUsed, lastUsed},
  };
  for (const auto &[stored, expected] : cases) {
    SCOPED_TRACE(stored.toStdString());
    dm.WorkstationSettings().WriteString("System", "BkUpDir", stored);
    DbMaintenance manager(dm, dm.DataPath());
    manager.confirmRestore = [] { return true; };
    prompter.clear();
    manager.BackupFiles();  // cancelled in the dialog
    manager.RestoreFromBackup();
    ASSERT_GE(prompter.questions().size(), 2u);
    EXPECT_EQ(prompter.questions()[0].initial, expected + "Quenda" + QDate::currentDate().toString("yyyyMMdd") + ".qbk");
    EXPECT_EQ(prompter.questions()[1].initial, expected);
  }
  qputenv("HOME", oldHome);
}

} // namespace
