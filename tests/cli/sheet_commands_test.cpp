#include "cli_fixture.h"
#include <QProcess>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

  // A bad row enters nothing: an unknown step, a result that is no number.
  const std::pair<const char *, const char *> bad[] = {
      {"1.1,1150\n9.9,1\n", "bad.csv:3: Step_Number:"},
      {"1.2,995\n1.1,14o0\n", "bad.csv:3: Test_MV: '14o0' is not a number. (nothing entered)"},
  };
  for (const auto &[rows, message] : bad) {
    r = runInPlant({"sheet", "fill", sheet, writeFile("bad.csv", QString("Step_Number,Test_MV\n") + rows)});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
  }
  EXPECT_FALSE(runInPlant({"sheet", "show", sheet}).out.contains("995"));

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

// The fill reads its file after it found the sheet open; another workstation logs the sheet
// just then. The fill's file is a pipe, so the test knows when the fill is reading it.
TEST_F(SheetCommandsTest, FillIntoASheetLoggedMeanwhileEntersNothing) {
  preparePlant();
  for (const QString kind : {"examdefs", "components", "exams", "surveillances", "steps"})
    ASSERT_EQ(runInPlant({"import", kind, fixture(kind)}).code, 0);
  ASSERT_EQ(runInPlant({"sheet", "new", "--surveillance", "OP-1", "--date", "2021-02-01"}).code, 0);
  ASSERT_EQ(runInPlant({"sheet", "fill", "1", writeFile("first.csv", "Step_Number,Test_MV\n1.2,995\n")}).code, 0);

  const QString pipePath = root.path() + "results.csv";
  ASSERT_EQ(mkfifo(pipePath.toLocal8Bit().constData(), 0600), 0);
  QProcess fill;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUENDA_PASSWORD", env["QUENDA_PASSWORD"]);
  fill.setProcessEnvironment(environment);
  fill.start(QStringLiteral(QUENDA_TEST_BINARY_DIR "/bin/quenda-cli"),
             {"sheet", "fill", "1", pipePath, "--data", data, "--user", "ADMIN", "--plant", "TST", "--unit", "1"});
  ASSERT_TRUE(fill.waitForStarted());
  // Opening for writing succeeds once the fill has opened the pipe for reading.
  int fd = -1;
  while ((fd = open(pipePath.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK)) < 0) {
    ASSERT_EQ(errno, ENXIO);
    ASSERT_FALSE(fill.waitForFinished(20)) << fill.readAllStandardError().toStdString();
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // More than a pipe holds: the write returns only while the fill reads, past its check.
  const QByteArray text = "Step_Number,Test_MV\n1.2,1000\n" + QByteArray(200000, '\n');
  ASSERT_EQ(write(fd, text.constData(), size_t(text.size())), text.size());

  const Result logged = runInPlant({"sheet", "log", "1"});
  close(fd);
  ASSERT_TRUE(fill.waitForFinished(60000));
  EXPECT_EQ(logged.code, 0) << logged.err.toStdString();
  EXPECT_EQ(fill.exitCode(), 1);
  EXPECT_TRUE(fill.readAllStandardError().contains("Data Sheet 1 has already been logged. (nothing entered)"));
  // The logged sheet holds what its history holds.
  const QString shown = runInPlant({"sheet", "show", "1"}).out;
  EXPECT_TRUE(shown.contains("1.2,FLOW,995,")) << shown.toStdString();
  EXPECT_TRUE(runInPlant({"export", "history"}).out.contains("P-101B,FLOW,2021-02-01,false,995,"));
}
