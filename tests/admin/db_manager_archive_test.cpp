// Backup and restore of a data folder: what goes into the archive, what comes back, and what
// a damaged or crafted archive does to the data folder (nothing).
#include "admin/backup_manifest.h"
#include "admin/db_backup.h"
#include "admin/db_restore.h"
#include "base/data_folder_lock.h"
#include "base/folder_swap.h"
#include "db/connection.h"
#include "db/statement.h"
#include "storage/structure_check.h"
#include "support/temp_dir.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

using namespace quenda;

namespace {

// Creates the missing parent folders first. The ASSERT only leaves this helper on failure, so the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// The program folder's structure files, small: an operations database with its users and a
// plant/unit database with history and exams. Both have a numbered field, so the engine
// makes triggers of its own.
QString writeStructureFiles(const QString &program) {
  // One table definition, filled in for each table through %1, so every table has the same fields
  // and the BYNAME index.
  const QString table = "TABLE_BEGIN\nTABLE %1\nFIELD ID|AUTOINC|4|0;\nFIELD NAME|CHARACTER|20|0;\n"
                        "FIELD VALUE|DOUBLE|8|0;\nFIELD_END\nINDEX BYNAME|NAME||[]\nINDEX_END\n";
  writeFile(program + "Quenda.ads", ("ALIAS QUENDA||A\n" + table.arg("USERS.ADT")).toUtf8());
  // HISTORY comes before EXAMS in the plant structure; the earlier-revision test relies on that
  // order when it inserts its new index.
  writeFile(program + "QuendaPlant.ads", ("ALIAS QUENDAPLANT||A\n" + table.arg("HISTORY.ADT") + table.arg("EXAMS.ADT")).toUtf8());
  return program;
}

// Each row i gets NAME "row i" and VALUE i * 1.5, so a plant with 50 rows ends with "row 49" and
// 73.5. The structure check has to pass before any row goes in.
void makeDatabase(const QString &folder, const QString &structureFile, const QString &table, int rows) {
  ASSERT_TRUE(storage::VerifyStructure(folder, structureFile, true, "Local"));
  db::Connection connection;
  connection.setPath(folder);
  connection.connectDatabase();
  for (int i = 0; i < rows; ++i) connection.exec(QString("INSERT INTO %1 (NAME, VALUE) VALUES (?, ?)").arg(table), {QString("row %1").arg(i), i * 1.5});
  connection.disconnectDatabase();
}

// Every row of every table of the database, in a comparable text.
QStringList dumpDatabase(const QString &file) {
  QStringList out;
  sqlite3 *db = nullptr;
  // A file that will not open gives the single line "unreadable", so the snapshot still has a line
  // to compare.
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"unreadable"};
  QStringList tables;
  sqlite3_stmt *st = nullptr;
  // Tables are sorted by name and rows by rowid, so the same contents always dump to the same
  // text.
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const QString &table : tables) {
    sqlite3_prepare_v2(db, QString("SELECT * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8().constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      QString row = table;
      // sqlite3_column_text gives a null pointer for a NULL value, so NULL prints as an empty
      // field.
      for (int c = 0; c < sqlite3_column_count(st); ++c) row += '|' + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
      out << row;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// The folder's files with their content hashes, database files by their rows.
QStringList snapshot(const QString &folder) {
  QStringList out;
  // Hidden files are included and folders are not, so an empty folder leaves no line.
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // The folder path ends in "/", so names come out relative, such as "~ABC1/quenda.db".
    const QString name = path.mid(folder.size());
    // Databases are compared by their rows, so a restored database matches when its data does,
    // even if its bytes differ.
    if (name.endsWith(".db")) out << name + ": " + dumpDatabase(path).join("; ");
    else {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      out << name + ": " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
  }
  // Sorted, because the iterator does not promise any order.
  out.sort();
  return out;
}

// A data folder with the operations database and two plant/unit folders.
void makeDataFolder(const QString &data, const QString &program) {
  // Rows: 3 in the operations database, 50 in ~ABC1 and 20 in ~XYZ2, plus files in Filters, Photos
  // and a nested Validation folder.
  makeDatabase(data, program + "Quenda.ads", "USERS", 3);
  writeFile(data + "DB.ini", "[System]\nDBVersion=1\n");
  writeFile(data + "Filters/pumps.flt", "Record_Type=\"P\"");
  makeDatabase(data + "~ABC1/", program + "QuendaPlant.ads", "HISTORY", 50);
  writeFile(data + "~ABC1/Photos/pump 7.jpg", QByteArray(5000, 'j'));
  makeDatabase(data + "~XYZ2/", program + "QuendaPlant.ads", "HISTORY", 20);
  writeFile(data + "~XYZ2/Validation/2024/run.pdf", "%PDF-1.4 test");
}

class ArchiveTest : public ::testing::Test {
protected:
  void SetUp() override {
    program = writeStructureFiles(root.path() + "program/");
    data = root.path() + "Data/";
    makeDataFolder(data, program);
    // The folder of this archive is expected to hold nothing else after a successful backup.
    archive = root.path() + "backups/Quenda20240102.qbk";
    QDir().mkpath(root.path() + "backups");
  }
  TestDir root;
  QString program, data, archive;
};

TEST_F(ArchiveTest, TwoPlantsComeBackIntoAnEmptyFolderAsTheyWere) {
  // Runtime files and folders outside the known set stay out of the archive.
  writeFile(data + "Updates/setup.bin", "x");
  // Together with Updates/setup.bin, these are files that must stay out of the archive.
  writeFile(data + "123.~~~", "");
  const QStringList before = snapshot(data);
  BackupDataFolder(data, archive, nullptr);

  // No read or write permission for group or others may be set on the archive.
  EXPECT_EQ(QFileInfo(archive).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
  // No work files may be left beside the finished archive.
  EXPECT_EQ(QDir(root.path() + "backups").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Quenda20240102.qbk"});

  const QString empty = root.path() + "Restored/";
  QDir().mkpath(empty);
  RestoreDataFolder(archive, empty, program, nullptr);
  // A lock file may appear at the top or in any plant folder; it is dropped from both sides of the
  // comparison.
  const auto lockFile = [](const QString &line) { return line.startsWith("quenda.lck") || line.contains("/quenda.lck"); };
  QStringList expected = before;
  // What comes back is what existed before, minus the files kept out of the archive.
  expected.removeIf([&](const QString &line) { return line.startsWith("Updates/") || line.startsWith("123.~~~") || lockFile(line); });
  QStringList restored = snapshot(empty);
  restored.removeIf(lockFile);
  EXPECT_EQ(restored.join('\n').toStdString(), expected.join('\n').toStdString());
  // Checks that rows really came back: the last of ~ABC1's 50 rows, with 49 * 1.5 = 73.5.
  EXPECT_TRUE(restored.join('\n').contains("|row 49|73.5")) << restored.join('\n').toStdString();
  // Neither work folder of the folder swap may be left after the restore.
  EXPECT_FALSE(QFileInfo::exists(SwapStagingFolder(empty)));
  EXPECT_FALSE(QFileInfo::exists(SwapReplacedFolder(empty)));
}

// A newer program adds fields at the end of a table (and an index on them); the archives of
// the older one still restore, and the structure check then adds what they lack.
TEST_F(ArchiveTest, AnArchiveOfAnEarlierRevisionRestores) {
  // The archive is made under the old structure, before the structure file gains RECORDED_BY and
  // its index.
  BackupDataFolder(data, archive, nullptr);
  QFile plant(program + "QuendaPlant.ads");
  ASSERT_TRUE(plant.open(QIODevice::ReadOnly));
  QString structure = QString::fromUtf8(plant.readAll());
  plant.close();
  const QString history = "TABLE HISTORY.ADT\nFIELD ID|AUTOINC|4|0;\nFIELD NAME|CHARACTER|20|0;\nFIELD VALUE|DOUBLE|8|0;\n";
  // Fails loudly if the table template changes and the replacement below no longer finds its text.
  ASSERT_TRUE(structure.contains(history));
  structure.replace(history, history + "FIELD RECORDED_BY|CHARACTER|20|0;\n");
  // The anchor is HISTORY's INDEX_END followed by the EXAMS table, so the new index lands on
  // HISTORY only.
  structure.replace("INDEX BYNAME|NAME||[]\nINDEX_END\nTABLE_BEGIN\nTABLE EXAMS",
                    "INDEX BYNAME|NAME||[]\nINDEX BYRECORDER|RECORDED_BY||[]\nINDEX_END\nTABLE_BEGIN\nTABLE EXAMS");
  writeFile(program + "QuendaPlant.ads", structure.toUtf8());

  const QString empty = root.path() + "Restored/";
  QDir().mkpath(empty);
  RestoreDataFolder(archive, empty, program, nullptr);
  // The structure check adds the column the restored database lacks.
  EXPECT_TRUE(storage::VerifyStructure(empty + "~ABC1/", program + "QuendaPlant.ads", true, "Local"));
  db::Connection connection;
  connection.setPath(empty + "~ABC1/");
  connection.connectDatabase();
  db::Statement rows = connection.prepare("SELECT COUNT(*), COUNT(RECORDED_BY) FROM HISTORY", "Counting");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.value(0).toInt(), 50);
  // COUNT of a column counts only values that are not NULL, so 0 means every one of the 50
  // restored rows has an empty new field.
  EXPECT_EQ(rows.value(1).toInt(), 0);
}

TEST_F(ArchiveTest, RestoreReplacesWhatTheArchiveHoldsAndKeepsTheRest) {
  BackupDataFolder(data, archive, nullptr);
  const QStringList backedUp = snapshot(data);
  // Changed since the backup: these go back to what the archive holds.
  makeDatabase(data + "~ABC1/", program + "QuendaPlant.ads", "HISTORY", 2);
  writeFile(data + "DB.ini", "[System]\nDBVersion=2\n");
  // Made since the backup, or never in one: these stay.
  makeDatabase(data + "~NEW1/", program + "QuendaPlant.ads", "HISTORY", 1);
  writeFile(data + "~NEW1/Photos/new.jpg", "new");
  writeFile(data + "~ABC1/Photos/later.jpg", "later");
  writeFile(data + "Updates/setup.bin", "update");
  QStringList kept = snapshot(data).filter(QRegularExpression("^(~NEW1/|~ABC1/Photos/later|Updates/)"));
  kept.removeIf([](const QString &line) { return line.contains("quenda.lck"); });
  // Four files: ~NEW1/quenda.db, ~NEW1/Photos/new.jpg, ~ABC1/Photos/later.jpg and
  // Updates/setup.bin.
  ASSERT_EQ(kept.size(), 4);
  // A journal left beside a database the archive replaces belongs to the old file.
  writeFile(data + "~ABC1/quenda.db-journal", "the old database's journal");

  RestoreDataFolder(archive, data, program, nullptr);
  QStringList now = snapshot(data);
  now.removeIf([](const QString &line) { return line.contains("quenda.lck"); });
  // Expected: the folder as it was at backup time, plus the files that were never in the archive.
  QStringList expected = backedUp + kept;
  expected.removeIf([](const QString &line) { return line.contains("quenda.lck"); });
  expected.sort();
  EXPECT_EQ(now.join('\n').toStdString(), expected.join('\n').toStdString());
}

// Rewrites a copy of a good archive.
QString craft(const QString &good, const QString &name, const std::function<void(zip_t *)> &change) {
  const QString path = QFileInfo(good).absolutePath() + "/" + name + ".qbk";
  // QFile::copy will not overwrite an existing file, so a copy left by an earlier run is removed
  // first.
  QFile::remove(path);
  QFile::copy(good, path);
  int error = 0;
  // Flags 0 open the existing copy; the changes reach the file only at zip_close.
  zip_t *zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
  change(zip);
  zip_close(zip);
  return path;
}

void putEntry(zip_t *zip, const char *name, const QByteArray &content) {
  void *copy = malloc(size_t(content.size()));
  memcpy(copy, content.constData(), size_t(content.size()));
  // With freep set to 1, libzip frees the malloc'd copy when it is done with it, so the data
  // outlives the QByteArray until zip_close.
  zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(content.size()), 1);
  // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing.
  zip_file_add(zip, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
}

QByteArray readEntry(zip_t *zip, const char *name) {
  zip_stat_t st;
  zip_stat(zip, name, 0, &st);
  QByteArray data(qsizetype(st.size), '\0');
  zip_file_t *f = zip_fopen(zip, name, 0);
  zip_fread(f, data.data(), st.size);
  zip_fclose(f);
  return data;
}

// Adds an entry and lists it in the manifest with its true size and checksum, so only the
// name check can refuse it.
void addListed(zip_t *zip, const char *name, const QByteArray &content) {
  putEntry(zip, name, content);
  QByteArray manifest = readEntry(zip, kManifestName);
  // Manifest line: hex SHA-256, size and name, separated by spaces and ended by a newline.
  manifest += QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ' ' + QByteArray::number(content.size()) + ' ' + name + '\n';
  putEntry(zip, kManifestName, manifest);
}

// Replaces an entry and its manifest line (size and checksum), so only what the entry holds
// can refuse it.
void replaceListed(zip_t *zip, const char *name, const QByteArray &content) {
  // Splitting "a\nb\n" gives "a", "b" and an empty last item, and joining restores the final
  // newline.
  QList<QByteArray> lines = readEntry(zip, kManifestName).split('\n');
  for (QByteArray &line : lines)
    if (line.endsWith(QByteArray(" ") + name))
      line = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ' ' + QByteArray::number(content.size()) + ' ' + name;
  putEntry(zip, kManifestName, lines.join('\n'));
  putEntry(zip, name, content);
}

// The database file after running sql on it (empty content: a new database).
QByteArray changedDatabase(const QByteArray &content, const char *sql) {
  TestDir scratch;
  // An empty content writes an empty file, which SQLite opens as a new database.
  writeFile(scratch.file("x.db"), content);
  sqlite3 *db = nullptr;
  sqlite3_open(QFile::encodeName(scratch.file("x.db")).constData(), &db);
  char *error = nullptr;
  // EXPECT rather than ASSERT, so the helper still returns the file's bytes.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  QFile file(scratch.file("x.db"));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// A database of the archive with its schema changed by sql.
void alterDatabase(zip_t *zip, const char *name, const char *sql) {
  // Checksum and size are updated too, so only the schema check can refuse the database.
  replaceListed(zip, name, changedDatabase(readEntry(zip, name), sql));
}

TEST_F(ArchiveTest, DamagedOrCraftedArchivesAreRefusedAndTheFolderStaysAsItWas) {
  BackupDataFolder(data, archive, nullptr);
  QFile goodFile(archive);
  goodFile.open(QIODevice::ReadOnly);
  // The bytes of the good archive are kept for the truncated case at the end.
  const QByteArray good = goodFile.readAll();
  goodFile.close();

  struct Case {
    const char *name;
    std::function<void(zip_t *)> change;
    const char *error;
    // Bytes replaced in the archive file afterwards (names libzip will not write).
    QByteArray from = {}, to = {};
  };
  // Each case changes a copy of the good archive in one way and names a part of the message the
  // restore must throw.
  const Case cases[] = {
      {"dotdot", [](zip_t *z) { addListed(z, "../evil.txt", "x"); }, "cannot be restored: [../evil.txt]"},
      {"dotdot-inside", [](zip_t *z) { addListed(z, "~ABC1/Photos/../../../evil", "x"); }, "cannot be restored"},
      {"absolute", [](zip_t *z) { addListed(z, "/tmp/evil.txt", "x"); }, "cannot be restored: [/tmp/evil.txt]"},
      {"unknown-name", [](zip_t *z) { addListed(z, "Updates/setup.sh", "x"); }, "cannot be restored: [Updates/setup.sh]"},
      {"unlisted", [](zip_t *z) { putEntry(z, "~ABC1/Photos/extra.jpg", "x"); }, "cannot be restored: [~ABC1/Photos/extra.jpg]"},
      {"link",
       [](zip_t *z) {
         // The entry's content is a path, and the external attributes mark it as a Unix symbolic
         // link through the file mode in their high 16 bits.
         addListed(z, "~ABC1/Photos/link.jpg", "/etc/passwd");
         zip_file_set_external_attributes(z, zip_uint64_t(zip_name_locate(z, "~ABC1/Photos/link.jpg", 0)), 0, ZIP_OPSYS_UNIX,
                                          zip_uint32_t(S_IFLNK | 0777) << 16);
       },
       "cannot be restored: [~ABC1/Photos/link.jpg]"},
      {"bad-checksum",
       [](zip_t *z) {
         QByteArray ini = readEntry(z, "DB.ini");
         // The byte always changes: "[" becomes "x". The manifest is left alone, so its checksum
         // no longer matches.
         ini[0] = ini[0] == 'x' ? 'y' : 'x';
         putEntry(z, "DB.ini", ini);
       },
       "[DB.ini] in the backup does not match its checksum."},
      {"missing-manifest", [](zip_t *z) { zip_delete(z, zip_uint64_t(zip_name_locate(z, kManifestName, 0))); }, "not a Quenda backup"},
      {"foreign-manifest", [](zip_t *z) { putEntry(z, kManifestName, "Some other program 3\n"); }, "not a Quenda backup"},
      {"missing-file", [](zip_t *z) { zip_delete(z, zip_uint64_t(zip_name_locate(z, "DB.ini", 0))); }, "lacks [DB.ini]"},
      {"corrupted-database",
       [](zip_t *z) {
         QByteArray db = readEntry(z, "~ABC1/quenda.db");
         for (qsizetype i = 4096; i < db.size(); ++i) db[i] = char(0xA5);  // every page after the schema
         QByteArray manifest = readEntry(z, kManifestName);
         // The text before the entry's name, from its last newline on, is that entry's manifest
         // line: a 64-character hex hash, then the size, which stays the same because no byte was
         // added or removed.
         const QByteArray oldLine = manifest.mid(0, manifest.indexOf(" ~ABC1/quenda.db"));
         const QByteArray oldHash = oldLine.mid(oldLine.lastIndexOf('\n') + 1, 64);
         manifest.replace(oldHash, QCryptographicHash::hash(db, QCryptographicHash::Sha256).toHex());
         putEntry(z, "~ABC1/quenda.db", db);
         putEntry(z, kManifestName, manifest);
       },
       "The database [~ABC1/quenda.db] in the backup is damaged."},
      {"duplicate-entry", [](zip_t *z) { addListed(z, "DB.inj", "[System]\n"); }, "The backup holds the entry [DB.ini] twice.",
       "DB.inj", "DB.ini"},
      // A schema the program would not make acts on every later change: refused.
      {"hostile-trigger",
       [](zip_t *z) { alterDatabase(z, "~ABC1/quenda.db", "CREATE TRIGGER WIPE AFTER INSERT ON HISTORY BEGIN DELETE FROM EXAMS; END"); },
       "The database [~ABC1/quenda.db] in the backup cannot be restored: trigger WIPE is not the program's own."},
      {"view-for-table",
       [](zip_t *z) { alterDatabase(z, "~XYZ2/quenda.db", "DROP TABLE HISTORY; CREATE VIEW HISTORY AS SELECT * FROM EXAMS"); },
       "The database [~XYZ2/quenda.db] in the backup cannot be restored: view HISTORY stands in place of table HISTORY."},
      {"extra-table", [](zip_t *z) { alterDatabase(z, "quenda.db", "CREATE TABLE NOTES (X)"); },
       "The database [quenda.db] in the backup cannot be restored: table NOTES is not the program's own."},
      {"extra-column",
       [](zip_t *z) { alterDatabase(z, "quenda.db", "ALTER TABLE USERS ADD COLUMN X CHECK (X IS NULL)"); },
       "The database [quenda.db] in the backup cannot be restored: table USERS differs from the program's."},
      {"empty-operations", [](zip_t *z) { replaceListed(z, "quenda.db", {}); },
       "The database [quenda.db] in the backup cannot be restored: table USERS is missing."},
      {"tableless-operations", [](zip_t *z) { replaceListed(z, "quenda.db", changedDatabase({}, "PRAGMA user_version = 7")); },
       "The database [quenda.db] in the backup cannot be restored: table USERS is missing."},
  };
  // Each refused case must leave the folder exactly as this snapshot shows it.
  const QStringList before = snapshot(data);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh copy of the good archive, so cases do not build on each
    // other.
    const QString crafted = craft(archive, c.name, c.change);
    if (!c.from.isEmpty()) {
      QFile file(crafted);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      // Every occurrence is replaced with bytes of the same length, so writing from offset 0
      // overwrites the whole file.
      const QByteArray bytes = file.readAll().replace(c.from, c.to);
      file.seek(0);
      file.write(bytes);
    }
    try {
      RestoreDataFolder(crafted, data, program, nullptr);
      // Reached only when the restore did not throw.
      ADD_FAILURE() << "restored";
    } catch (const std::runtime_error &e) {
      EXPECT_TRUE(QString(e.what()).contains(c.error)) << e.what();
    }
    EXPECT_EQ(snapshot(data).join('\n').toStdString(), before.join('\n').toStdString());
    EXPECT_FALSE(QFileInfo::exists(SwapStagingFolder(data)));
    // data is root/Data/, so "../evil.txt" would land right here in the root.
    EXPECT_FALSE(QFileInfo::exists(root.path() + "evil.txt"));
  }
  // A truncated archive is not a zip any more.
  const QString truncated = root.path() + "backups/truncated.qbk";
  // Half an archive loses the zip's central directory at its end.
  writeFile(truncated, good.left(good.size() / 2));
  EXPECT_THROW(RestoreDataFolder(truncated, data, program, nullptr), std::runtime_error);
  EXPECT_EQ(snapshot(data).join('\n').toStdString(), before.join('\n').toStdString());
}

// The child kills itself when an item is reported a second time, which happens once it starts
// writing the archive.
TEST_F(ArchiveTest, KilledBackupsWorkIsRemovedByTheNextBackup) {
  QProcess child;
  child.setProgram(QCoreApplication::applicationDirPath() + "/db_manager_child");
  child.setArguments({"backup", data, archive});
  child.start();
  ASSERT_TRUE(child.waitForFinished(60000));
  // SIGKILL ends the child as a crash.
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
  const QDir backups(root.path() + "backups");
  const auto entries = [&] { return backups.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
  // A single leftover from the killed backup.
  ASSERT_EQ(entries().size(), 1) << entries().join(' ').toStdString();  // the snapshots and the archive begun
  // A backup still running beside it keeps what it works on.
  const QString live = backups.filePath(".quenda-backup-live");
  QDir().mkpath(live);
  // Held through a DataFolderLock, this folder stands for the work of a backup that is still
  // running.
  DataFolderLock running;
  ASSERT_TRUE(running.acquire(live));

  BackupDataFolder(data, archive, nullptr);
  // The killed run's leftover is gone, while the held folder and the new archive stay.
  EXPECT_EQ(entries(), QStringList({".quenda-backup-live", "Quenda20240102.qbk"}));
}

TEST_F(ArchiveTest, FailedBackupLeavesThePreviousArchive) {
  writeFile(archive, "previous backup");
  // No operations database: nothing to back up.
  const QString other = root.path() + "Other/";
  QDir().mkpath(other);
  // A folder with no operations database makes the backup throw.
  EXPECT_THROW(BackupDataFolder(other, archive, nullptr), std::runtime_error);
  QFile kept(archive);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "previous backup");
  // No work file is left beside the untouched archive.
  EXPECT_EQ(QDir(root.path() + "backups").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST(BackupPathTest, OnlyTheKnownSetIsAccepted) {
  // Accepted: the known top-level files, quenda.db, Photos and Validation in a "~" folder with a
  // name, Filters and Templates. Refused: anything else, and any path that is empty, absolute,
  // uses "..", ".", a backslash, a drive letter, a double slash or a newline.
  const std::pair<const char *, bool> cases[] = {
      {"quenda.db", true},          {"DB.ini", true},
      {"~ABC1/quenda.db", true},    {"~ABC1/Photos/a.jpg", true},
      {"~ABC1/Validation/x/y.pdf", true}, {"Filters/f.flt", true},
      {"Templates/t.txt", true},    {"~ABC1/other.db", false},
      {"~/quenda.db", false},       {"Updates/x", false},
      {"../quenda.db", false},      {"/quenda.db", false},
      {"~ABC1/Photos/../../x", false}, {"~ABC1/./quenda.db", false},
      {"~ABC1\\quenda.db", false},  {"C:/quenda.db", false},
      {"~ABC1//quenda.db", false},  {"~ABC1/Photos/a\nb", false},
      {"", false},
  };
  for (const auto &[path, ok] : cases) EXPECT_EQ(IsBackupPath(path), ok) << path;
}

} // namespace
