#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/transaction.h"
#include "engine_fixture.h"

using namespace quenda::db;

namespace {

void createNames(Connection &db) {
  db.catalog().createTable("NAMES", {FieldDef{"NAME", FieldType::Memo, 9, 0}});
}

} // namespace

using ConnectionTest = EngineTest;

TEST(Connection, ConnectsToAFolderAndRefusesWhatItCannotOpen) {
  TestDir dir;
  Connection db;
  int connected = 0, disconnected = 0;
  QObject::connect(&db, &Connection::afterConnect, [&] { ++connected; });
  QObject::connect(&db, &Connection::afterDisconnect, [&] { ++disconnected; });
  // The data subfolder does not exist, so connecting fails with ConnectFailed.
  db.setPath(dir.path() + "data");
  try {
    db.connectDatabase();
    FAIL() << "missing folder accepted";
  } catch (const DbError &e) {
    EXPECT_EQ(e.code(), ErrorCode::ConnectFailed);
  }
  db.setPath(dir.path());
  db.setServerType("Remote");
  EXPECT_THROW(db.connectDatabase(), DbError);
  EXPECT_FALSE(db.isConnected());
  // Neither failed connect emits afterConnect.
  EXPECT_EQ(connected, 0);

  db.setServerType("Local");
  db.connectDatabase();
  EXPECT_TRUE(db.isConnected());
  EXPECT_EQ(db.connectionType(), "Local");
  EXPECT_FALSE(db.serverName().isEmpty());
  EXPECT_TRUE(QFile::exists(dir.path() + Connection::databaseFileName()));
  EXPECT_TRUE(QFile::exists(dir.path() + Connection::lockFileName()));
  // synchronous 2 is SQLite's FULL setting. The delete journal mode is what leaves the "-journal"
  // file that KilledWriterLeavesAllOrNothing looks for.
  for (const auto &[pragma, expected] : {std::pair{"journal_mode", "delete"}, std::pair{"synchronous", "2"}}) {
    Statement s = db.prepare(QString("PRAGMA ") + pragma);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0).toString(), expected);
  }
  db.disconnectDatabase();
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(disconnected, 1);

  // A file that is not a database is refused, not overwritten.
  TestDir junkDir;
  QFile junk(junkDir.path() + Connection::databaseFileName());
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // 4096 bytes of 'j' do not form a SQLite header. The unchanged size shows the file was left as
  // it was.
  junk.write(QByteArray(4096, 'j'));
  junk.close();
  Connection other;
  other.setPath(junkDir.path());
  EXPECT_THROW(other.connectDatabase(), DbError);
  EXPECT_EQ(QFileInfo(junk.fileName()).size(), 4096);
}

TEST_F(ConnectionTest, TransactionsCommitRollBackAndNest) {
  createNames(db);
  {
    Transaction outer(db);
    db.exec("INSERT INTO NAMES (NAME) VALUES ('kept')");
    {
      Transaction inner(db);
      db.exec("INSERT INTO NAMES (NAME) VALUES ('inner, rolled back')");
    }
    // The inner transaction is destroyed without commit, so only its own insert is undone and the
    // depth returns to 1.
    EXPECT_EQ(db.transactionDepth(), 1);
    outer.commit();
  }
  {
    Transaction dropped(db);
    db.exec("INSERT INTO NAMES (NAME) VALUES ('dropped')");
  }
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(column("SELECT NAME FROM NAMES"), QStringList{"kept"});
  // commit with no open transaction throws.
  EXPECT_THROW(db.commit(), DbError);
}

TEST_F(ConnectionTest, ScriptsBindNamedParametersAndMapIgnorableFailures) {
  createNames(db);
  // :pName and :PNAME are both bound from the single "pname" entry, so parameter names match
  // regardless of case.
  db.execScript("INSERT INTO NAMES (NAME) VALUES (:pName); INSERT INTO NAMES (NAME) VALUES (:PNAME || '2');",
                {{"pname", "a"}});
  EXPECT_EQ(column("SELECT NAME FROM NAMES ORDER BY NAME"), (QStringList{"a", "a2"}));

  struct Case {
    const char *sql;
    int code;
  } cases[] = {
      {"CREATE TABLE NAMES (X)", ErrorCode::IgnorableInUpdateScript},
      {"ALTER TABLE NAMES ADD COLUMN NAME TEXT", ErrorCode::IgnorableInUpdateScript},
      {"DROP TABLE NOSUCH", ErrorCode::IgnorableInUpdateScript},
      {"SELECT NOSUCH FROM NAMES", ErrorCode::SqlError},
      {"SELECT * FROM NOSUCH", ErrorCode::TableNotFound},
      {"SELEKT 1", ErrorCode::SqlError},
      {"INSERT INTO NAMES (NAME) VALUES (:missing)", ErrorCode::ParameterError},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      db.execScript(c.sql, {}, "Running script dbCommonUD1");
      ADD_FAILURE() << "accepted";
    } catch (const DbError &e) {
      EXPECT_EQ(e.code(), c.code) << e.text().toStdString();
      // The context text passed to execScript appears in every error text.
      EXPECT_TRUE(e.text().contains("dbCommonUD1")) << e.text().toStdString();
    }
  }
}

TEST_F(ConnectionTest, AnInterruptedStatementLeavesItsTransactionOpen) {
  createNames(db);
  int asked = 0, stopAt = 2;
  // The check returns true on its second call, which interrupts the endless query.
  db.setInterruptCheck([&] { return ++asked == stopAt; });
  Transaction transaction(db);
  db.exec("INSERT INTO NAMES (NAME) VALUES ('before')");
  const QString endless = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n";
  EXPECT_EQ(errorCode([&] { db.prepare(endless).step(); }), ErrorCode::Interrupted);
  EXPECT_EQ(asked, 2);
  // The check outlives a reconnect; without it a long statement runs to its end.
  db.exec("INSERT INTO NAMES (NAME) VALUES ('after')");
  transaction.commit();
  db.disconnectDatabase();
  db.connectDatabase();
  // One past the current count makes the very next call of the check interrupt, which shows the
  // check was kept through the reconnect.
  stopAt = asked + 1;
  EXPECT_EQ(errorCode([&] { db.prepare(endless).step(); }), ErrorCode::Interrupted);
  EXPECT_EQ(asked, stopAt);
  // With the check cleared, the 100000-row count runs to its end.
  db.setInterruptCheck({});
  Statement count = db.prepare("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000) "
                               "SELECT count(*) FROM n");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.value(0).toInt(), 100000);
  EXPECT_EQ(column("SELECT NAME FROM NAMES ORDER BY NAME"), (QStringList{"after", "before"}));
}

// A process killed in the middle of a transaction leaves an intact database without its rows.
TEST_F(ConnectionTest, KilledWriterLeavesAllOrNothing) {
  createNames(db);
  db.exec("INSERT INTO NAMES (NAME) VALUES ('before')");
  // The test's own connection is closed while the child writes to the same folder.
  db.disconnectDatabase();
  {
    ChildProcess writer;
    // Enough rows to spill uncommitted pages into the database file before the kill.
    ASSERT_EQ(writer.start({"insert", dir.path(), "NAMES", "40000"}), "ready");
    // The rollback journal exists while the child's transaction is open.
    EXPECT_TRUE(QFile::exists(dir.path() + "quenda.db-journal"));
    writer.kill();
  }
  // Reconnecting finds the journal left by the killed process, and SQLite rolls it back. That
  // leaves an intact file holding only "before".
  db.connectDatabase();
  EXPECT_EQ(column("PRAGMA integrity_check"), QStringList{"ok"});
  EXPECT_EQ(column("SELECT NAME FROM NAMES"), QStringList{"before"});
}
