#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/record_locks.h"
#include "engine_fixture.h"

using namespace quenda::db;

namespace {

int ownerA = 0;  // two owners (datasets): only their addresses matter
int ownerB = 0;

} // namespace

using RecordLocksTest = EngineTest;

TEST_F(RecordLocksTest, RowLockedByAnotherProcessFailsAtOnceUntilThatProcessDies) {
  RecordLocks &locks = db.locks();
  ChildProcess other;
  ASSERT_EQ(other.start({"lock", dir.path(), "COMPONENTS", "7"}), "ready");
  EXPECT_EQ(errorCode([&] { locks.lockRow("COMPONENTS.adt", 7, &ownerA); }), ErrorCode::RecordLocked);
  EXPECT_EQ(errorCode([&] { locks.lockRow("COMPONENTS", 8, &ownerA); }), 0);
  EXPECT_EQ(errorCode([&] { locks.lockRow("EXAMS", 7, &ownerA); }), 0);
  other.kill();
  EXPECT_EQ(errorCode([&] { locks.lockRow("components", 7, &ownerA); }), 0);

  // And the other way round: our lock refuses the other process.
  ChildProcess late;
  EXPECT_EQ(late.start({"lock", dir.path(), "COMPONENTS", "7"}), QString("refused %1").arg(ErrorCode::RecordLocked));
  locks.unlockRow("COMPONENTS", 7, &ownerA);
  ChildProcess after;
  EXPECT_EQ(after.start({"lock", dir.path(), "COMPONENTS", "7"}), "ready");
}

TEST_F(RecordLocksTest, SecondOwnerInTheSameProcessIsRefused) {
  RecordLocks &locks = db.locks();
  locks.lockRow("HISTORY", 1, &ownerA);
  locks.lockRow("HISTORY", 1, &ownerA);  // the holder may lock again
  EXPECT_EQ(errorCode([&] { locks.lockRow("HISTORY", 1, &ownerB); }), ErrorCode::RecordLocked);
  locks.unlockRow("HISTORY", 1, &ownerB);  // not the holder: nothing happens
  EXPECT_TRUE(locks.holdsRow("HISTORY", 1, &ownerA));
  locks.releaseAll(&ownerA);
  EXPECT_EQ(errorCode([&] { locks.lockRow("HISTORY", 1, &ownerB); }), 0);

  // A second connection to the same folder is another user, even in this process.
  Connection second;
  second.setPath(dir.path());
  second.connectDatabase();
  EXPECT_EQ(errorCode([&] { second.locks().lockRow("HISTORY", 1, &ownerA); }), ErrorCode::RecordLocked);
}

TEST_F(RecordLocksTest, RowsFreeCheckSeesEveryHolderAndTakesNoLock) {
  RecordLocks &locks = db.locks();
  const auto check = [&](const QVector<qint64> &rows) {
    return errorCode([&] { locks.requireRowsFree("HISTORY", rows); });
  };
  EXPECT_EQ(check({1, 2, 3}), 0);  // nobody holds anything
  EXPECT_FALSE(locks.rowsMayBeHeld("HISTORY"));
  EXPECT_EQ(errorCode([&] { locks.lockRow("HISTORY", 2, &ownerB); }), 0) << "the check took no lock";
  locks.releaseAll(&ownerB);

  locks.lockRow("HISTORY", 5, &ownerA);  // a dataset of this connection
  ChildProcess other;
  ASSERT_EQ(other.start({"lock", dir.path(), "HISTORY", "7"}), "ready");
  EXPECT_EQ(check({1, 2, 3}), 0) << "another user's unrelated row";
  EXPECT_EQ(check({1, 7, 3}), ErrorCode::RecordLocked);
  EXPECT_EQ(check({5}), ErrorCode::RecordLocked);
  EXPECT_TRUE(locks.rowsMayBeHeld("HISTORY"));
  EXPECT_TRUE(locks.rowsMayBeHeld("EXAMS")) << "another user holds a row somewhere";
  EXPECT_EQ(errorCode([&] { locks.requireRowsFree("EXAMS", {7, 5}); }), 0) << "same rows of another table";
  other.kill();
  EXPECT_EQ(check({1, 7, 3}), 0);
  EXPECT_FALSE(locks.rowsMayBeHeld("EXAMS"));
  EXPECT_TRUE(locks.rowsMayBeHeld("HISTORY")) << "row 5 is still held by a dataset here";
}

TEST_F(RecordLocksTest, ExclusiveAndSharedOpensExcludeEachOther) {
  RecordLocks &locks = db.locks();
  struct Case {
    const char *held;    // how the other process opened the table
    bool exclusive;      // how we try to open it
    int expected;
  } cases[] = {
      {"shared", false, 0},
      {"shared", true, ErrorCode::TableInUse},
      {"exclusive", false, ErrorCode::TableInUse},
      {"exclusive", true, ErrorCode::TableInUse},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.held) + (c.exclusive ? " vs exclusive" : " vs shared"));
    ChildProcess other;
    ASSERT_EQ(other.start({"open", dir.path(), "PLANT", c.held}), "ready");
    EXPECT_EQ(errorCode([&] { locks.openTable("PLANT", c.exclusive, &ownerA); }), c.expected);
    locks.closeTable("PLANT", &ownerA);
  }
  // Our exclusive open refuses another process and, in this process, another owner.
  locks.openTable("PLANT", true, &ownerA);
  ChildProcess other;
  EXPECT_EQ(other.start({"open", dir.path(), "PLANT", "shared"}), QString("refused %1").arg(ErrorCode::TableInUse));
  EXPECT_EQ(errorCode([&] { locks.openTable("PLANT", false, &ownerB); }), ErrorCode::TableInUse);
  locks.closeTable("PLANT", &ownerA);
  locks.openTable("PLANT", false, &ownerA);
  locks.openTable("PLANT", false, &ownerB);
  EXPECT_EQ(errorCode([&] { locks.openTable("PLANT", true, &ownerB); }), ErrorCode::TableInUse);
}

// A transaction that has held many rows holds the whole row range as one lock (the kernel's
// cost per lock grows with the locks held): no other workstation locks a row until it ends,
// then only the rows a dataset here still holds stay locked.
TEST_F(RecordLocksTest, ATransactionHoldingManyRowsHoldsThemAsOne) {
  RecordLocks &locks = db.locks();
  const QString refused = QString("refused %1").arg(ErrorCode::RecordLocked);
  const auto holdMany = [&] {
    locks.beginTransaction();
    for (int i = 0; i < RecordLocks::kRowsHeldAsOne; ++i) {
      locks.lockRow("HISTORY", 1000 + i, &ownerA);
      locks.unlockRow("HISTORY", 1000 + i, &ownerA);  // kept to the end
    }
  };
  locks.lockRow("EXAMS", 1, &ownerB);  // a dataset holding its row across the transaction
  holdMany();
  ChildProcess during;
  EXPECT_EQ(during.start({"lock", dir.path(), "COMPONENTS", "7"}), refused) << "a row the transaction never held";
  locks.endTransaction();
  ChildProcess freed, stillHeld;
  EXPECT_EQ(freed.start({"lock", dir.path(), "HISTORY", "1000"}), "ready");
  EXPECT_EQ(stillHeld.start({"lock", dir.path(), "EXAMS", "1"}), refused);
  freed.kill();

  // Another workstation holding a row keeps it: the transaction holds its rows one by one.
  ChildProcess before;
  ASSERT_EQ(before.start({"lock", dir.path(), "COMPONENTS", "7"}), "ready");
  holdMany();
  ChildProcess later;
  EXPECT_EQ(later.start({"lock", dir.path(), "COMPONENTS", "8"}), "ready");
  EXPECT_EQ(errorCode([&] { locks.lockRow("HISTORY", 1000, &ownerB); }), 0) << "kept rows serve every owner here";
  locks.endTransaction();
  EXPECT_EQ(errorCode([&] { locks.lockRow("COMPONENTS", 7, &ownerA); }), ErrorCode::RecordLocked);
}
