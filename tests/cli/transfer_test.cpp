/*
 * Exercises import and export of the six data kinds through the batch tool, using fixture CSV
 * files loaded into a prepared plant. TransferTest adds importAll, which loads every kind in
 * kKinds order, and exported, which returns what export printed. The tests cover round trips into
 * a second data folder, refused rows that must leave every table unchanged, dry runs, same-day
 * retests and history imported in parts. They also cover query timeouts, a record lock held by
 * another connection, and the progress line shown on a terminal.
 */
#include "cli/transfer_progress.h"
#include "cli_fixture.h"
#include "db/connection.h"
#include "db/table.h"
#include "shell/try_edit.h"
#include <QRegularExpression>

namespace {
// The order matters for imports. Exams name components and exam codes, steps name procedures, and
// history names both, so each kind must come after those it refers to.
const QStringList kKinds = {"examdefs", "components", "exams", "surveillances", "steps", "history"};

QString fixture(const QString &kind) { return QStringLiteral(QUENDA_TEST_SOURCE_DIR "/tests/cli/files/") + kind + ".csv"; }

// An exported file without its Recorded_On column (the files here have no quoted commas).
QString withoutRecordedOn(const QString &csv) {
  QStringList lines = csv.split('\n');
  // The column's index comes from the header line; with no Recorded_On column the text is returned
  // as it is.
  const qsizetype at = lines.value(0).split(',').indexOf("Recorded_On");
  if (at < 0) return csv;
  for (QString &line : lines) {
    QStringList fields = line.split(',');
    // The size check skips short lines such as the empty one after the final newline.
    if (fields.size() > at) fields.removeAt(at);
    line = fields.join(',');
  }
  return lines.join('\n');
}
} // namespace

class TransferTest : public CliFixture {
protected:
  void importAll() {
    for (const QString &kind : kKinds) {
      const Result r = runInPlant({"import", kind, fixture(kind)});
      ASSERT_EQ(r.code, 0) << kind.toStdString() << ": " << r.err.toStdString();
    }
  }
  // more holds extra options such as --filter or --format. A nonzero exit is reported as a
  // failure, yet the printed text is still returned.
  QString exported(const QString &kind, const QStringList &more = {}) {
    const Result r = runInPlant(QStringList{"export", kind} + more);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out;
  }
};

TEST_F(TransferTest, EveryKindRoundTripsThroughAFreshPlant) {
  preparePlant();
  importAll();
  QMap<QString, QString> first;
  for (const QString &kind : kKinds) {
    first[kind] = exported(kind);
    // Saved as kind-1.csv so the second plant imports exactly what the first one exported.
    writeFile(kind + "-1.csv", first[kind]);
  }
  // The recalculation judged the tests as logging does: a baseline, an alert, a required
  // action; a failed leak test.
  EXPECT_TRUE(first["history"].contains("P-101A,FLOW,2020-07-01,false,1105,,OP-1,,1,1200,1100,900,,A,"));
  EXPECT_TRUE(first["exams"].contains("P-101A,FLOW,R,"));
  // A description holding a comma, doubled quotes and a line break comes back as one quoted CSV
  // field.
  EXPECT_TRUE(first["components"].contains("\"Residual heat removal pump A, \"\"train A\"\"\nsecond line\""));

  // Pointing data at a new folder and preparing again gives a fresh plant in the same root.
  // preparePlant also replaces QUENDA_PASSWORD with the new ADMIN password.
  data = root.path() + "second/";
  preparePlant();
  for (const QString &kind : kKinds) {
    const Result r = runInPlant({"import", kind, root.path() + kind + "-1.csv"});
    ASSERT_EQ(r.code, 0) << kind.toStdString() << ": " << r.err.toStdString();
  }
  // Only when the tests were recorded differs.
  for (const QString &kind : kKinds)
    EXPECT_EQ(withoutRecordedOn(exported(kind)), withoutRecordedOn(first[kind])) << kind.toStdString();
}

TEST_F(TransferTest, ImportedTestsNameTheImporterAsTheirRecorder) {
  preparePlant();
  importAll();
  // The file names a different recorder and sheet 9; the import must ignore both.
  const QString path = writeFile("more.csv", "Component_Number,EXAM_CODE,Test_Date,Measured_Value,Recorded_By,"
                                             "Recorded_Sheet\nP-101B,FLOW,2021-01-01,1300,MALLORY,9\n");
  ASSERT_EQ(runInPlant({"import", "history", path}).code, 0);
  const QString history = exported("history");
  EXPECT_TRUE(history.startsWith("Component_Number,EXAM_CODE,Test_Date,"));
  EXPECT_TRUE(history.section('\n', 0, 0).trimmed().endsWith(",Recorded_By,Recorded_On,Recorded_Sheet")) << history.toStdString();
  // After Test_Date, the row must end with Recorded_By ADMIN, a Recorded_On starting with a digit
  // and an empty Recorded_Sheet.
  EXPECT_TRUE(QRegularExpression("\nP-101B,FLOW,2021-01-01,.*,ADMIN,[0-9][^,]*,\r?\n").match(history).hasMatch())
      << history.toStdString();
  EXPECT_FALSE(history.contains("MALLORY"));
}

TEST_F(TransferTest, FilterFormatAndOutputFile) {
  preparePlant();
  importAll();
  // Export ends records with CRLF, which the count relies on.
  const QString pumps = exported("components", {"--filter", "System = \"RHR\""});
  EXPECT_EQ(pumps.count("\r\n") - pumps.count("\"\r\n") , 3) << pumps.toStdString();  // header + two pumps
  EXPECT_FALSE(pumps.contains("V-201"));

  // Test_Type = 2 selects only V-201's exam. JSON writes booleans as true or false and a reference
  // value with none stored as null.
  const QString json = exported("exams", {"--format", "json", "--filter", "Test_Type = 2"});
  EXPECT_TRUE(json.contains("\"Component_Number\": \"V-201\"")) << json.toStdString();
  EXPECT_TRUE(json.contains("\"Archived\": false"));
  EXPECT_TRUE(json.contains("\"Reference_Value\": null"));
  EXPECT_FALSE(json.contains("P-101A"));

  const QString out = root.path() + "history.csv";
  EXPECT_EQ(runInPlant({"export", "history", "-o", out}).code, 0);
  // With -o the file holds exactly the text export prints without it.
  EXPECT_EQ(readFile(out), exported("history"));

  // An incomplete filter fails at run time with 1, while an unknown kind or format is a usage
  // error with 2.
  EXPECT_EQ(runInPlant({"export", "components", "--filter", "System = "}).code, 1);
  EXPECT_EQ(runInPlant({"export", "widgets"}).code, 2);
  EXPECT_EQ(runInPlant({"export", "exams", "--format", "xml"}).code, 2);
}

TEST_F(TransferTest, ABadRowStopsTheImportWithItsLineAndChangesNothing) {
  preparePlant();
  importAll();
  struct Case {
    QString kind, text, where;
  };
  // 129 characters, too long for the Description field.
  const QString longText(129, 'x');
  const QList<Case> cases = {
      {"components", "RECORD_TYPE,Component_Number\nP,N-1\nP,N-2\nP,n-1\n", ":4: Component_Number:"},
      {"components", "RECORD_TYPE,Component_Number\nP,N-1\nX,N-2\n", ":3: RECORD_TYPE:"},
      {"components", "RECORD_TYPE,Component_Number\nP,P-101B\n", ":2: Component_Number:"},
      {"components", "RECORD_TYPE,Component_Number,P_GPM\nP,N-1,\"12,5\"\n", ":2: P_GPM:"},
      {"components", "RECORD_TYPE,Component_Number,P_GPM\nP,N-1,99999\n", ":2: P_GPM:"},
      {"components", "RECORD_TYPE,Component_Number,Description\nP,N-1," + longText + "\n", ":2: Description:"},
      {"components", "RECORD_TYPE,Component_Number\nP,N-1,extra\n", ":2: (row):"},
      {"components", "RECORD_TYPE,Component_Number\nP,N-1\nP\n", ":3: (row):"},
      {"components", "RECORD_TYPE,Component_Number\nP,\"N-1\n", ":2: (csv):"},
      {"components", "RECORD_TYPE,Component_Number\nP,N\"-1\n", ":2: (csv):"},
      {"components", "RECORD_TYPE,Component_Number,COMP_ID\n", ":1: COMP_ID:"},
      {"components", "RECORD_TYPE,System\n", ":1: Component_Number:"},
      {"examdefs", "RECORD_TYPE,EXAM_CODE,Test_Type\nP,NEW,one\n", ":2: Test_Type:"},
      {"examdefs", "RECORD_TYPE,EXAM_CODE\nP,FLOW\n", ":2: EXAM_CODE:"},
      {"exams", "Component_Number,EXAM_CODE\nP-999,FLOW\n", ":2: Component_Number:"},
      {"exams", "Component_Number,EXAM_CODE\nV-201,FLOW\n", ":2: EXAM_CODE:"},
      {"exams", "Component_Number,EXAM_CODE\nP-101A,FLOW\n", ":2: EXAM_CODE:"},
      {"surveillances", "Procedure,Revision_Date\nOP-2,1599-12-31\n", ":2: Revision_Date:"},
      {"surveillances", "Procedure,Revision_Date\nOP-2,4000-01-01\n", ":2: Revision_Date:"},
      {"steps", "Procedure,Step_Number,Component_Number,EXAM_CODE\nOP-9,1,P-101A,FLOW\n", ":2: Procedure:"},
      {"steps", "Procedure,Step_Number,Component_Number,EXAM_CODE\nOP-1,1.1,P-101A,FLOW\n", ":2: Step_Number:"},
      {"history", "Component_Number,EXAM_CODE,Test_Date,Measured_Value\nP-101B,FLOW,2021-01-01,1\nP-101B,FLOW,2020-13-01,1\n",
       ":3: Test_Date:"},
      {"history", "Component_Number,EXAM_CODE,Test_Date,Measured_Value\nP-101B,FLOW,2021-01-01,1\nP-101B,FLOW,2021-02-01,abc\n",
       ":3: Measured_Value:"},
      {"history", "Component_Number,EXAM_CODE,Test_Date,Reference_Test\nP-101B,FLOW,2021-01-01,yes\n", ":2: Reference_Test:"},
      {"history", "Component_Number,EXAM_CODE,Test_Date\nP-101B,LEAK,2021-01-01\n", ":2: EXAM_CODE:"},
      {"components", "RECORD_TYPE,Component_Number\nP,N-1\nP,N-12345678901234\n", ":3: Component_Number:"},
      {"components", "RECORD_TYPE,Component_Number,P_GPM\nP,N-1,12.50\nP,N-2,12.55\n", ":3: P_GPM:"},
      {"components", QString("RECORD_TYPE,Component_Number,Description\nP,N-1,a") + QChar(0) + "b\n", ":2: Description:"},
      {"history", "Component_Number,EXAM_CODE,Test_Date,Measured_Value\nP-101B,FLOW,2021-01-01,1.00005\n",
       ":2: Measured_Value:"},
      {"history", "Component_Number,EXAM_CODE,Test_Date,Test_Type\nP-101B,FLOW,2021-01-01,1\nP-101B,FLOW,2021-02-01,2\n",
       ":3: Test_Type:"},
  };
  // Snapshot of every kind before the bad imports. Each import fails, so all six exports must
  // still match afterwards, even where good rows came before the bad one.
  QMap<QString, QString> before;
  for (const QString &kind : kKinds) before[kind] = exported(kind);
  for (const Case &c : cases) {
    const QString path = writeFile("bad.csv", c.text);
    const Result r = runInPlant({"import", c.kind, path});
    EXPECT_EQ(r.code, 1) << c.text.toStdString();
    EXPECT_TRUE(r.err.contains("bad.csv" + c.where)) << c.text.toStdString() << " -> " << r.err.toStdString();
  }
  for (const QString &kind : kKinds) EXPECT_EQ(exported(kind), before[kind]) << kind.toStdString();

  // A bad value is echoed in part, with what does not print escaped.
  const QString noise = "x\ty" + QString(200, 'z');
  Result echoed = runInPlant({"import", "history", writeFile("bad.csv", "Component_Number,EXAM_CODE,Test_Date,Reference_Test\n"
                                                                          "P-101B,FLOW,2021-01-01,\"" + noise + "\"\n")});
  // From x, a tab, y and 200 z's, the message shows the tab as \t and keeps just 77 z's, quoted
  // and followed by an ellipsis.
  EXPECT_TRUE(echoed.err.contains("\"x\\ty" + QString(77, 'z') + "\"...")) << echoed.err.toStdString();
  EXPECT_FALSE(echoed.err.contains(QString(78, 'z')));

  // Not UTF-8: the line is named too.
  const QString latin1 = root.path() + "latin1.csv";
  QFile f(latin1);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A lone \xE9 byte before the newline is not valid UTF-8, so decoding fails on the third line.
  f.write("RECORD_TYPE,Component_Number,Description\nP,N-1,ok\nP,N-2,caf\xE9\n");
  f.close();
  const Result r = runInPlant({"import", "components", latin1});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("latin1.csv:3:")) << r.err.toStdString();
}

TEST_F(TransferTest, DryRunChecksAndKeepsNothing) {
  preparePlant();
  importAll();
  const QString before = exported("history");
  const QString path = writeFile("more.csv", "Component_Number,EXAM_CODE,Test_Date,Measured_Value\nP-101B,FLOW,2021-01-01,1300\n");
  // --dry-run checks every row as a real import would and exits 0, yet history must stay as it
  // was.
  const Result r = runInPlant({"import", "history", path, "--dry-run"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("nothing imported"));
  EXPECT_EQ(exported("history"), before);
  EXPECT_EQ(runInPlant({"import", "history", path}).code, 0);
  // The stored limits 1188, 1089 and 891 are 1.2, 1.1 and 0.9 times 990. The measured 1300 lies
  // above 1188, which gives status R.
  EXPECT_TRUE(exported("history").contains("P-101B,FLOW,2021-01-01,false,1300,,,,1,1188,1089,891,,R,"))
      << exported("history").toStdString();
}

TEST_F(TransferTest, ATestOnADayItsExamHasOneIsTakenOnlyAsARetest) {
  preparePlant();
  importAll();
  const QString once = exported("history");
  // The same file again: its earliest test (line 8) is the first to meet its twin.
  Result r = runInPlant({"import", "history", fixture("history")});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("history.csv:8: Test_Date:")) << r.err.toStdString();
  const QString twice = writeFile("twice.csv", "Component_Number,EXAM_CODE,Test_Date,Measured_Value\n"
                                               "P-101B,FLOW,2021-01-01,1300\nP-101B,FLOW,2021-01-01,1300\n");
  r = runInPlant({"import", "history", twice});
  EXPECT_TRUE(r.err.contains("twice.csv:3: Test_Date:")) << r.err.toStdString();
  EXPECT_EQ(exported("history"), once);

  // With --allow-same-day both rows are taken as retests, so that date now appears twice.
  ASSERT_EQ(runInPlant({"import", "history", twice, "--allow-same-day"}).code, 0);
  EXPECT_EQ(exported("history").count("P-101B,FLOW,2021-01-01,"), 2);
}

// Tests imported after later ones are walked among them: the plant ends as one file in date
// order leaves it.
TEST_F(TransferTest, HistoryImportedInPartsEndsAsInOneFile) {
  preparePlant();
  // mid(0, 5) is every kind except history, which this test imports itself.
  for (const QString &kind : kKinds.mid(0, 5)) ASSERT_EQ(runInPlant({"import", kind, fixture(kind)}).code, 0);
  const QString header = "Component_Number,EXAM_CODE,Test_Date,Reference_Test,Measured_Value\n";
  const QStringList tests = {"P-101A,FLOW,2020-04-01,true,1000", "P-101A,FLOW,2020-07-01,false,1105",
                             "P-101A,FLOW,2020-10-01,false,1210", "P-101A,FLOW,2021-01-01,true,1100",
                             "P-101A,FLOW,2021-04-01,false,1250", "V-201,LEAK,2020-05-01,false,1",
                             "V-201,LEAK,2020-06-01,false,0", "V-201,LEAK,2020-07-01,false,1"};
  ASSERT_EQ(runInPlant({"import", "history", writeFile("all.csv", header + tests.join('\n'))}).code, 0);
  // Exams are compared too, since an exam's status follows from its history, as the P-101A,FLOW,R
  // export above shows.
  const QString whole = withoutRecordedOn(exported("history")) + exported("exams");

  data = root.path() + "parts/";
  preparePlant();
  for (const QString &kind : kKinds.mid(0, 5)) ASSERT_EQ(runInPlant({"import", kind, fixture(kind)}).code, 0);
  // The later file holds 2020-10-01 and 2021-04-01 for P-101A and 2020-07-01 for V-201. The
  // earlier file must then fit its tests, both reference tests among them, before tests already
  // stored.
  const QStringList later = {tests[2], tests[4], tests[7]}, earlier = {tests[0], tests[1], tests[3], tests[5], tests[6]};
  ASSERT_EQ(runInPlant({"import", "history", writeFile("later.csv", header + later.join('\n'))}).code, 0);
  const Result r = runInPlant({"import", "history", writeFile("earlier.csv", header + earlier.join('\n'))});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(withoutRecordedOn(exported("history")) + exported("exams"), whole);
}

TEST(TransferProgress, ShowsRowsRateAndTimeLeftOnlyOnATerminal) {
  QString text;
  QTextStream err(&text);
  {
    // Each object sits in its own block, so it is destroyed before the text is checked.
    quenda::cli::TransferProgress hidden(err, false);
    hidden.update(1000, 0.5);
  }
  EXPECT_TRUE(text.isEmpty());
  {
    quenda::cli::TransferProgress shown(err, true);
    shown.update(1000, 0.5);
  }
  // Expected: a carriage return to redraw in place, the row count, a rate and a time left, padding
  // spaces and one newline.
  EXPECT_TRUE(QRegularExpression("^\\r1000 rows, \\d+ rows/s, \\d+ s left *\\n$").match(text).hasMatch())
      << text.toStdString();
}

TEST_F(TransferTest, TimeoutStopsALongQuery) {
  preparePlant();
  QString components = "RECORD_TYPE,Component_Number\n";
  // 5000 components named N-0 to N-4999.
  for (int i = 0; i < 5000; ++i) components += QString("P,N-%1\n").arg(i);
  ASSERT_EQ(runInPlant({"import", "components", writeFile("many.csv", components)}).code, 0);
  // Reading 5 000 keys outlasts a millisecond (the login alone does).
  const Result r = runInPlant({"export", "components", "--timeout", "0.001"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("--timeout")) << r.err.toStdString();
  // A generous timeout lets the same export finish; a non-numeric one is a usage error.
  EXPECT_EQ(runInPlant({"export", "components", "--timeout", "60"}).code, 0);
  EXPECT_EQ(runInPlant({"export", "components", "--timeout", "soon"}).code, 2);
}

TEST_F(TransferTest, AnExamHeldByAnotherWorkstationGivesExitCode4) {
  preparePlant();
  importAll();
  // The retry wait is replaced by a function that does nothing, so lock retries run without
  // pausing; the default is restored at the end.
  quenda::setLockRetryWait([](int) {});
  quenda::db::Connection other;
  other.setPath(data + "~TST1/");
  other.connectDatabase();
  quenda::db::Table exams(other, "EXAMS");
  exams.open();
  ASSERT_TRUE(exams.locate("EXAM_CODE", "FLOW"));
  exams.edit();  // holds the exam's record lock
  const QString before = exported("history");
  const QString path = writeFile("more.csv",
                                 "Component_Number,EXAM_CODE,Test_Date,Measured_Value\nP-101A,FLOW,2021-01-01,1\n"
                                 "P-101B,FLOW,2021-01-01,1\n");
  // The import's rows for FLOW meet the held exam lock, so it exits with 4, and the unchanged
  // export shows neither row was entered.
  const Result r = runInPlant({"import", "history", path});
  EXPECT_EQ(r.code, 4) << r.err.toStdString();
  exams.cancel();
  EXPECT_EQ(exported("history"), before);
  // Restores the default wait for the tests that run after this one in the same process.
  quenda::setLockRetryWait({});
}
