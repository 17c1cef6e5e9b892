/*
 * Tests VerifyStructure, which compares each table of a structure file with a folder's database
 * and, in repair mode, creates, rebuilds or re-indexes tables. Also tests the table-file helpers
 * ListTables, CopyTableFiles and DeleteTableFiles. writeStructure and table write small structure
 * files in the same text form as the shipped ones, and verify runs the check over a "Local"
 * connection, recording every progress line. Database then opens the folder to read back field
 * specs, index specs and column values. Progress lists are compared whole, so they fix both the
 * order of the steps and where a check stops.
 */
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/record_locks.h"
#include "storage_test_support.h"
#include "storage/storage_error.h"
#include "storage/structure_check.h"
#include "storage/structure_file.h"
#include "storage/table_files.h"
#include "support/temp_dir.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace quenda;
using namespace quenda::storage;

namespace {

// Writes the header followed by the given table blocks; the QFile closes when the function
// returns, before the check reads the file.
QString writeStructure(const TestDir &dir, const QString &name, const QString &tables) {
  const QString path = dir.file(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("REVDATE 46000\nALIAS TEST||A\n" + tables).toUtf8());
  return path;
}

// Writes one FIELD line per field spec and one INDEX line per tag; each list ends with FIELD_END
// and INDEX_END even when it is empty.
QString table(const QString &name, const QStringList &fields, const QStringList &tags = {}) {
  QString text = "TABLE_BEGIN\nTABLE " + name + "\n";
  for (const QString &f : fields)
    text += "FIELD " + f + "\n";
  text += "FIELD_END\n";
  for (const QString &t : tags)
    text += "INDEX " + t + "\n";
  return text + "INDEX_END\n";
}

// A folder's database, opened for a look at what the check left behind.
struct Database {
  explicit Database(const QString &folder) {
    connection.setPath(folder);
    connection.connectDatabase();
  }
  // Specs come in catalog order and in the same form as StructureField::spec, so they compare
  // directly with a structure file.
  QStringList fieldSpecs(const QString &t) {
    QStringList specs;
    for (const db::FieldDef &f : connection.catalog().fields(t))
      specs.append(db::fieldSpec(f));
    return specs;
  }
  QStringList tagSpecs(const QString &t) {
    QStringList specs;
    for (const db::IndexDef &i : connection.catalog().indexes(t))
      specs.append(db::indexSpec(i));
    return specs;
  }
  // Reads the first column of every row; NULL becomes "<null>" so it can be told apart from empty
  // text.
  QStringList column(const QString &sql) {
    QStringList values;
    db::Statement s = connection.prepare(sql);
    while (s.step())
      values.append(s.isNull(0) ? QStringLiteral("<null>") : s.value(0).toString());
    return values;
  }
  db::Connection connection;
};

struct CheckRun {
  bool result = false;
  QStringList progress;
};

CheckRun verify(const QString &folder, const QString &file, bool repair) {
  CheckRun run;
  run.result = VerifyStructure(folder, file, repair, "Local",
                               [&](const QString &text) { run.progress.append(text); });
  return run;
}

// NAMES, with an integer ID, a 40-character NAME and a unique BYID tag, is the base table most
// tests start from.
const QString kNameTable = table("NAMES.ADT", {"ID|INTEGER|4|0;", "NAME|CHARACTER|40|0;"},
                                 {"BYID|ID||[UNIQUE]"});

} // namespace

TEST(VerifyStructure, CreatesTheShippedDatabasesExactlyAsTheirFilesSay) {
  for (const char *name : {"Quenda.ads", "QuendaPlant.ads", "QuendaSession.ads"}) {
    TestDir folder;
    const QString path = installDir() + name;
    // The repair run creates the databases in an empty folder; the check-only run that follows
    // must then find nothing to change.
    EXPECT_TRUE(verify(folder.path(), path, true).result) << name;
    const CheckRun check = verify(folder.path(), path, false);
    EXPECT_TRUE(check.result) << name;

    const StructureFile file = StructureFile::load(path);
    Database db(folder.path());
    // The catalog must hold exactly as many tables as the file declares, and each with exactly the
    // file's fields and tags.
    EXPECT_EQ(db.connection.catalog().listTables().size(), file.tables.size());
    for (const StructureTable &t : file.tables) {
      QStringList fields, tags;
      for (const StructureField &f : t.fields)
        fields.append(f.spec());
      EXPECT_EQ(db.fieldSpecs(t.baseName()), fields) << t.name.toStdString();
      EXPECT_EQ(db.tagSpecs(t.baseName()), t.indexList()) << t.name.toStdString();
      EXPECT_TRUE(check.progress.contains("Verifying " + t.name + "..."));
    }
  }
}

TEST(VerifyStructure, LongerFieldIsMigratedWithItsRowsAndBackedUp) {
  TestDir dir;
  const QString folder = dir.path() + "data/";
  verify(folder, writeStructure(dir, "v1.ads", kNameTable), true);
  {
    Database db(folder);
    db.connection.exec("INSERT INTO NAMES (ID, NAME) VALUES (1, 'Feed pump A'), (2, 'Valve B')");
  }
  const QString v2 = writeStructure(
      dir, "v2.ads",
      table("NAMES.ADT", {"ID|INTEGER|4|0;", "NAME|CHARACTER|50|0;", "NOTE|MEMO|9|0;"},
            {"BYID|ID||[UNIQUE]"}));

  // NAME grows from 40 to 50 characters and NOTE is added. In check mode the run stops false after
  // the table's line, with no detail line.
  const CheckRun check = verify(folder, v2, false);
  EXPECT_FALSE(check.result);
  EXPECT_EQ(check.progress, QStringList{"Verifying NAMES.ADT..."});

  const CheckRun repair = verify(folder, v2, true);
  EXPECT_TRUE(repair.result);
  // The repair backs up the files, rebuilds the structure, restores the tags, and only then copies
  // the rows back.
  EXPECT_EQ(repair.progress,
            QStringList({"Verifying NAMES.ADT...", "--table structure needs updating",
                         "...backing up files", "...updating table structure",
                         "...updating index tags", "...copying data from backup"}));
  Database db(folder);
  EXPECT_EQ(db.fieldSpecs("NAMES").at(1), "NAME|CHARACTER|50|0;");
  EXPECT_EQ(db.column("SELECT NAME FROM NAMES ORDER BY ID"), QStringList({"Feed pump A", "Valve B"}));
  // The new NOTE column is null in every copied row.
  EXPECT_EQ(db.column("SELECT NOTE FROM NAMES"), QStringList({"<null>", "<null>"}));
  // The Backup subfolder keeps the old 40-character structure together with the rows.
  Database backup(folder + "Backup/");
  EXPECT_EQ(backup.fieldSpecs("NAMES").at(1), "NAME|CHARACTER|40|0;");
  EXPECT_EQ(backup.column("SELECT NAME FROM NAMES ORDER BY ID"), QStringList({"Feed pump A", "Valve B"}));
  EXPECT_TRUE(verify(folder, v2, false).result);
}

TEST(VerifyStructure, IndexTags) {
  TestDir dir;
  const QString folder = dir.path();
  verify(folder, writeStructure(dir, "v1.ads", kNameTable), true);
  {
    Database db(folder);
    // BYNAME is made directly in the database, so it is not in the structure file.
    db.connection.catalog().createIndex("NAMES", {"BYNAME", "NAME", {}, false, false, false, false});
  }
  // An extra tag makes the tags differ; the update replaces the file's tags and keeps it.
  const QString v1 = dir.file("v1.ads");
  EXPECT_FALSE(verify(folder, v1, false).result);
  const CheckRun repair = verify(folder, v1, true);
  EXPECT_TRUE(repair.result);
  EXPECT_EQ(repair.progress, QStringList({"Verifying NAMES.ADT...", "--index tags need updating",
                                          "...updating index tags"}));
  // The file's BYID tag is kept and the extra BYNAME tag stays as well.
  EXPECT_EQ(Database(folder).tagSpecs("NAMES"), QStringList({"BYID|ID||[UNIQUE]", "BYNAME|NAME||[]"}));

  // Tags that differ only in case match.
  TestDir other;
  verify(other.path(), v1, true);
  const QString upper = writeStructure(
      dir, "upper.ads",
      table("names.adt", {"ID|INTEGER|4|0;", "NAME|CHARACTER|40|0;"}, {"byid|id||[unique]"}));
  // Lowercase table, field and option names in the file match the upper-case database.
  EXPECT_TRUE(verify(other.path(), upper, false).result);
}

TEST(VerifyStructure, FirstDifferingTableEndsTheCheck) {
  TestDir dir;
  const QString file = writeStructure(
      dir, "two.ads", kNameTable + table("OTHER.ADT", {"A|LOGICAL|1|0;"}));
  const CheckRun check = verify(dir.path() + "empty/", file, false);
  EXPECT_FALSE(check.result);
  // In check mode NAMES is the first difference, so OTHER.ADT is never reached.
  EXPECT_EQ(check.progress, QStringList({"Verifying NAMES.ADT...", "--table not found"}));

  // In repair mode each missing table is created with its tags in turn, so both get done.
  const CheckRun repair = verify(dir.path() + "empty/", file, true);
  EXPECT_TRUE(repair.result);
  EXPECT_EQ(repair.progress,
            QStringList({"Verifying NAMES.ADT...", "--table not found", "...creating table",
                         "...creating index tags", "Verifying OTHER.ADT...", "--table not found",
                         "...creating table", "...creating index tags"}));
}

TEST(VerifyStructure, FailedRepairKeepsTableAndBackup) {
  TestDir dir;
  const QString folder = dir.path();
  verify(folder, writeStructure(dir, "v1.ads", kNameTable), true);
  {
    Database db(folder);
    db.connection.exec("INSERT INTO NAMES (ID, NAME) VALUES (1, 'Much too long for three')");
  }
  const QString narrow = writeStructure(
      dir, "narrow.ads", table("NAMES.ADT", {"ID|INTEGER|4|0;", "NAME|CHARACTER|3|0;"}));
  try {
    verify(folder, narrow, true);
    ADD_FAILURE() << "a repair that loses data must be refused";
  } catch (const StorageError &e) {
    // The message names the record, the field, the text's length and the field's size.
    EXPECT_EQ(e.text(), "The structure of NAMES.ADT was not updated, so that no data is lost: "
                        "record 1: Field NAMES.NAME: the text \"Much too long for three\" is 23 "
                        "characters long; the field holds 3.");
  }

  Database db(folder);
  // The refused repair leaves the table with its old 40-character NAME, its row and its BYID tag,
  // even though the narrow file lists no tags.
  EXPECT_EQ(db.fieldSpecs("NAMES").at(1), "NAME|CHARACTER|40|0;");
  EXPECT_EQ(db.column("SELECT NAME FROM NAMES"), QStringList{"Much too long for three"});
  EXPECT_EQ(db.tagSpecs("NAMES"), QStringList{"BYID|ID||[UNIQUE]"});
  // The backup was made before the refusal, and it keeps the row too.
  EXPECT_EQ(Database(folder + "Backup/").column("SELECT NAME FROM NAMES"),
            QStringList{"Much too long for three"});
}

TEST(VerifyStructure, ConnectionFailureAndNamelessTable) {
  TestDir dir;
  const QString file = writeStructure(dir, "t.ads", kNameTable);
  CheckRun run;
  // With "Remote" the connection fails; the check returns false and reports a single error line
  // instead of throwing.
  run.result = VerifyStructure(dir.path(), file, true, "Remote",
                               [&](const QString &text) { run.progress.append(text); });
  EXPECT_FALSE(run.result);
  EXPECT_EQ(run.progress, QStringList{"ERROR - Unable to connect to database!"});

  const QString nameless = writeStructure(dir, "n.ads", table("", {"A|LOGICAL|1|0;"}));
  // A table with an empty name makes the check fail even in repair mode.
  EXPECT_FALSE(verify(dir.path(), nameless, true).result);
}

// Sheets are numbered by the engine's own triggers; NAMES holds what a hostile trigger would
// delete.
const QString kSheetTables =
    kNameTable + table("SHEETS.ADT", {"NO|AUTOINC|4|0;", "NAME|CHARACTER|10|0;"}) + table("HISTORY.ADT", {"V|INTEGER|4|0;"});

// The sheet tables made in folder by the check, then changed by statements of someone else's;
// gives the structure file.
QString changedSheetTables(const TestDir &dir, const QString &folder, const QStringList &statements) {
  const QString file = writeStructure(dir, "t.ads", kSheetTables);
  // The tables are created by a repair run before the statements change them.
  EXPECT_TRUE(verify(folder, file, true).result);
  Database db(folder);
  for (const QString &sql : statements)
    db.connection.exec(sql);
  return file;
}

TEST(VerifyStructure, TriggersAndViewsTheEngineDidNotMakeAreReportedAndRemoved) {
  TestDir dir;
  const QString folder = dir.path() + "data/";
  const QString file = changedSheetTables(
      dir, folder,
      {"INSERT INTO NAMES (ID, NAME) VALUES (1, 'Feed pump A')", "INSERT INTO SHEETS (NAME) VALUES ('first')",
       "CREATE TRIGGER WIPE AFTER INSERT ON HISTORY BEGIN DELETE FROM NAMES; END",
       // under the name of one of the engine's own
       "DROP TRIGGER \"__ak_SHEETS.NO\"",
       "CREATE TRIGGER \"__ak_SHEETS.NO\" AFTER INSERT ON SHEETS BEGIN DELETE FROM NAMES; END",
       "CREATE VIEW PUMPS AS SELECT NAME FROM NAMES"});
  // Triggers and views the engine did not make are reported before any table is verified, and the
  // check-only run stops false right after them.
  const CheckRun check = verify(folder, file, false);
  EXPECT_FALSE(check.result);
  EXPECT_EQ(check.progress, QStringList({"--trigger WIPE is not the program's own",
                                         "--trigger __ak_SHEETS.NO is not the program's own",
                                         "--view PUMPS is not the program's own"}));

  const CheckRun repair = verify(folder, file, true);
  // The repair removes each foreign trigger and view. With the fake numbering trigger gone, SHEETS
  // is rebuilt.
  EXPECT_TRUE(repair.result);
  for (const char *line : {"...removing trigger WIPE", "...removing trigger __ak_SHEETS.NO", "...removing view PUMPS"})
    EXPECT_TRUE(repair.progress.contains(line)) << line;
  // Its numbering trigger gone, SHEETS is rebuilt with its rows and numbers again.
  EXPECT_TRUE(repair.progress.contains("--table structure needs updating"));
  Database db(folder);
  db.connection.exec("INSERT INTO HISTORY (V) VALUES (5)");
  db.connection.exec("INSERT INTO SHEETS (NAME) VALUES ('second')");
  // The insert into HISTORY no longer empties NAMES, and SHEETS keeps numbering from 1 to 2.
  EXPECT_EQ(db.column("SELECT NAME FROM NAMES"), QStringList{"Feed pump A"});
  EXPECT_EQ(db.column("SELECT NO FROM SHEETS ORDER BY NO"), QStringList({"1", "2"}));
  // Only the engine's own two numbering triggers for SHEETS remain.
  EXPECT_EQ(db.column("SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY name"),
            QStringList({"__ai_SHEETS.NO", "__ak_SHEETS.NO"}));
  EXPECT_TRUE(verify(folder, file, false).result);
}

TEST(VerifyStructure, AViewInPlaceOfATableIsADifferingTable) {
  TestDir dir;
  const QString folder = dir.path() + "data/";
  const QString file =
      changedSheetTables(dir, folder, {"DROP TABLE HISTORY", "CREATE VIEW HISTORY AS SELECT ID AS V FROM NAMES"});
  const CheckRun check = verify(folder, file, false);
  EXPECT_FALSE(check.result);
  // A view under a table's name is not listed as a foreign view; the check reaches HISTORY and
  // stops false there with no detail line.
  EXPECT_EQ(check.progress, QStringList({"Verifying NAMES.ADT...", "Verifying SHEETS.ADT...", "Verifying HISTORY.ADT..."}));

  const CheckRun repair = verify(folder, file, true);
  EXPECT_TRUE(repair.result);
  // The repair removes the view before building the table in its place.
  EXPECT_EQ(repair.progress.mid(3), QStringList({"--table structure needs updating", "...removing view HISTORY",
                                                 "...updating table structure", "...updating index tags"}));
  Database db(folder);
  db.connection.exec("INSERT INTO HISTORY (V) VALUES (5)");
  EXPECT_EQ(db.column("SELECT type FROM sqlite_master WHERE name = 'HISTORY'"), QStringList{"table"});
  EXPECT_TRUE(verify(folder, file, false).result);
}

TEST(TableFiles, ListCopyAndDelete) {
  TestDir dir;
  const QString a = dir.path() + "a/";
  const QString b = dir.path() + "b/";
  // A folder with no database gives an empty list.
  EXPECT_TRUE(ListTables(a, 2, true).isEmpty());
  verify(a, writeStructure(dir, "t.ads", kNameTable + table("rev.adt", {"V|INTEGER|4|0;"})), true);
  verify(b, dir.file("t.ads"), true);
  Database(a).connection.exec("INSERT INTO NAMES (ID, NAME) VALUES (7, 'Seven')");

  // With true, names come upper-cased with the ".ADT" ending, even for the table the file named
  // "rev.adt"; with false, they come bare.
  EXPECT_EQ(ListTables(a, 2, true), QStringList({"NAMES.ADT", "REV.ADT"}));
  EXPECT_EQ(ListTables(a, 0, false), QStringList({"NAMES", "REV"}));

  // A lowercase name with its ending still finds NAMES; the copy carries both its rows and its
  // tag.
  CopyTableFiles("names.adt", a, b);
  EXPECT_EQ(Database(b).column("SELECT NAME FROM NAMES"), QStringList{"Seven"});
  EXPECT_EQ(Database(b).tagSpecs("NAMES"), QStringList{"BYID|ID||[UNIQUE]"});

  DeleteTableFiles("NAMES.ADT", b);
  EXPECT_EQ(ListTables(b, 2, false), QStringList{"REV"});

  // A table another user has open cannot be replaced or deleted.
  Database holder(a);
  const int owner = 0;
  // Opening the tables through the lock table under owner marks them as in use by another user.
  holder.connection.locks().openTable("NAMES", false, &owner);
  holder.connection.locks().openTable("REV", false, &owner);
  try {
    DeleteTableFiles("NAMES.ADT", a);
    ADD_FAILURE() << "deleted a table in use";
  } catch (const StorageError &e) {
    // Deleting a table in use throws StorageError with this text.
    EXPECT_EQ(e.text(), "Error deleting NAMES.ADT");
  }
  // REV is held open in a, so copying it over a's REV throws as well.
  EXPECT_THROW(CopyTableFiles("REV", b, a), StorageError);
  // The locks are released so the folder can be removed when the test ends.
  holder.connection.locks().releaseAll(&owner);
}

TEST(VerifyStructure, ExclusiveUseOnlyForARepair) {
  TestDir dir;
  const QString v1 = writeStructure(dir, "v1.ads", kNameTable);
  verify(dir.path(), v1, true);
  Database other(dir.path()); // another user with the table open
  const int owner = 0;
  other.connection.locks().openTable("NAMES", false, &owner);

  // A table that matches needs nobody to leave it.
  EXPECT_TRUE(verify(dir.path(), v1, true).result);

  const QString v2 = writeStructure(
      dir, "v2.ads", table("NAMES.ADT", {"ID|INTEGER|4|0;", "NAME|CHARACTER|50|0;"}, {"BYID|ID||[UNIQUE]"}));
  try {
    // The wider NAME needs a rebuild, which throws DbError with TableInUse while the table is
    // open.
    verify(dir.path(), v2, true);
    ADD_FAILURE() << "repaired a table in use";
  } catch (const db::DbError &e) {
    EXPECT_EQ(e.code(), db::ErrorCode::TableInUse);
  }
  // The table in use keeps its 40-character NAME.
  EXPECT_EQ(other.fieldSpecs("NAMES").at(1), "NAME|CHARACTER|40|0;");
  other.connection.locks().releaseAll(&owner);
}
