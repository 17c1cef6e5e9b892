#include "cli/csv.h"
#include "cli/demo_plant.h"
#include "cli_fixture.h"

TEST(DemoPlantTest, TheSameSeedGivesTheSamePlant) {
  const auto first = quenda::cli::MakeDemoPlant(1);
  EXPECT_EQ(quenda::cli::MakeDemoPlant(1).files, first.files);
  EXPECT_NE(quenda::cli::MakeDemoPlant(2).files["history"], first.files["history"]);
}

// A plot adds the axis scale and the closing bracket to the stored y title, so the sample's
// titles end in their own opening bracket and units: "Flow rate (gpm" is drawn "Flow rate (gpm)".
TEST(DemoPlantTest, AxisTitlesLeaveTheClosingBracketToThePlot) {
  quenda::cli::CsvReader reader(quenda::cli::MakeDemoPlant(1).files["examdefs"]);
  quenda::cli::CsvRecord record;
  ASSERT_TRUE(reader.next(record));
  const qsizetype column = record.fields.indexOf("Y_AxisTitle");
  ASSERT_GE(column, 0);
  int titles = 0;
  while (reader.next(record)) {
    const QString title = record.fields.at(column);
    EXPECT_EQ(title.count('('), title.count(')') + 1) << title.toStdString();
    ++titles;
  }
  EXPECT_EQ(titles, 7);
}

using DemoCommandTest = CliFixture;

TEST_F(DemoCommandTest, MakesASamplePlantToLogInTo) {
  const Result demo = run({"demo", "--data", data});
  ASSERT_EQ(demo.code, 0) << demo.err.toStdString();
  EXPECT_TRUE(demo.out.contains("Log in as DEMO with the password 68D69E")) << demo.out.toStdString();
  EXPECT_TRUE(demo.out.contains("Open data sheet: 2 (")) << demo.out.toStdString();
  EXPECT_TRUE(demo.out.contains("Awaiting review: data sheet 1, logged by DEMO; log in as REVIEWER with the password "))
      << demo.out.toStdString();

  env["QUENDA_PASSWORD"] = "68D69E";
  const auto rows = [this](const QString &kind, const QString &filter) {
    const Result r = run({"export", kind, "--filter", filter, "--data", data, "--user", "DEMO", "--plant", "DEM"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out.count("\r\n") - 1;
  };
  EXPECT_EQ(rows("components", "Record_Type = \"P\""), 20);
  EXPECT_EQ(rows("components", "Record_Type = \"V\""), 20);
  EXPECT_EQ(rows("surveillances", "Procedure = \"OP*\""), 2);
  EXPECT_GE(rows("exams", "Status = \"A\""), 3);  // some alerts
  EXPECT_EQ(rows("history", "Reference_Test AND Test_Date = STOD(\"20210302\")"), 4);  // the overhauled pump
  const Result sheets = run({"export", "sheets", "--data", data, "--user", "DEMO", "--plant", "DEM"});
  EXPECT_TRUE(sheets.out.contains("OP-RHR-Q,false,,,P-101A,5.1,FLOW,1480,")) << sheets.out.left(600).toStdString();
  // The wearing pump needs action on its flow.
  const Result exams = run({"export", "exams", "--filter", "Status = \"R\"", "--data", data, "--user", "DEMO", "--plant", "DEM"});
  EXPECT_TRUE(exams.out.contains("P-101B,FLOW,R,")) << exams.out.toStdString();

  EXPECT_EQ(run({"demo", "--data", data}).code, 1);  // the plant is there already
}
