/*
 * Runs the check command against a prepared plant and expects exit 0 on a sound plant and 1 when
 * something is wrong. It also expects `check --repair` to leave a state the next plain check
 * accepts. One test breaks the plant by deleting a table's files. The other adds a trigger through
 * a direct database connection.
 */
#include "cli_fixture.h"
#include "db/connection.h"
#include "storage/table_files.h"

using CheckCommandTest = CliFixture;

TEST_F(CheckCommandTest, FindsAMissingTableAndRepairsIt) {
  preparePlant();
  Result r = runInPlant({"check"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Verifying OPTIONS.ADT...")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("Verifying COMPONENTS.ADT...")) << r.out.toStdString();

  // The plant's tables live under `data + "~TST1/"`, the folder the runInPlant options select.
  // Deleting one table's files there makes the next check fail and name the repair option.
  quenda::storage::DeleteTableFiles("SURVEILLANCE_STEPS", data + "~TST1/");
  r = runInPlant({"check"});
  EXPECT_EQ(r.code, 1) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("check --repair"));
  // The repair exits 0 and a plain check afterwards also exits 0, so the repair left nothing for
  // the check to report.
  EXPECT_EQ(runInPlant({"check", "--repair"}).code, 0);
  EXPECT_EQ(runInPlant({"check"}).code, 0);
}

// A trigger slipped into a database (from a restored backup, say) would act on every later
// change: the check names it, the repair removes it.
TEST_F(CheckCommandTest, ReportsAndRemovesATriggerThatIsNotTheProgramsOwn) {
  preparePlant();
  {
    // The connection lives in its own block, so it is destroyed before the batch tool works on the
    // same folder.
    quenda::db::Connection plant;
    plant.setPath(data + "~TST1/");
    plant.connectDatabase();
    plant.exec("CREATE TRIGGER WIPE AFTER INSERT ON HISTORY BEGIN DELETE FROM EXAMS; END");
  }
  Result r = runInPlant({"check"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("--trigger WIPE is not the program's own")) << r.out.toStdString();
  r = runInPlant({"check", "--repair"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("...removing trigger WIPE")) << r.out.toStdString();
  r = runInPlant({"check"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("WIPE"));
}
