/*
 * Runs the command-line tool through CliFixture and checks its exit codes: 0 for success, 1 for a
 * refused operation, 2 for usage errors and 3 for login or rights failures. The tests set up a
 * data folder with init, add users and plants, and read the tool's output and error text.
 * Passwords come from the QUENDA_PASSWORD and QUENDA_ADMIN_PASSWORD variables in the fixture's
 * environment. The last test forks a restore, kills it between its two renames, and checks that
 * the next command repairs the folder first.
 */
#include "admin/db_backup.h"
#include "admin/db_restore.h"
#include "base/data_folder_lock.h"
#include "base/folder_swap.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli_fixture.h"
#include "db/connection.h"
#include "db/table.h"
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

using quenda::cli::CliFailure;

TEST(CommandLineTest, OptionsValuesAndRefusals) {
  // Options take "--name=value" or "-o value"; "--" ends the options, so "--odd" after it is kept
  // as a plain word.
  const auto line = quenda::cli::ParseCommandLine(
      {"export", "components", "--filter=System=\"RHR\"", "-o", "out.csv", "--dry-run", "--", "--odd"});
  EXPECT_EQ(line.words, QStringList({"export", "components", "--odd"}));
  EXPECT_EQ(line.valueOr("filter", ""), "System=\"RHR\"");
  EXPECT_EQ(line.valueOr("o", ""), "out.csv");
  EXPECT_TRUE(line.has("dry-run"));

  // An unknown option and an option missing its value both raise a usage failure.
  for (const QStringList &bad : {QStringList{"init", "--bogus"}, QStringList{"init", "--data"}}) {
    try {
      quenda::cli::ParseCommandLine(bad);
      ADD_FAILURE() << bad.join(' ').toStdString();
    } catch (const CliFailure &f) {
      EXPECT_EQ(f.code(), quenda::cli::kUsage);
    }
  }
}

using AdminCommandsTest = CliFixture;

TEST_F(AdminCommandsTest, UsageErrorsAndHelp) {
  EXPECT_EQ(run({}).code, 2);
  EXPECT_EQ(run({"frobnicate"}).code, 2);
  EXPECT_EQ(run({"plant", "add", "X"}).code, 2);                    // too few arguments
  // An option valid for another command is refused with the usage code.
  EXPECT_EQ(run({"init", "--rights", "all"}).code, 2);             // an option of another command
  for (const QStringList &help : {QStringList{"--help"}, QStringList{"init", "--help"},
                                  QStringList{"user", "add", "--help"}, QStringList{"plant", "add", "--help"}}) {
    const Result r = run(help);
    // Help is written to standard output and exits with 0.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("usage: quenda-cli")) << r.out.toStdString();
  }
}

TEST_F(AdminCommandsTest, InitUserAndPlantMakeAWorkingPlant) {
  preparePlant();
  // The account logs in with its initial password and has its rights; the plant has its folder
  // and tables.
  EXPECT_TRUE(QFileInfo::exists(data + "~TST1/"));
  quenda::db::Connection plant;
  plant.setPath(data + "~TST1/");
  plant.connectDatabase();
  quenda::db::Table components(plant, "COMPONENTS");
  EXPECT_NO_THROW(components.open());

  // The same plant/unit again is refused; another unit of it is added.
  EXPECT_EQ(run({"plant", "add", "TST", "1", "Again", "--data", data, "--user", "ADMIN"}).code, 1);
  EXPECT_EQ(run({"plant", "add", "tst", "2", "", "--data", data, "--user", "ADMIN"}).code, 0);
  EXPECT_TRUE(QFileInfo::exists(data + "~TST2/"));
}

TEST_F(AdminCommandsTest, LoginAndRightsAreRefusedWithExitCode3) {
  ASSERT_EQ(run({"init", "--data", data}).code, 0);
  const Result clerk = run({"user", "add", "clerk", "--rights", "itCOOpn", "--data", data});
  ASSERT_EQ(clerk.code, 0) << clerk.err.toStdString();
  // The account's generated initial password is printed on standard output.
  EXPECT_EQ(clerk.out.trimmed(), "67C76L");

  env["QUENDA_PASSWORD"] = "WRONG";
  Result r = run({"plant", "add", "ABC", "1", "Plant", "--data", data, "--user", "CLERK"});
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(r.err.contains("Incorrect password")) << r.err.toStdString();

  env["QUENDA_PASSWORD"] = "67C76L";
  r = run({"plant", "add", "ABC", "1", "Plant", "--data", data, "--user", "CLERK"});
  EXPECT_EQ(r.code, 3) << r.err.toStdString();
  // The correct password passes, but the missing right is reported with its number and code 3.
  EXPECT_TRUE(r.err.contains("[2002]")) << r.err.toStdString();

  env.remove("QUENDA_PASSWORD");  // and no terminal to ask on
  EXPECT_EQ(run({"plant", "add", "ABC", "1", "Plant", "--data", data, "--user", "CLERK"}).code, 3);

  // Adding a user checks the administrator password instead of a user login.
  env["QUENDA_ADMIN_PASSWORD"] = "NOTIT";
  r = run({"user", "add", "OTHER", "--data", data});
  EXPECT_EQ(r.code, 3) << r.err.toStdString();
  env["QUENDA_ADMIN_PASSWORD"] = "SYSADMIN";
  EXPECT_EQ(run({"user", "add", "CLERK", "--data", data}).code, 1);  // exists already
  // An existing user is a refused operation (1), while an unknown right name is a usage error (2).
  EXPECT_EQ(run({"user", "add", "OTHER", "--rights", "noSuchRight", "--data", data}).code, 2);
}

TEST_F(AdminCommandsTest, CommandsOnAMissingDataFolderSayHowToPrepareIt) {
  const Result r = run({"plant", "add", "ABC", "1", "Plant", "--data", data, "--user", "X"});
  // The folder is not created as a side effect of the failed command.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("quenda-cli init")) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(data));
}

// A restore killed between its two renames leaves the data folder aside (its old content in
// "data.replaced"): the next command puts it back before it looks for it.
TEST_F(AdminCommandsTest, ACommandAfterARestoreKilledBetweenItsRenamesFindsTheFolder) {
  preparePlant();
  const QString archive = root.path() + "b.qbk";
  quenda::BackupDataFolder(data, archive, nullptr);
  // The child process holds the data folder lock and is killed from the restore's progress
  // callback at the "old-moved" step, between the two renames.
  const pid_t restore = fork();
  if (restore == 0) {
    // A second process restoring, as the database manager does, killed half-way.
    quenda::DataFolderLock held;
    held.acquire(data);
    try {
      quenda::RestoreDataFolder(archive, data, home, nullptr, [](const char *step) {
        if (std::strcmp(step, "old-moved") == 0) std::raise(SIGKILL);
      });
    } catch (...) {
    }
    // _exit skips atexit handlers and static destructors in the child, so it does not run the test
    // framework's cleanup.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(restore, &status, 0), restore);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The kill left no folder under the data path, only its moved-aside old content.
  ASSERT_FALSE(QFileInfo::exists(data));

  const Result r = runInPlant({"check"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(data + "~TST1/quenda.db"));
  // After recovery the moved-aside folder is gone and the plant's database is back in place.
  EXPECT_FALSE(QFileInfo::exists(quenda::SwapReplacedFolder(data)));
}
