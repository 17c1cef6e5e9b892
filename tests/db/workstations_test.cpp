// Two workstations on one data folder: a second connection (in this process or another) is
// another user with its own locks and its own transactions.
#include "dataset_fixture.h"
#include "db/record_locks.h"
#include "db/transaction.h"

using namespace quenda::db;

class WorkstationsTest : public DatasetTest {
protected:
  void SetUp() override {
    DatasetTest::SetUp();
    other.setPath(dir.path());
    other.connectDatabase();
  }

  QString systemOf(const QString &compId) {
    const QStringList values = column("SELECT System FROM COMPONENTS WHERE COMP_ID = ?", {compId});
    return values.value(0);
  }

  Connection other;  // the other workstation
};

TEST_F(WorkstationsTest, LocksTakenInATransactionLastUntilItEnds) {
  addComponents(2);
  Table mine(db, "COMPONENTS"), helper(db, "COMPONENTS"), theirs(other, "COMPONENTS");
  mine.open();
  helper.open();
  theirs.open();
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    {
      Transaction transaction(db);
      mine.edit();
      mine.fieldByName("System").setAsString(commit ? "KEPT" : "UNDONE");
      mine.post();
      // Not committed yet: the other workstation must not re-read the old row and write it.
      EXPECT_EQ(errorCode([&] { theirs.edit(); }), ErrorCode::RecordLocked);
      EXPECT_EQ(errorCode([&] { theirs.deleteRecord(); }), ErrorCode::RecordLocked);
      {
        Transaction inner(db);  // a savepoint ending does not let go either
        helper.edit();           // this workstation sees its own change and may go on
        helper.cancel();
        inner.commit();
      }
      EXPECT_EQ(errorCode([&] { theirs.edit(); }), ErrorCode::RecordLocked);
      mine.close();  // closing inside the transaction keeps the lock too
      EXPECT_EQ(errorCode([&] { theirs.edit(); }), ErrorCode::RecordLocked);
      mine.open();
      if (commit) transaction.commit();
    }
    EXPECT_EQ(systemOf("K1"), "KEPT");
    EXPECT_EQ(mine.fieldByName("System").asString(), "KEPT");  // a rollback shows the stored row
    theirs.edit();
    theirs.cancel();
  }
  // Outside a transaction a post lets go at once.
  mine.edit();
  mine.post();
  theirs.edit();
  theirs.cancel();
}

TEST_F(WorkstationsTest, BusyDatabaseCountsAsARecordLockAndEditLetsGoOnFailure) {
  addComponents(2);
  db.setBusyTimeout(20);
  Table table(db, "COMPONENTS"), second(db, "COMPONENTS");
  table.open();
  second.open();
  const qint64 row = table.bookmark().rowId;

  // The other workstation's open write transaction holds our writes.
  other.begin();
  other.exec("UPDATE COMPONENTS SET System = 'THEIRS' WHERE COMP_ID = 'K2'");
  table.edit();
  table.fieldByName("System").setAsString("OURS");
  EXPECT_EQ(errorCode([&] { table.post(); }), ErrorCode::RecordLocked);
  EXPECT_EQ(table.state(), DatasetState::Edit);  // the user may post again or cancel
  table.cancel();
  EXPECT_EQ(errorCode([&] { table.deleteRecord(); }), ErrorCode::RecordLocked);
  EXPECT_FALSE(db.locks().holdsRow("COMPONENTS", row, &table));
  EXPECT_EQ(errorCode([&] { Transaction transaction(db); }), ErrorCode::RecordLocked);
  EXPECT_FALSE(db.inTransaction());

  // Spilling its changes into the file it holds our reads too: the re-read of Edit fails,
  // and the row lock Edit took goes with it.
  other.exec("PRAGMA cache_size = 2");
  for (int i = 0; i < 400; ++i)
    other.exec("INSERT INTO EXAMS (EXAM_ID, COMP_ID, EXAM_CODE) VALUES (?, 'K2', ?)", {i, QString(200, 'x')});
  EXPECT_EQ(errorCode([&] { table.edit(); }), ErrorCode::RecordLocked);
  EXPECT_EQ(table.state(), DatasetState::Browse);
  EXPECT_FALSE(db.locks().holdsRow("COMPONENTS", row, &table));
  other.rollback();
  second.edit();  // nobody holds the row any more
  second.cancel();
  table.edit();
  table.post();
}

// Four workstations add to shared counters at once, two of them two counters per transaction:
// every increment arrives, and every conflict they meet is a record lock.
TEST_F(WorkstationsTest, ConcurrentIncrementsLoseNoUpdate) {
  db.catalog().createTable("COUNTERS", {parseFieldSpec("NAME|CHARACTER|10|0"), parseFieldSpec("N|INTEGER|4|0")});
  for (const char *name : {"A", "B", "C"}) db.exec("INSERT INTO COUNTERS (NAME, N) VALUES (?, 0)", {name});
  constexpr int kEach = 40;
  const QStringList modes{"plain", "transaction", "plain", "transaction"};
  ChildProcess workstations[4];
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(workstations[i].start({"increment", dir.path(), "COUNTERS", QString::number(kEach), modes[i]}), "ready");
  for (ChildProcess &workstation : workstations) workstation.send("go");
  int conflicts = 0;
  for (ChildProcess &workstation : workstations) {
    const QString result = workstation.readLine(120000);
    ASSERT_TRUE(result.startsWith("done ")) << result.toStdString();
    conflicts += result.mid(5).toInt();
  }
  EXPECT_EQ(column("SELECT SUM(N) FROM COUNTERS"), QStringList{QString::number(2 * kEach + 2 * 2 * kEach)});
  RecordProperty("conflicts", conflicts);
}

TEST_F(WorkstationsTest, DatasetsServeWhatAnotherWorkstationCommitted) {
  addComponents(120);  // more than the first page of rows
  db.setWalkCheckInterval(0);
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  table.open();
  Field &system = table.fieldByName("System");
  const auto theyWrite = [&](const char *compId, const char *value) {
    other.exec("UPDATE COMPONENTS SET System = ? WHERE COMP_ID = ?", {value, compId});
  };

  theyWrite("K2", "WALKED");
  table.next();
  EXPECT_EQ(system.asString(), "WALKED");
  theyWrite("K1", "BACK");
  table.prior();
  EXPECT_EQ(system.asString(), "BACK");
  theyWrite("K5", "FOUND");
  ASSERT_TRUE(table.findKey({"C0005"}));
  EXPECT_EQ(system.asString(), "FOUND");
  theyWrite("K7", "LOOKED");
  EXPECT_EQ(table.lookup("COMP_ID", {"K7"}, "System").toString(), "LOOKED");
  other.exec("INSERT INTO COMPONENTS (COMP_ID, Component_Number) VALUES ('K999', 'C0999')");
  EXPECT_EQ(table.recordCount(), 121);

  // The current record itself: a grid's periodic check re-reads it and tells the controls.
  table.refreshIfChanged();  // the insert above
  EXPECT_FALSE(table.refreshIfChanged());
  int notified = 0;
  QObject::connect(&table, &Dataset::dataChanged, [&] { ++notified; });
  theyWrite("K5", "LATER");
  EXPECT_TRUE(table.refreshIfChanged());
  EXPECT_EQ(system.asString(), "LATER");
  EXPECT_EQ(notified, 1);
  // A change through this connection made elsewhere counts the same.
  db.exec("UPDATE COMPONENTS SET System = 'OURS' WHERE COMP_ID = 'K5'");
  EXPECT_TRUE(table.refreshIfChanged());
  EXPECT_EQ(system.asString(), "OURS");
  // A row deleted elsewhere is passed by; the walk goes on after it.
  other.exec("DELETE FROM COMPONENTS WHERE COMP_ID = 'K6'");
  table.next();
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K7");
}

// A grid paints through peekRows while another workstation takes the database: the read fails
// with an error the grid can handle, and the dataset stays on its record.
TEST_F(WorkstationsTest, PeekThatCannotReadLeavesTheRecordInPlace) {
  addComponents(300);
  db.setBusyTimeout(20);
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  table.addCalculatedField("Marker", FieldType::Integer);
  bool armed = false;
  table.onCalcFields = [&](Dataset &) {
    if (!armed) return;
    armed = false;  // the other workstation spills a big change into the file now
    other.exec("PRAGMA cache_size = 2");
    other.begin();
    for (int i = 0; i < 400; ++i)
      other.exec("INSERT INTO EXAMS (EXAM_ID, COMP_ID, EXAM_CODE) VALUES (?, 'K1', ?)", {i, QString(200, 'x')});
  };
  table.open();
  table.next();
  armed = true;
  // The far end of the table is read first; the way back to the current record needs no read.
  const QVector<PeekedRow> rows = table.peekRows(280, 20);
  EXPECT_EQ(rows.size(), 20);
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K2");
  EXPECT_NE(errorCode([&] { table.peekRows(100, 20); }), 0);
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K2");
  other.rollback();
  table.next();
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K3");
}
