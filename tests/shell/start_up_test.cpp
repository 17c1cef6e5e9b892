/*
 * Tests of start-up, from a fresh installation to a logged-in session with a plant database open.
 * They also cover where the data folder alias is read and written, what happens when it cannot be
 * written, how the settings template is copied, and where an executable finds its program folder.
 * Most tests run on ShellFixture, answering the scripted prompter and shell UI before each call
 * that would ask the user. The whole-start test follows the order the shell needs: ConnectAndLogin
 * to set up the data folder and log in, then SetPlant and OpenPlantDatabase, then CloseDatabases.
 */
#include "base/workstation.h"
#include "shell/messages.h"
#include "shell/shell_fixture.h"
#include "storage/alias_file.h"
#include "shell/session_folders.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace quenda;

namespace {
// A null argument returns the message as it stands; any other argument is substituted into its %1.
QString text(const char *message, const QString &arg = {}) {
  return arg.isNull() ? QString::fromUtf8(message) : QString::fromUtf8(message).arg(arg);
}
} // namespace

TEST_F(ShellFixture, FreshInstallationRunsThroughTheWholeStart) {
  TdmOps &dm = makeModule();
  EXPECT_TRUE(QFileInfo(folders.privateDir).isDir());
  EXPECT_TRUE(QFile::exists(folders.privateDir + "QUENDA.INI"));

  // No alias yet: the default folder is proposed and, once confirmed, created and filled.
  ui.dataPath(std::nullopt);
  prompter.answer(MsgButton::Yes);
  dm.ConnectAndLogin(true);
  ASSERT_EQ(ui.dataPathProposals, QStringList{defaultDataPath()});
  EXPECT_TRUE(dm.DataPathValid());
  EXPECT_EQ(dm.DataPath(), defaultDataPath());
  EXPECT_TRUE(QFile::exists(dm.DataPath() + "DB.ini"));
  EXPECT_TRUE(QFileInfo(dm.UpdatePath()).isDir());
  QString aliasPath;
  int type = -1;
  EXPECT_TRUE(storage::ReadAlias(dm.AliasFiles(), "QUENDA", aliasPath, type));
  EXPECT_EQ(aliasPath, defaultDataPath());
  // The program folder may be a read-only installation: nothing is written into it.
  EXPECT_TRUE(QFile::exists(userAliasFile()));
  // The alias is stored in the user's configuration file, and none appears in the program folder.
  EXPECT_FALSE(QFile::exists(storage::aliasFilePath(home)));

  // The users table comes empty with the installation: nobody can log in yet.
  EXPECT_EQ(prompter.texts().last(), text(msg::k1009E));
  EXPECT_FALSE(dm.OpsConnected());
  EXPECT_FALSE(QFile::exists(SemaphoreFilePath(dm.DataPath(), dm.SemaphoreNumber())));

  addUser(dm.DataPath(), "JSMITH", "SECRET", {itCOOpn, gpPLIns});
  // The lower-case name and password are typed, yet the login succeeds and the name is reported
  // upper-case.
  ui.login(std::make_pair(QString("jsmith"), QString("secret")));
  dm.ConnectAndLogin(false);
  ASSERT_TRUE(dm.UserLoggedIn());
  EXPECT_EQ(dm.UserName(), "JSMITH");
  EXPECT_EQ(dm.EmployeeID(), "E-JSMITH");
  EXPECT_TRUE(dm.HasRight(itCOOpn, true));
  EXPECT_TRUE(dm.HasRight(gpPLIns, true));
  EXPECT_FALSE(dm.HasRight(gpPLDel, true));
  ASSERT_TRUE(dm.OpsConnected());
  EXPECT_EQ(dm.OpsRevision(), 1);
  EXPECT_TRUE(dm.tblOptions.isActive());
  EXPECT_EQ(dm.Options().companyName, "Generic Power & Light");
  // A connected session holds a semaphore file in the data folder; CloseDatabases must remove it.
  EXPECT_TRUE(QFile::exists(SemaphoreFilePath(dm.DataPath(), dm.SemaphoreNumber())));
  EXPECT_FALSE(dm.PlantConnected());  // no plant selected yet

  dm.AllowPlantInsert = true;
  dm.tblPlant.append();
  dm.tblPlant.fieldByName("PLANT_CODE").setValue(QString("ABC"));
  dm.tblPlant.fieldByName("PLANT_NAME").setValue(QString("Abbey Creek"));
  dm.tblPlant.post();
  dm.AllowPlantInsert = false;
  // The post fills the label default and stamps MODIFIEDBY with the logged-in user.
  EXPECT_EQ(dm.tblPlant.fieldByName("LABEL_R4").asString(), "Custom 4");
  EXPECT_EQ(dm.tblPlant.fieldByName("MODIFIEDBY").asString(), "JSMITH");

  dm.SetPlant("ABC", "1", QString());
  prompter.answer(MsgButton::Yes);  // create the plant/unit folder
  dm.OpenPlantDatabase();
  ASSERT_TRUE(dm.PlantConnected());
  // The plant folder is "~" plus plant code plus unit under the data path: ABC and 1 give
  // "~ABC1/".
  EXPECT_EQ(dm.PlantPath(), dm.DataPath() + "~ABC1/");
  EXPECT_EQ(dm.PlantName(), "Abbey Creek");
  EXPECT_EQ(dm.PlantUnitName(), "(ABC) Abbey Creek -- Unit 1");
  EXPECT_TRUE(QFileInfo(dm.PhotoPath()).isDir());
  EXPECT_TRUE(QFileInfo(dm.ValidationPath()).isDir());
  EXPECT_EQ(dm.PlantRevision(), 1);
  EXPECT_TRUE(dm.tblComponents.isActive());
  EXPECT_TRUE(ui.working.contains("Connecting to Plant/Unit database..."));
  EXPECT_TRUE(ui.working.contains("Checking standard tables..."));

  dm.CloseDatabases();
  EXPECT_FALSE(dm.OpsConnected());
  EXPECT_FALSE(dm.PlantConnected());
  EXPECT_FALSE(QFile::exists(SemaphoreFilePath(dm.DataPath(), dm.SemaphoreNumber())));
}

TEST_F(ShellFixture, ProgramFolderAliasIsTheSiteDefaultAndTheUserOverridesIt) {
  const QString site = root.path() + "site/";
  const QString own = root.path() + "own/";
  // The alias is written into the program folder only, as a site-wide default.
  storage::WriteAlias(home, "QUENDA", site, storage::kTypeAdt);
  TdmOps &dm = makeModule();
  prompter.answer(MsgButton::Yes);  // create the site's folder
  ASSERT_TRUE(dm.SetupDataPath());
  EXPECT_EQ(dm.DataPath(), site);
  EXPECT_TRUE(ui.dataPathProposals.isEmpty());

  prompter.answer(MsgButton::Yes);  // create the user's own folder
  // Changing the path writes the user's own alias, which wins from then on, while the site file is
  // left as it was.
  dm.ChangeDataPath(own);
  ASSERT_TRUE(dm.SetupDataPath());
  EXPECT_EQ(dm.DataPath(), own);
  QString sitePath;
  int type = -1;
  ASSERT_TRUE(storage::ReadAlias(home, "QUENDA", sitePath, type));
  EXPECT_EQ(sitePath, site);  // the site default stays as it was
}

TEST_F(ShellFixture, AliasThatCannotBeWrittenIsShownNotSwallowed) {
  // A file where the user's configuration folder should be: nothing can be written there.
  QDir().mkpath(root.path() + "config/Tarnwick");
  QFile blocker(root.path() + "config/Tarnwick/Quenda10");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  TdmOps &dm = makeModule();
  ui.dataPath(std::nullopt);
  EXPECT_FALSE(dm.SetupDataPath());
  EXPECT_FALSE(dm.DataPathValid());
  // The failure is shown exactly once, and the message names the folder that could not be written.
  ASSERT_EQ(prompter.texts().size(), 1);
  EXPECT_TRUE(prompter.texts().first().contains("Tarnwick/Quenda10")) << prompter.texts().first().toStdString();

  prompter.clear();
  prompter.answer(MsgButton::Yes);
  dm.ChangeDataPath(root.path() + "elsewhere/");
  ASSERT_EQ(prompter.texts().size(), 2);  // create the folder?, then why the alias was not stored
  EXPECT_TRUE(prompter.texts().last().contains("Tarnwick/Quenda10")) << prompter.texts().last().toStdString();
}

TEST_F(ShellFixture, SettingsTemplateFromAReadOnlyInstallationIsCopiedWritable) {
  // The template is made read-only for everyone, the way a packaged installation would leave it.
  QFile::setPermissions(home + "Quenda.ini", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  makeModule();
  const QFile::Permissions copied = QFileInfo(folders.privateDir + "QUENDA.INI").permissions();
  EXPECT_TRUE(copied & QFile::WriteOwner);
  // The private copy must be writable by its owner and neither readable nor writable by others.
  EXPECT_FALSE(copied & (QFile::ReadOther | QFile::WriteOther));
}

// An executable finds its program folder beside itself (a build) or, installed as a package,
// in ../share/quenda; a folder without structure files anywhere stays the executable's.
TEST(ProgramFolder, BesideTheExecutableOrInTheInstalledShareFolder) {
  QTemporaryDir root;
  const QString base = root.path() + "/";
  // Makes a folder; with structure set, it also puts an empty Quenda.ads in it, which is the
  // marker the lookup searches for.
  const auto make = [&](const QString &folder, bool structure) {
    QDir().mkpath(base + folder);
    if (structure) QFile(base + folder + "/Quenda.ads").open(QIODevice::WriteOnly);
  };
  make("build/bin", true);
  make("usr/bin", false);
  make("usr/share/quenda", true);
  make("opt/bin", false);
  EXPECT_EQ(ProgramFolderFor(base + "build/bin"), base + "build/bin/");
  // usr/bin has no marker of its own, so the lookup moves to ../share/quenda. opt/bin has no
  // marker there either and stays itself.
  EXPECT_EQ(ProgramFolderFor(base + "usr/bin"), base + "usr/share/quenda/");
  EXPECT_EQ(ProgramFolderFor(base + "opt/bin"), base + "opt/bin/");
}
