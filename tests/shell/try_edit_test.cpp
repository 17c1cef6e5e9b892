#include "base/scripted_prompter.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/error_codes.h"
#include "db/table.h"
#include "shell/scripted_shell_ui.h"
#include "shell/try_edit.h"
#include "support/temp_dir.h"
#include <gtest/gtest.h>

using namespace quenda;

// A row another workstation holds, by its record lock or by holding the whole database in a
// long write transaction: both are "locked" to the user, retried and then reported.
class TryEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    setPrompter(&prompter);
    setShellUi(&ui);
    setLockRetryWait([this](int ms) { waited += ms; });
    for (db::Connection *c : {&db, &other}) {
      c->setPath(dir.path());
      c->connectDatabase();
    }
    db.setBusyTimeout(20);
    db.catalog().createTable("PLANTS", {db::parseFieldSpec("PLANT|CHARACTER|10|0")});
    db.exec("INSERT INTO PLANTS (PLANT) VALUES ('A')");
  }

  void TearDown() override {
    setPrompter(nullptr);
    setShellUi(nullptr);
    setLockRetryWait({});
  }

  TestDir dir;
  db::Connection db, other;
  ScriptedPrompter prompter;
  ScriptedShellUi ui;
  int waited = 0;
};

TEST_F(TryEditTest, LockOrBusyDatabaseIsRetriedThenReported) {
  const QString message = "Record is locked by another user. Try again later.";
  db::Table table(db, "PLANTS"), theirs(other, "PLANTS");
  table.open();
  theirs.open();

  theirs.edit();  // their record lock
  EXPECT_FALSE(TryEdit(table, 3, true));
  EXPECT_EQ(waited, 2000);
  EXPECT_EQ(prompter.texts(), QStringList{message});
  EXPECT_FALSE(TryDelete(table, 1, false));
  EXPECT_EQ(prompter.texts().size(), 1);
  theirs.cancel();

  // Their long write transaction: our delete waits out the busy timeout, then counts as locked.
  other.begin();
  other.exec("INSERT INTO PLANTS (PLANT) VALUES ('B')");
  waited = 0;
  EXPECT_FALSE(TryDelete(table, 2, true));
  EXPECT_EQ(waited, 1000);
  EXPECT_EQ(prompter.texts(), (QStringList{message, message}));
  other.commit();
  EXPECT_TRUE(TryDelete(table, 2, true));
  EXPECT_TRUE(TryEdit(table, 2, true));
  EXPECT_EQ(table.state(), db::DatasetState::Edit);
  table.cancel();
}
