/*
 * Checks that every change to an audited table writes its audit rows, and that those rows form a
 * hash chain that checkAuditChain can verify. The fixture sets a global audit plan before the base
 * fixture connects, then builds the tables and the audit table and reconnects, so the connection
 * the tests use runs under that plan. Each test changes rows through a Table, through SQL, inside
 * transactions or under AuditReason and AuditCause scopes, then reads the trail back with
 * auditRows or column. Tampering is done through a bare SQLite handle on the closed database file,
 * and the test expects the chain check to report the first row it touches.
 */
#include "audit_fixture.h"
#include "db/audit_chain.h"
#include "db/error_codes.h"
#include "db/table.h"
#include "db/transaction.h"
#include <sqlite3.h>

using namespace quenda::db;

// A small audited database: pumps (named by number and name, a password that must never be
// written, a stamp that is not audited), numbered sheets and a work table that is skipped.
// A small audited database: pumps (named by number and name, a password that must never be
// written, a stamp that is not audited), numbered sheets and a work table that is skipped.
void makeAuditedDatabase(Connection &db) {
  Catalog &catalog = db.catalog();
  catalog.createTable("PUMPS", {parseFieldSpec("P_ID|CHARACTER|15|0"), parseFieldSpec("Number|CHARACTER|15|0"),
                                parseFieldSpec("Flow|NUMERIC|20|4"), parseFieldSpec("PASSWORD|CHARACTER|128|0"),
                                parseFieldSpec("Modified|TIMESTAMP|8|0")});
  catalog.createIndex("PUMPS", parseIndexSpec("PRIMARY|P_ID||[UNIQUE]"));
  catalog.createTable("SHEETS", {parseFieldSpec("SheetNo|AUTOINC|4|0"), parseFieldSpec("Logged|LOGICAL|1|0")});
  catalog.createTable("T_WORK", {parseFieldSpec("A|INTEGER|4|0")});
  createAuditTable(db);
  // The trail starts with the next connect.
  db.disconnectDatabase();
  db.connectDatabase();
  db.audit().setUser("ANNA");
}

void addPump(Connection &db, const QString &id, double flow) {
  // Number is derived from the id, for example "P1" gives "P1-1". The literal 'hash' password lets
  // tests check that no secret value reaches Old_Value or New_Value, and Modified stays null.
  db.exec("INSERT INTO PUMPS (P_ID, Number, Flow, PASSWORD) VALUES (?, ?, ?, 'hash')", {id, id + "-1", flow});
}

class AuditTest : public EngineTest {
protected:
  void SetUp() override {
    AuditPlan plan;
    // Identification joins the component and detail expressions with " / ". For pump P1 after the
    // third change this gives "P-101 / pump / 14", which the first test checks.
    plan.tables = {{.table = "PUMPS", .key = "R.P_ID", .component = "R.Number", .detail = {"'pump'", "R.Flow"},
                    .secretFields = {"PASSWORD"}},
                   {.table = "SHEETS", .key = "R.SheetNo", .sheet = "R.SheetNo"}};
    plan.skippedTables = {"T_WORK"};
    plan.skippedFields = {"Modified"};
    // The plan is set before EngineTest::SetUp and makeAuditedDatabase connect. TearDown resets it
    // to an empty plan so that later tests run without it.
    setAuditPlan(plan);
    EngineTest::SetUp();
    makeAuditedDatabase(db);
  }
  void TearDown() override { setAuditPlan({}); }

  void addPump(const QString &id, double flow) { ::addPump(db, id, flow); }
  // value() assumes the check itself ran; a failed check cannot be turned into a result here.
  AuditChainCheck chain() { return checkAuditChain(db).value(); }
};

TEST_F(AuditTest, EveryWayOfChangingARowWritesExactlyItsAuditRows) {
  Table pumps(db, "PUMPS");
  pumps.open();
  pumps.append();
  pumps.fieldByName("P_ID").setValue("P1");
  pumps.fieldByName("Flow").setValue(12.5);
  pumps.fieldByName("PASSWORD").setValue("secret-hash");
  pumps.post();
  // Only non-null, non-secret fields are listed, so PASSWORD, Number and Modified are left out of
  // the insert.
  EXPECT_EQ(auditRows(db), QStringList{"insert - >P_ID=P1; Flow=12.5"});

  pumps.edit();
  pumps.fieldByName("Number").setValue("P-101");
  pumps.fieldByName("Flow").setValue(13);
  pumps.fieldByName("PASSWORD").setValue("other-hash");
  pumps.fieldByName("Modified").setValue(QDateTime::currentDateTimeUtc());
  pumps.post();
  {
    // The reason is trimmed and applies only to rows written while the scope lives, so rows 1–4
    // have no reason.
    const AuditReason reason(db, "  meter was misread ");
    db.exec("UPDATE PUMPS SET Flow = 14 WHERE P_ID = 'P1'");
  }
  // Rows 2–4 come from one post, whose field order is not fixed, so they are sorted before
  // comparing. Modified is skipped. PASSWORD is recorded as changed, but with both values blank.
  QStringList edited = auditRows(db, "AuditNo BETWEEN 2 AND 4");  // one post: its fields in any order
  edited.sort();
  EXPECT_EQ(edited.join(", ").toStdString(), "update Flow 12.5>13, update Number >P-101, update PASSWORD >");
  EXPECT_EQ(auditRows(db, "AuditNo = 5"), QStringList{"update Flow 13>14"});
  EXPECT_EQ(column("SELECT IFNULL(Reason, '-') FROM AUDIT_TRAIL ORDER BY AuditNo"),
            (QStringList{"-", "-", "-", "-", "meter was misread"}));
  EXPECT_EQ(column("SELECT COUNT(*) FROM AUDIT_TRAIL WHERE Old_Value LIKE '%hash%' OR New_Value LIKE '%hash%'"),
            QStringList{"0"});
  // length(Changed_On) of 23 is the length of the stored timestamp text.
  EXPECT_EQ(column("SELECT UserName || '|' || TableName || '|' || Record_Key || '|' || Identification || '|' || "
                   "(Workstation IS NOT NULL) || '|' || length(Changed_On) FROM AUDIT_TRAIL WHERE AuditNo = 5"),
            QStringList{"ANNA|PUMPS|P1|P-101 / pump / 14|1|23"});

  const int before = auditRows(db).size();
  {
    // The transaction is destroyed without commit, so its data changes and their audit rows both
    // roll back. The T_WORK insert writes none because that table is skipped.
    Transaction transaction(db);
    addPump("P2", 1);
    db.exec("UPDATE PUMPS SET Flow = 99");
  }  // rolled back
  db.exec("INSERT INTO T_WORK (A) VALUES (1)");
  EXPECT_EQ(auditRows(db).size(), before);

  pumps.refresh();
  pumps.deleteRecord();  // into the deleted rows' store
  const QStringList deleted = auditRows(db, "AuditNo > 5");
  ASSERT_EQ(deleted.size(), 1);
  // The delete row lists the old values, including Modified. Its value begins with "2" because the
  // column was set from the current UTC time at the edit.
  EXPECT_TRUE(deleted[0].startsWith("delete - P_ID=P1; Number=P-101; Flow=14; Modified=2")) << deleted[0].toStdString();
  EXPECT_TRUE(chain().intact());
}

TEST_F(AuditTest, ChangesFollowingAChangeNameItAndUpdatesAreRecalculations) {
  addPump("P1", 10);
  addPump("P2", 20);
  // cause is the AuditNo of the P2 insert, the last row written so far.
  const qint64 cause = db.audit().lastWritten();
  {
    const AuditCause following(db);
    db.exec("UPDATE PUMPS SET Flow = Flow + 1");
    db.exec("DELETE FROM PUMPS WHERE P_ID = 'P1'");
  }
  db.exec("UPDATE PUMPS SET Flow = 0");
  // Inside the scope, each update is written as "recalculation" and the delete keeps "delete", and
  // all three carry Caused_By = cause. After the scope ends, only P2 is left, so one plain update
  // row follows with no cause.
  EXPECT_EQ(column("SELECT Operation || ' ' || IFNULL(Caused_By, '-') FROM AUDIT_TRAIL WHERE AuditNo > 2 ORDER BY AuditNo"),
            (QStringList{"recalculation " + QString::number(cause), "recalculation " + QString::number(cause),
                         "delete " + QString::number(cause), "update -"}));
}

TEST_F(AuditTest, AnAutomaticNumberIsRecordedWithItsInsert) {
  db.exec("INSERT INTO SHEETS (Logged) VALUES (0)");
  db.exec("INSERT INTO SHEETS (Logged) VALUES (0)");
  db.exec("UPDATE SHEETS SET Logged = 1 WHERE SheetNo = 2");
  EXPECT_EQ(auditRows(db), (QStringList{"insert - >SheetNo=1; Logged=0", "insert - >SheetNo=2; Logged=0",
                                        "update Logged 0>1"}));
  // Record_Key and SheetNo both come from R.SheetNo, so each row repeats its automatic number.
  EXPECT_EQ(column("SELECT Record_Key || '/' || SheetNo FROM AUDIT_TRAIL"), (QStringList{"1/1", "2/2", "2/2"}));
}

TEST_F(AuditTest, AuditRowsCannotBeChangedOrDeletedAndABlankReasonIsRefused) {
  addPump("P1", 10);
  // Updates and deletes on the trail are refused, whether made by SQL or through a Table, and the
  // single insert row survives.
  EXPECT_NE(errorCode([&] { db.exec("UPDATE AUDIT_TRAIL SET UserName = 'EVE'"); }), 0);
  EXPECT_NE(errorCode([&] { db.exec("DELETE FROM AUDIT_TRAIL"); }), 0);
  Table trail(db, "AUDIT_TRAIL");
  trail.open();
  EXPECT_NE(errorCode([&] { trail.deleteRecord(); }), 0);
  EXPECT_EQ(auditRows(db).size(), 1);
  // A reason made only of whitespace trims to nothing and is refused with ValueRefused.
  EXPECT_EQ(errorCode([&] { AuditReason blank(db, " \t "); }), ErrorCode::ValueRefused);
}

TEST_F(AuditTest, TwoWorkstationsExtendOneChain) {
  Connection other;
  other.setPath(dir.path());
  other.connectDatabase();
  other.audit().setUser("BOB");
  for (int i = 0; i < 6; ++i) {
    // Odd passes use the second connection. The six transactions each write an insert and an
    // update, which gives the 12 rows checked below, all in one chain.
    Connection &c = i % 2 ? other : db;
    Transaction transaction(c);
    c.exec("INSERT INTO PUMPS (P_ID, Flow) VALUES (?, ?)", {QString("P%1").arg(i), i});
    c.exec("UPDATE PUMPS SET Flow = Flow + 1 WHERE P_ID = ?", {QString("P%1").arg(i)});
    transaction.commit();
  }
  EXPECT_EQ(column("SELECT UserName FROM AUDIT_TRAIL WHERE Operation = 'insert' ORDER BY AuditNo"),
            (QStringList{"ANNA", "BOB", "ANNA", "BOB", "ANNA", "BOB"}));
  const AuditChainCheck check = chain();
  EXPECT_TRUE(check.intact()) << check.problem.toStdString();
  EXPECT_EQ(check.rows, 12);
}

// Each kind of tampering with another SQLite client (no triggers of ours there) is found at
// the first row it touches.
TEST_F(AuditTest, TheChainCheckFindsEachKindOfTampering) {
  // brokenAt is the AuditNo at which the check must first report a break. Deleting row 2 breaks at
  // row 3, and deleting rows 4 and later breaks at row 3, the last row still present.
  struct Case {
    const char *name;
    const char *sql;
    qint64 brokenAt;
  } cases[] = {
      {"value edited", "UPDATE AUDIT_TRAIL SET New_Value = '3' WHERE AuditNo = 3", 3},
      {"user edited", "UPDATE AUDIT_TRAIL SET UserName = 'EVE' WHERE AuditNo = 2", 2},
      {"row deleted", "DELETE FROM AUDIT_TRAIL WHERE AuditNo = 2", 3},
      {"last rows deleted", "DELETE FROM AUDIT_TRAIL WHERE AuditNo >= 4", 3},
      {"row slipped in", "INSERT INTO AUDIT_TRAIL (AuditNo, UserName, Hash) VALUES (5, 'EVE', 'x')", 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TestDir folder;
    Connection data;
    data.setPath(folder.path());
    data.connectDatabase();
    makeAuditedDatabase(data);
    ::addPump(data, "P1", 1);                            // 1
    data.exec("UPDATE PUMPS SET Flow = 2, Number = 'N'");  // 2, 3
    ::addPump(data, "P2", 1);                            // 4
    ASSERT_TRUE(checkAuditChain(data)->intact());
    // The database is closed so that the bare handle can change it. The connection is reopened
    // before checking.
    data.disconnectDatabase();

    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("quenda.db").toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);

    data.connectDatabase();
    const AuditChainCheck check = checkAuditChain(data).value();
    EXPECT_EQ(check.brokenAt, c.brokenAt) << check.problem.toStdString();
  }
}
