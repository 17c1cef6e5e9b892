/*
 * Tests the Catalog. Table and index definitions must round-trip as pipe-separated texts. Table
 * and tag names match regardless of case and of an ".adt" extension. Definition errors must carry
 * their codes. A unique tag must report error 7057, and AUTOINC counters must never be reused.
 * Other tests copy records by field name between folders and reach an attached folder from SQL.
 * Each test works on the connection from EngineTest, and some open further connections on their
 * own TestDir folders.
 */
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/value_codec.h"
#include "engine_fixture.h"

using namespace quenda::db;

namespace {

QList<FieldDef> parseFields(const QStringList &specs) {
  QList<FieldDef> fields;
  for (const QString &spec : specs) fields << parseFieldSpec(spec);
  return fields;
}

// The trailing ";" is part of each spec, because fieldSpec must reproduce these texts exactly.
const QStringList kUserFields = {"EMP_ID|CHARACTER|15|0;", "USERNAME|CHARACTER|15|0;", "ADMIN|LOGICAL|1|0;",
                                 "RecID|AUTOINC|4|0;"};

} // namespace

using CatalogTest = EngineTest;

TEST_F(CatalogTest, FieldAndIndexTextsRoundTripAndInternalsStayHidden) {
  Catalog &catalog = db.catalog();
  // The table is created with an extension but listed without one. Later lookups use "quendaps"
  // and "QUENDAPS.adt" and reach the same table.
  catalog.createTable("QUENDAPS.ADT", parseFields(kUserFields));
  const QStringList indexSpecs = {"BYUSERNAME|USERNAME||[UNIQUE]", "BYEMP|EMP_ID|ADMIN|[COMPOUND]"};
  for (const QString &spec : indexSpecs) catalog.createIndex("QUENDAPS", parseIndexSpec(spec));

  QStringList fieldTexts, indexTexts;
  for (const FieldDef &f : catalog.fields("quendaps")) fieldTexts << fieldSpec(f);
  for (const IndexDef &i : catalog.indexes("QUENDAPS.adt")) indexTexts << indexSpec(i);
  EXPECT_EQ(fieldTexts, kUserFields);
  EXPECT_EQ(indexTexts, indexSpecs);
  // Only user tables are listed, so no internal table shows up.
  EXPECT_EQ(catalog.listTables(), QStringList{"QUENDAPS"});
  EXPECT_TRUE(catalog.tableExists("Quendaps"));
  EXPECT_FALSE(catalog.tableExists("OTHER"));

  // A tag of the same name is replaced in place; the others stay.
  catalog.createIndex("QUENDAPS", parseIndexSpec("byemp|UPPER(EMP_ID)||[]"));
  indexTexts.clear();
  for (const IndexDef &i : catalog.indexes("QUENDAPS")) indexTexts << indexSpec(i);
  // The lower-case "byemp" replaces BYEMP in its place and keeps its own spelling, while
  // BYUSERNAME is untouched.
  EXPECT_EQ(indexTexts, (QStringList{"BYUSERNAME|USERNAME||[UNIQUE]", "byemp|UPPER(EMP_ID)||[]"}));

  // The tag is found regardless of case, so this drops "byemp" and leaves one index.
  catalog.dropIndex("QUENDAPS", "BYEMP");
  EXPECT_EQ(catalog.indexes("QUENDAPS").size(), 1);
  catalog.dropTable("QUENDAPS");
  EXPECT_TRUE(catalog.listTables().isEmpty());
  // No sqlite_master entry naming the table remains after the drop, neither its table nor its
  // index objects.
  EXPECT_EQ(column("SELECT count(*) FROM sqlite_master WHERE name LIKE '%QUENDAPS%'"), QStringList{"0"});
}

TEST_F(CatalogTest, DefinitionErrorsAreRefusedWithTheirCodes) {
  Catalog &catalog = db.catalog();
  catalog.createTable("T", parseFields({"A|CHARACTER|5|0;"}));
  // "t" clashes with "T", and two fields that differ only in case make the definition invalid.
  EXPECT_EQ(errorCode([&] { catalog.createTable("t", parseFields({"A|CHARACTER|5|0;"})); }), ErrorCode::TableExists);
  EXPECT_EQ(errorCode([&] { catalog.createTable("U", parseFields({"A|CHARACTER|5|0;", "a|INTEGER|4|0;"})); }),
            ErrorCode::InvalidDefinition);
  // A table name beginning with "__" is refused.
  EXPECT_EQ(errorCode([&] { catalog.createTable("__X", parseFields({"A|CHARACTER|5|0;"})); }), ErrorCode::InvalidDefinition);
  EXPECT_EQ(errorCode([&] { catalog.fields("MISSING"); }), ErrorCode::TableNotFound);
  EXPECT_EQ(errorCode([&] { catalog.createIndex("T", parseIndexSpec("X|NOSUCHFIELD||[]")); }), ErrorCode::InvalidDefinition);
  EXPECT_EQ(errorCode([&] { catalog.dropIndex("T", "NOTAG"); }), ErrorCode::IndexTagNotFound);
  EXPECT_FALSE(catalog.tableExists("U"));  // a refused table leaves nothing behind
}

TEST_F(CatalogTest, UniqueTagRefusesDuplicatesWithError7057AndAutoincCounts) {
  Catalog &catalog = db.catalog();
  catalog.createTable("USERS", parseFields(kUserFields));
  catalog.createIndex("USERS", parseIndexSpec("BYUSERNAME|USERNAME||[UNIQUE]"));
  db.exec("INSERT INTO USERS (USERNAME) VALUES (?)", {"ANNA"});
  db.exec("INSERT INTO USERS (USERNAME) VALUES (?)", {"BOB"});
  try {
    // The context text is carried into the error, which is why the message names USERS next to
    // "Error 7057".
    db.exec("INSERT INTO USERS (USERNAME) VALUES (?)", {"ANNA"}, "Posting table USERS");
    FAIL() << "duplicate accepted";
  } catch (const DbError &e) {
    EXPECT_EQ(e.code(), ErrorCode::UniqueKeyViolation);
    EXPECT_TRUE(e.text().contains("Error 7057")) << e.text().toStdString();
    EXPECT_TRUE(e.text().contains("USERS")) << e.text().toStdString();
  }
  // AUTOINC numbers are never reused, and an explicit value moves the sequence on.
  db.exec("DELETE FROM USERS WHERE USERNAME = ?", {"BOB"});
  db.exec("INSERT INTO USERS (USERNAME, RecID) VALUES (?, ?)", {"CARL", 10});
  db.exec("INSERT INTO USERS (USERNAME) VALUES (?)", {"DORA"});
  // BOB's number 2 is not given out again. The explicit 10 moves the sequence on, so DORA gets 11.
  EXPECT_EQ(column("SELECT USERNAME || '=' || RecID FROM USERS ORDER BY RecID"),
            (QStringList{"ANNA=1", "CARL=10", "DORA=11"}));
}

TEST_F(CatalogTest, CopyRecordsTakesFieldsByNameFromAnotherFolder) {
  TestDir backupDir;
  Connection backup;
  backup.setPath(backupDir.path());
  backup.connectDatabase();
  backup.catalog().createTable("PLANT", parseFields({"PLANT_CODE|CHARACTER|3|0;", "PLANT_NAME|CHARACTER|40|0;",
                                                     "PATH|CHARACTER|128|0;", "RecID|AUTOINC|4|0;"}));
  backup.exec("INSERT INTO PLANT (PLANT_CODE, PLANT_NAME, PATH) VALUES (?, ?, ?)", {"ABC", QString(40, 'x'), "/p"});
  backup.exec("INSERT INTO PLANT (PLANT_CODE, PLANT_NAME) VALUES (?, ?)", {"DEF", "Second"});

  // The new structure widens PLANT_NAME, drops PATH and adds SELECTED.
  db.catalog().createTable("PLANT", parseFields({"PLANT_CODE|CHARACTER|3|0;", "PLANT_NAME|CHARACTER|50|0;",
                                                 "SELECTED|LOGICAL|1|0;", "RecID|AUTOINC|4|0;"}));
  // Fields are matched by name. PATH is dropped, SELECTED stays null, and the 40-character name
  // fits the wider field. The source name is accepted with its extension.
  Catalog::copyRecords(backup, "PLANT.ADT", db, "PLANT");
  EXPECT_EQ(column("SELECT PLANT_CODE || '|' || PLANT_NAME || '|' || IFNULL(SELECTED, 'empty') || '|' || RecID "
                   "FROM PLANT ORDER BY PLANT_CODE"),
            (QStringList{"ABC|" + QString(40, 'x') + "|empty|1", "DEF|Second|empty|2"}));
  db.exec("INSERT INTO PLANT (PLANT_CODE) VALUES ('GHI')");
  // Copied RecIDs 1 and 2 also advance the counter, so the next insert gets 3.
  EXPECT_EQ(column("SELECT RecID FROM PLANT WHERE PLANT_CODE = 'GHI'"), QStringList{"3"});

  // Narrowing below a stored value is refused and copies nothing.
  db.catalog().createTable("NARROW", parseFields({"PLANT_NAME|CHARACTER|10|0;"}));
  try {
    Catalog::copyRecords(backup, "PLANT", db, "NARROW");
    FAIL() << "narrowed copy accepted";
  } catch (const DbError &e) {
    EXPECT_EQ(e.code(), ErrorCode::ValueRefused);
    EXPECT_TRUE(e.message().contains("PLANT_NAME")) << e.text().toStdString();
  }
  // Even "Second", which would fit in 10 characters, is not copied, so a refused copy writes no
  // rows at all.
  EXPECT_EQ(column("SELECT count(*) FROM NARROW"), QStringList{"0"});
}

TEST_F(CatalogTest, AttachedFolderIsReachableInSql) {
  TestDir opsDir;
  {
    // ops lives in its own scope, so its connection is closed before db attaches that folder.
    Connection ops;
    ops.setPath(opsDir.path());
    ops.connectDatabase();
    ops.catalog().createTable("EXAMDEFINITION", parseFields({"EXAMDEF_ID|CHARACTER|15|0;", "EXAM_CODE|CHARACTER|10|0;"}));
    ops.exec("INSERT INTO EXAMDEFINITION VALUES (NULL, ?, ?)", {"K1", "FLOW"});
  }
  db.attach("ops", opsDir.path());
  EXPECT_EQ(column("SELECT EXAM_CODE FROM ops.EXAMDEFINITION WHERE EXAMDEF_ID = ?", {"K1"}), QStringList{"FLOW"});
  db.detach("ops");
  EXPECT_THROW(column("SELECT EXAM_CODE FROM ops.EXAMDEFINITION"), DbError);
  // Attaching a folder that does not exist fails with ConnectFailed.
  EXPECT_EQ(errorCode([&] { db.attach("x", dir.path() + "missing"); }), ErrorCode::ConnectFailed);
}
