#include "cli_fixture.h"
#include "storage/table_files.h"

using CheckCommandTest = CliFixture;

TEST_F(CheckCommandTest, FindsAMissingTableAndRepairsIt) {
  preparePlant();
  Result r = runInPlant({"check"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Verifying OPTIONS.ADT...")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("Verifying COMPONENTS.ADT...")) << r.out.toStdString();

  quenda::storage::DeleteTableFiles("SURVEILLANCE_STEPS", data + "~TST1/");
  r = runInPlant({"check"});
  EXPECT_EQ(r.code, 1) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("check --repair"));
  EXPECT_EQ(runInPlant({"check", "--repair"}).code, 0);
  EXPECT_EQ(runInPlant({"check"}).code, 0);
}
