/*
 * Checks the connection's DeletedRows store on a PLANT table with a unique PLANT index over
 * PLANT_CODE and UNIT, holding the rows ABC and DEF. A removed row disappears from plain queries
 * but stays reachable through findDeleted. recall restores it under its old __rid, and pack purges
 * it for good.
 */
#include "db/db_error.h"
#include "db/deleted_rows.h"
#include "db/error_codes.h"
#include "engine_fixture.h"

using namespace quenda::db;

class DeletedRowsTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    db.catalog().createTable("PLANT", {parseFieldSpec("PLANT_CODE|CHARACTER|3|0;"), parseFieldSpec("UNIT|CHARACTER|1|0;"),
                                       parseFieldSpec("PLANT_NAME|CHARACTER|50|0;")});
    db.catalog().createIndex("PLANT", parseIndexSpec("PLANT|PLANT_CODE;UNIT||[UNIQUE]"));
    for (const char *code : {"ABC", "DEF"}) db.exec("INSERT INTO PLANT VALUES (NULL, ?, '1', ?)", {code, QString(code) + " plant"});
    // abc keeps the __rid the database gave the ABC row, because every later call names the row by
    // that value.
    abc = column("SELECT __rid FROM PLANT WHERE PLANT_CODE = 'ABC'").value(0).toLongLong();
  }

  qint64 abc = 0;
};

TEST_F(DeletedRowsTest, DeletedRowIsHiddenFoundRecalledAndPurged) {
  DeletedRows &deleted = db.deletedRows();
  // The table is named here as PLANT.ADT and elsewhere as PLANT, and the counts show both forms
  // reach the same rows.
  deleted.remove("PLANT.ADT", abc);
  EXPECT_EQ(column("SELECT PLANT_CODE FROM PLANT"), QStringList{"DEF"});
  EXPECT_EQ(deleted.deletedCount("PLANT"), 1);

  // The index name matches without regard to case. The key values follow the index parts, and a
  // shorter list matches as a prefix.
  EXPECT_EQ(deleted.findDeleted("PLANT", "plant", {"ABC", "1"}), abc);
  EXPECT_EQ(deleted.findDeleted("PLANT", "PLANT", {"ABC  "}), abc);  // a key prefix, blanks as in a fixed-width field
  EXPECT_EQ(deleted.findDeleted("PLANT", "PLANT", {"ABC", "2"}), std::nullopt);
  EXPECT_EQ(deleted.findDeleted("PLANT", "PLANT", {"DEF"}), std::nullopt);  // live rows are not "deleted"

  // Recall brings the row back under its old __rid with its data intact.
  deleted.recall("PLANT", abc);
  EXPECT_EQ(column("SELECT __rid || PLANT_NAME FROM PLANT WHERE PLANT_CODE = 'ABC'"),
            QStringList{QString::number(abc) + "ABC plant"});
  EXPECT_EQ(deleted.deletedCount("PLANT"), 0);

  deleted.remove("PLANT", abc);
  // After pack the row can no longer be found. compact and the integrity check then run on the
  // purged file.
  deleted.pack("PLANT");
  EXPECT_EQ(deleted.findDeleted("PLANT", "PLANT", {"ABC"}), std::nullopt);
  EXPECT_EQ(column("SELECT count(*) FROM PLANT"), QStringList{"1"});
  db.compact();
  EXPECT_EQ(column("PRAGMA integrity_check"), QStringList{"ok"});
}

TEST_F(DeletedRowsTest, RecallRefusedWhenItsKeyIsTakenOrTheRowIsGone) {
  DeletedRows &deleted = db.deletedRows();
  deleted.remove("PLANT", abc);
  db.exec("INSERT INTO PLANT VALUES (NULL, 'ABC', '1', 'new ABC')");
  try {
    // A live row now holds ABC/1, so the recall breaks the unique index and is refused.
    deleted.recall("PLANT", abc);
    FAIL() << "duplicate recalled";
  } catch (const DbError &e) {
    EXPECT_EQ(e.code(), ErrorCode::UniqueKeyViolation);
  }
  EXPECT_EQ(deleted.deletedCount("PLANT"), 1);  // the failed recall kept the deleted row
  for (const auto &action : std::initializer_list<std::function<void()>>{
           [&] { deleted.remove("PLANT", abc); }, [&] { deleted.recall("PLANT", 999); }}) {
    try {
      action();
      ADD_FAILURE() << "accepted";
    } catch (const DbError &e) {
      EXPECT_EQ(e.code(), ErrorCode::RecordNotFound);
    }
  }
}
