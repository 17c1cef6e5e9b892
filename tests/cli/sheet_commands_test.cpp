#include "cli_fixture.h"

namespace {
QString fixture(const QString &kind) { return QStringLiteral(QUENDA_TEST_SOURCE_DIR "/tests/cli/files/") + kind + ".csv"; }
} // namespace

using SheetCommandsTest = CliFixture;

TEST_F(SheetCommandsTest, NewFillShowAndLogASheet) {
  preparePlant();
  for (const QString kind : {"examdefs", "components", "exams", "surveillances", "steps", "history"})
    ASSERT_EQ(runInPlant({"import", kind, fixture(kind)}).code, 0);

  Result r = runInPlant({"sheet", "new", "--surveillance", "OP-1", "--date", "2021-02-01", "--remarks", "quarterly"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QString sheet = r.out.trimmed();
  EXPECT_EQ(sheet, "1");

  // A bad row enters nothing.
  const QString bad = writeFile("bad.csv", "Step_Number,Test_MV\n1.1,1150\n9.9,1\n");
  r = runInPlant({"sheet", "fill", sheet, bad});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("bad.csv:3: Step_Number:")) << r.err.toStdString();

  const QString results = writeFile("results.csv", "Step_Number,Test_MV,Remarks\n1.1,1150,\"ok, a bit high\"\n1.2,995,\n");
  r = runInPlant({"sheet", "fill", sheet, results});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();

  r = runInPlant({"sheet", "show", sheet});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Judged on entry: an alert against the baseline of 1000.
  EXPECT_TRUE(r.out.contains("1.1,FLOW,1150,2021-02-01,,1150,1,2020-04-01,1000,R,true,true,true,,1200,1100,900,,A,"))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("\"ok, a bit high\""));

  r = runInPlant({"sheet", "log", sheet});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QString history = runInPlant({"export", "history"}).out;
  EXPECT_TRUE(history.contains("P-101A,FLOW,2021-02-01,false,1150,,OP-1,3,1,1200,1100,900,,A,\"ok, a bit high\""))
      << history.toStdString();
  EXPECT_TRUE(history.contains("P-101B,FLOW,2021-02-01,false,995,"));
  // Logged once only.
  EXPECT_EQ(runInPlant({"sheet", "log", sheet}).code, 1);
  EXPECT_EQ(runInPlant({"sheet", "new", "--surveillance", "NOPE"}).code, 1);
}
