/*
 * Tests the report command on a plant loaded with exam definitions, components and exams.
 * ReportCommandTest's SetUp prepares the plant and imports those three fixtures before each test,
 * so the tests only run reports. A report is found by its name in any case, a filter takes the
 * form field|operator|value, and the output suffix picks the format.
 */
#include "cli_fixture.h"

namespace {
QString fixture(const QString &kind) { return QStringLiteral(QUENDA_TEST_SOURCE_DIR "/tests/cli/files/") + kind + ".csv"; }
} // namespace

class ReportCommandTest : public CliFixture {
protected:
  void SetUp() override {
    // The base SetUp must run first, since it makes the root, the program copy and the environment
    // that preparePlant and the imports rely on.
    CliFixture::SetUp();
    preparePlant();
    for (const QString kind : {"examdefs", "components", "exams"})
      ASSERT_EQ(runInPlant({"import", kind, fixture(kind)}).code, 0) << kind.toStdString();
  }
};

TEST_F(ReportCommandTest, RunsAStandardReportWithTheDialogsFilters) {
  const QString all = root.path() + "all.csv", rhr = root.path() + "rhr.csv";
  ASSERT_EQ(runInPlant({"report", "Exam Status", "-o", all}).code, 0);
  // The lower-case name finds the same report; "System begins with RHR" keeps P-101A and drops
  // V-201.
  const Result filtered = runInPlant({"report", "exam status", "--filter", "System|begins with|RHR", "-o", rhr});
  ASSERT_EQ(filtered.code, 0) << filtered.err.toStdString();
  EXPECT_TRUE(readFile(all).contains("V-201"));
  EXPECT_TRUE(readFile(rhr).contains("P-101A"));
  EXPECT_FALSE(readFile(rhr).contains("V-201"));

  const Result pdf = runInPlant({"report", "IST Exam Status", "-o", root.path() + "status.pdf"});
  ASSERT_EQ(pdf.code, 0) << pdf.err.toStdString();
  EXPECT_TRUE(readFile(root.path() + "status.pdf").startsWith("%PDF"));
}

TEST_F(ReportCommandTest, RefusesWhatTheReportDoesNotOffer) {
  const QString out = root.path() + "out.csv";
  struct Case {
    const char *name;
    QStringList args;
    int code;
    const char *says;
  } cases[] = {
      {"unknown report", {"report", "Nothing Such", "-o", out}, 1, "no report named"},
      {"unknown filter", {"report", "Exam Status", "--filter", "Colour|is|red", "-o", out}, 1, "it offers: System"},
      {"unknown operator", {"report", "Exam Status", "--filter", "System|sounds like|R", "-o", out}, 1, "begins with"},
      {"no records", {"report", "Exam Status", "--filter", "System|is exactly like|XYZ", "-o", out}, 1,
       "There are no records to print."},
      {"unknown format", {"report", "Exam Status", "-o", root.path() + "out.doc"}, 2, ".pdf, .xlsx, .csv or .html"},
  };
  // Each case must exit with its own code and message and leave no out.csv behind, including the
  // no-records case whose options are all valid.
  for (const Case &c : cases) {
    const Result r = runInPlant(c.args);
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_TRUE(r.err.contains(c.says)) << c.name << ": " << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out)) << c.name;
  }
}
