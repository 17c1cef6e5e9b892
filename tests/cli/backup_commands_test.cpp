/*
 * Checks the backup and restore commands: a plan imported from the fixture CSV files survives a
 * backup and a restore into a new folder, with every kind exported identically. Backup is refused
 * while another process holds the data folder lock or when the archive already exists without
 * --force; restoring over a folder that holds data needs a logged-in user with the right.
 */
#include "base/data_folder_lock.h"
#include "cli_fixture.h"

namespace {
// Import order matters here, so the exam definitions and components come before the records that
// refer to them.
const QStringList kKinds = {"examdefs", "components", "exams", "surveillances", "steps", "history"};
QString fixture(const QString &kind) { return QStringLiteral(QUENDA_TEST_SOURCE_DIR "/tests/cli/files/") + kind + ".csv"; }
} // namespace

class BackupCommandsTest : public CliFixture {
protected:
  // Exports each kind from the given folder so two folders can be compared kind by kind.
  QMap<QString, QString> exportAll(const QString &folder) {
    QMap<QString, QString> rows;
    for (const QString &kind : kKinds) {
      const Result r = run({"export", kind, "--data", folder, "--user", "ADMIN", "--plant", "TST"});
      EXPECT_EQ(r.code, 0) << kind.toStdString() << ": " << r.err.toStdString();
      rows[kind] = r.out;
    }
    return rows;
  }
};

TEST_F(BackupCommandsTest, ABackupRestoredIntoANewFolderHoldsTheSamePlan) {
  preparePlant();
  for (const QString &kind : kKinds) ASSERT_EQ(runInPlant({"import", kind, fixture(kind)}).code, 0) << kind.toStdString();
  const QString archive = root.path() + "nightly.qbk";
  const Result backup = run({"backup", "--data", data, "-o", archive});
  ASSERT_EQ(backup.code, 0) << backup.err.toStdString();

  // A new folder has no accounts to log in with: the archive's come with it.
  const QString restored = root.path() + "restored/";
  // No --user is given: a new folder has no accounts until the archive brings them.
  const Result restore = run({"restore", archive, "--data", restored});
  ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
  EXPECT_EQ(exportAll(restored), exportAll(data));

  // Replacing a folder that holds data takes the database manager's right.
  EXPECT_EQ(run({"restore", archive, "--data", restored}).code, 2);
  const Result again = run({"restore", archive, "--data", restored, "--user", "ADMIN"});
  EXPECT_EQ(again.code, 0) << again.err.toStdString();
}

TEST_F(BackupCommandsTest, RefusedWhileTheFolderIsInUseOrTheArchiveExists) {
  preparePlant();
  const QString archive = root.path() + "nightly.qbk";
  {
    // Another process holds the folder for maintenance.
    quenda::DataFolderLock other;
    ASSERT_TRUE(other.acquire(data));
    // While the lock is held, backup fails with code 1 and writes no archive.
    const Result r = run({"backup", "--data", data, "-o", archive});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFile::exists(archive));
  }
  writeFile("nightly.qbk", "last night's archive");
  const Result kept = run({"backup", "--data", data, "-o", archive});
  EXPECT_EQ(kept.code, 1);
  // An existing archive is kept unless --force is given, and the error says so.
  EXPECT_TRUE(kept.err.contains("--force")) << kept.err.toStdString();
  EXPECT_EQ(readFile(archive), "last night's archive");
  EXPECT_EQ(run({"backup", "--data", data, "-o", archive, "--force"}).code, 0);
  EXPECT_NE(readFile(archive), "last night's archive");
  // An archive name with another extension is a usage error.
  EXPECT_EQ(run({"backup", "--data", data, "-o", root.path() + "nightly.zip"}).code, 2);
}
