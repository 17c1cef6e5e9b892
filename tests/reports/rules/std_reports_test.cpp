/*
 * Runs the shipped standard report files end to end. Each file is read with ReadStdReportFile,
 * prepared by ReportPreparation against report connections, and either laid out or exported to PDF
 * with runReport, whose text pdftotext extracts for checks. The StdReports fixture fills ops and
 * plant with a small plant, including four-decimal limits and two data sheets, and opens the
 * report connections last. runToPdf fixes the globals, the preset key and today for every run.
 * Other tests store all files into STDREPORTS and check continuation headings and the room taken
 * by filter descriptions.
 */
#include "db/table.h"
#include "report_rules_fixture.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_runner.h"
#include "reports/rules/report_language.h"
#include "reports/rules/report_preparation.h"
#include "reports/rules/report_sql.h"
#include "reports/rules/std_report_file.h"
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace quenda::reports::test {
namespace {

// A small plant: two systems, a pump with two exams and a valve with one, their tests (one
// alert, one required action), a surveillance of two steps and an open data sheet for it.
class StdReports : public ReportRulesTest {
protected:
  void SetUp() override {
    ReportRulesTest::SetUp();
    RegisterReportLanguageFunctions();
    auto ins = [](db::Connection &c, const QString &sql, const QVariantList &values) { c.exec(sql, values); };
    // Each exam definition from this loop has alert and required-action multipliers of 1.1 and 1.2
    // and a 3M frequency.
    for (const QVariantList &d : {QVariantList{"ED1", "P", "DP", "Differential pressure", "Enter dP", "psid"},
                                  QVariantList{"ED2", "P", "FLOW", "Flow rate", "Enter flow", "gpm"},
                                  QVariantList{"ED3", "V", "STROKE", "Stroke time", "Enter time", "sec"}})
      ins(ops, "insert into EXAMDEFINITION (EXAMDEF_ID, RECORD_TYPE, EXAM_CODE, Exam_Name, InputPrompt, Units, "
               "UA_Flag, UA_Multiplier, UR_Flag, UR_Multiplier, TF_Count, TF_DM) values (?, ?, ?, ?, ?, ?, 1, 1.1, 1, 1.2, 3, 'M')", d);
    // Limits and multipliers with a fourth decimal, printed as stored.
    ins(ops, "insert into EXAMDEFINITION (EXAMDEF_ID, RECORD_TYPE, EXAM_CODE, Exam_Name, Units, UA_Flag, UA_Multiplier, "
             "LA_Flag, LA_Multiplier, LA_Constant) values ('ED4', 'P', 'VIB', 'Vibration velocity', 'in/s', 1, 2.5, 1, 0.925, 0.0125)", {});
    for (const QVariantList &c : {QVariantList{"C1", "P", "1P-101", "RHR", "RHR pump A", "Centrifugal"},
                                  QVariantList{"C2", "V", "1V-202", "CVCS", "Letdown isolation", "Gate"}})
      ins(plant, "insert into COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, System, Description, Comp_Type, "
                 "ASME_Class, IST_Category) values (?, ?, ?, ?, ?, ?, '2', 'A')", c);
    // E1 (DP) has status A, E2 (FLOW) N and E3 (STROKE) R. Their limits are 55, 60, 45 and 40;
    // E3's frequency is 92D against 3M for the pump exams.
    for (const QVariantList &e : {QVariantList{"E1", "C1", "ED1", "DP", "A", 50.0, "2026-11-01", 3, "M"},
                                  QVariantList{"E2", "C1", "ED2", "FLOW", "N", 400.0, "2027-01-15", 3, "M"},
                                  QVariantList{"E3", "C2", "ED3", "STROKE", "R", 10.0, "2026-12-20", 92, "D"}})
      ins(plant, "insert into EXAMS (EXAM_ID, COMP_ID, EXAMDEF_ID, EXAM_CODE, Status, Reference_Value, NextTestDue, "
                 "TF_Count, TF_DM, Reference_Date, LastTest_Date, UA_Limit, UR_Limit, LA_Limit, LR_Limit) "
                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, '2025-01-10', '2026-08-01', 55, 60, 45, 40)", e);
    // E4 and its test H9 hold values with a fourth decimal, such as 0.3225 and 0.1255, which the
    // reports must print as stored.
    ins(plant, "insert into EXAMS (EXAM_ID, COMP_ID, EXAMDEF_ID, EXAM_CODE, Status, Reference_Value, Reference_Date, "
               "NextTestDue, UA_Limit, UR_Limit) values ('E4', 'C1', 'ED4', 'VIB', 'N', 0.129, '2025-01-10', '2027-02-01', 0.3225, 0.774)", {});
    ins(plant, "insert into HISTORY (REC_ID, EXAM_ID, COMP_ID, SeqNo, Test_Date, Measured_Value, Status, UA_Limit, UR_Limit) "
               "values ('H9', 'E4', 'C1', 9, '2026-05-01', 0.1255, 'N', 0.3225, 0.774)", {});
    int seq = 0;
    // Each row becomes key, exam, component, sequence, then date, value and status; the first
    // gives H1, E1, C1, 1, 2026-02-01, 51.0, N.
    for (const QVariantList &h : {QVariantList{"E1", "C1", "2026-02-01", 51.0, "N"}, QVariantList{"E1", "C1", "2026-05-01", 56.5, "A"},
                                  QVariantList{"E2", "C1", "2026-05-01", 402.0, "N"}, QVariantList{"E3", "C2", "2026-06-03", 12.5, "R"}})
      ins(plant, "insert into HISTORY (REC_ID, EXAM_ID, COMP_ID, SeqNo, Test_Date, Measured_Value, Status, "
                 "UA_Limit, UR_Limit, LA_Limit, LR_Limit) values (?, ?, ?, ?, ?, ?, ?, 55, 60, 45, 40)",
          QVariantList{QString("H%1").arg(++seq)} + h.mid(0, 2) + QVariantList{seq} + h.mid(2));
    ins(plant, "insert into SURVEILLANCE (SURV_ID, Procedure, Name, Revision_Number, Revision_Date, Description) "
               "values ('S1', 'OP-IST-01', 'RHR pump quarterly', '3', '2025-06-01', 'Quarterly run of RHR pump A')", {});
    ins(plant, "insert into SURVEILLANCE_STEPS (REC_ID, SURV_ID, EXAM_ID, Step_Number, SeqNo) values "
               "('ST1', 'S1', 'E1', '7.1', 1), ('ST2', 'S1', 'E2', '7.2', 2)", {});
    // Two data sheets for S1: one logged on 2026-12-02 and one not logged.
    ins(plant, "insert into TestSheet (SURV_ID, Logged, LoggedOn) values ('S1', 1, '2026-12-02'), ('S1', 0, null)", {});
    // Sheet 1 has three rows, and row 2 carries a last value of 402. Sheet 2 has one row with no
    // value yet and a last value of 56.5, so each blank sheet shows only its own last value.
    for (const QVariantList &d : {QVariantList{1, 1, "7.1", "E1", "ED1", "DP", "55.1", 55.1, "A", 51.0, 8, 1},
                                  QVariantList{1, 2, "7.2", "E2", "ED2", "FLOW", "401", 401.0, "N", 402.0, -0, 1},
                                  QVariantList{1, 3, "7.3", "E3", "ED3", "LEAK", "p", 1.0, "N", 1.0, 0, 2},
                                  QVariantList{2, 1, "7.1", "E1", "ED1", "DP", "", QVariant(), "", 56.5, 0, 1}})
      ins(plant, "insert into TESTSHEET_DATA (SheetNo, SeqNo, Step_Number, EXAM_ID, EXAMDEF_ID, EXAM_CODE, Test_MV, "
                 "Test_Value, New_Status, LastTest_Value, Percentage_Change, Test_Type, SURV_ID, COMP_ID, UA_Limit, "
                 "UR_Limit, LA_Limit, LR_Limit, LastTest_Date, AlertDays, ReqActionDays, Test_Date) "
                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S1', 'C1', 55, 60, 45, 40.125, '2026-05-01', 30, 7, '2026-12-01')", d);
    ins(plant, "update TESTSHEET_DATA set Remarks = 'Suction pressure low' where SheetNo = 1 and SeqNo = 2", {});
    reportOps.open(opsPath);
    reportPlant.open(plantPath, opsPath);
  }

  // No OPTIONS table and no working-window callback are given to these runs.
  ReportEnvironment environment() {
    return {[this](ReportDb db) -> db::Connection & {
              return db == ReportDb::Plant ? reportPlant.connection() : reportOps.connection();
            },
            nullptr, {}, {}};
  }

  // Runs a shipped report (with its definition's filter settings, and the key preset) to
  // PDF; returns its text.
  QString runToPdf(const QString &file, const QString &key = {}, const std::function<void(ReportPreparation &)> &adjust = {}) {
    const StdReportFile report = ReadStdReportFile(source("install/reports/" + file));
    ReportPreparation prep(environment());
    prep.globals["Title"] = report.columns.value("Title");
    prep.globals["ReportRevision"] = report.columns.value("Revision");
    prep.globals["PlantUnitName"] = "Tarn -- Unit 1";
    if (!key.isEmpty()) prep.MF1.SetSearchString(key);
    // A fixed today of 2026-12-13 keeps date filters such as the tests-due window repeatable.
    prep.DF1.today = [] { return QDate(2026, 12, 13); };
    const ReportDefinition definition(report.columns);
    prep.SetupQueries(definition);
    prep.SetupFilterPanels(definition);
    if (adjust) adjust(prep);
    prep.PrepareData();
    const ReportData data = prep.Data();
    const QString pdf = dir.path() + QFileInfo(file).baseName() + ".pdf";
    const RunResult result = runReport(report.layout, data, ExportFormat::Pdf, pdf);
    // A run with no rows returns a marker instead of text, so every present check fails on it.
    if (result.noRecords) return "(no records)";
    // Set to keep the PDFs for a look (pdftoppm) after the run.
    const QString keep = qEnvironmentVariable("QUENDA_REPORT_PDF_DIR");
    if (!keep.isEmpty()) {
      QFile::remove(keep + "/" + QFileInfo(pdf).fileName());
      QFile::copy(pdf, keep + "/" + QFileInfo(pdf).fileName());
    }
    QProcess p;
    // -layout keeps the column positions, "-" writes to standard output, and pages are separated
    // by form feeds, which the continuation test splits on.
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  ReportConnection reportOps, reportPlant;
};

// Stores every XML file twice; the row count equals the file count after both, so a second store
// replaces rows instead of appending.
TEST_F(StdReports, EveryShippedReportReadsAndStores) {
  const QStringList files = QDir(source("install/reports")).entryList({"*.xml"}, QDir::Files);
  ASSERT_GE(files.size(), 9);
  QList<StdReportFile> reports;
  for (const QString &f : files) reports << ReadStdReportFile(source("install/reports/" + f));
  EXPECT_EQ(StoreStdReports(ops, reports), files.size());
  EXPECT_EQ(StoreStdReports(ops, reports), files.size());  // again: replaced, not doubled
  db::Table t(ops, "STDREPORTS.ADT");
  t.open();
  EXPECT_EQ(t.recordCount(), files.size());
  QStringList groups;
  for (t.first(); !t.eof(); t.next()) groups << t.fieldByName("ReportGroup").asString();
  for (const QString &g : {rgPlan, rgExamDef, rgSurveillance, rgTestSheet}) EXPECT_TRUE(groups.contains(g)) << g.toStdString();
}

// One report run: the file, the key preset into MF1, strings the PDF text must contain and strings
// it must not.
struct Expectation {
  const char *file;
  const char *key;
  QStringList present;
  QStringList absent;
};

// "0.13 " and "0.93 " must be absent, so 0.129 and 0.925 are not rounded to two places. Exceptions
// lists only the A and R tests, 56.5 and 12.5, not the N values 51 and 402.
TEST_F(StdReports, EachRunsHeadlessToPdf) {
  // Values, references, limits and multipliers with three decimals, the fourth when stored.
  const Expectation cases[] = {
      {"plan_component_list.xml", "", {"IST Component List", "System: CVCS", "System: RHR", "1P-101", "Letdown isolation", "Page 1 of 1"}, {}},
      {"plan_exam_status.xml", "", {"IST Exam Status", "1P-101", "RHR pump A", "FLOW", "STROKE", "55.000", "0.129", "0.3225", "0.774", "11/01/2026", "3M", "92D"}, {"0.13 "}},
      {"plan_tests_due.xml", "", {"Due is within the next 3 month(s) or earlier.", "11/01/2026", "12/20/2026", "01/15/2027", "92D", "Exams due:"}, {}},
      {"plan_test_history.xml", "", {"IST Test History", "Reference:", "51.000", "56.500", "402.000", "12.500", "0.1255", "0.3225", "55.000", "High req."}, {"(continued)"}},
      {"plan_exceptions.xml", "", {"IST Exceptions", "56.500", "12.500", "55.000", "1V-202", "Exceptions:"}, {"51.000", "402.000"}},
      {"examdef_list.xml", "", {"Exam Definitions", "Pump exams", "Valve exams", "Enter dP", "psid", "3M", "0.925", "0.0125", "2.500"}, {"0.93 "}},
      // Every row the fixture wrote, with who and what.
      {"audit_trail.xml", "", {"Audit Trail", "COMPONENTS", "HISTORY", "insert", "RECORD_TYPE=P;", "Changes:"}, {}},
      {"surveillance_procedures.xml", "", {"OP-IST-01", "RHR pump quarterly", "7.1", "7.2", "Differential pressure", "gpm"}, {}},
      {"testsheet_blank.xml", "1", {"IST Test Data Sheet", "Sheet no.", "Enter dP", "psid", "60.000", "40.125", "Performed by:", "Reviewed by:", "402"}, {"56.5"}},
      {"testsheet_blank.xml", "2", {"56.5"}, {"402"}},
      // The record of a test: per sheet its surveillance, revision, test date and logging, per
      // row the limits in force, the value, status and remarks; the lines to sign.
      {"testsheet_results.xml", "1",
       {"IST Data Sheet Results", "OP-IST-01", "RHR pump quarterly", "Rev.", "Test date:", "12/01/2026", "Logged on:",
        "12/02/2026", "Logged by:", "Low req.", "40.125", "45.000", "55.000", "60.000", "55.100", "401.000", "Pass",
        "Remarks: Suction pressure low", "Change %", "gpm", "Performed by:", "Reviewed by:", "Date:"},
       {"56.5"}},
  };
  for (const Expectation &c : cases) {
    SCOPED_TRACE(c.file);
    const QString text = runToPdf(c.file, c.key);
    for (const QString &s : c.present) EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    for (const QString &s : c.absent) EXPECT_FALSE(text.contains(s)) << s.toStdString();
    // Every footer names the report and its revision.
    const QString title = ReadStdReportFile(source("install/reports/" + QString(c.file))).columns.value("Title").toString();
    // The title is escaped before going into the pattern, and each footer must show it followed by
    // spaces and "Rev. 0".
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(title) + " +Rev\\. 0").match(text).hasMatch()) << text.toStdString();
  }
}

// An exam whose tests run onto the next page starts it with the exam's heading, marked
// continued, and the column headings.
TEST_F(StdReports, TestHistoryRepeatsItsHeadingsOnContinuationPages) {
  // Seventy monthly FLOW tests from 2010, written in one transaction, push E2's history past the
  // first page.
  plant.begin();
  for (int i = 0; i < 70; ++i)
    plant.exec("insert into HISTORY (REC_ID, EXAM_ID, COMP_ID, SeqNo, Test_Date, Measured_Value, Status) values (?, 'E2', 'C1', ?, ?, ?, 'N')",
               {QString("F%1").arg(i), 100 + i, QDate(2010, 1, 1).addMonths(i).toString(Qt::ISODate), 400.0 + i});
  plant.commit();
  const QStringList pages = runToPdf("plan_test_history.xml").split('\f');
  ASSERT_GE(pages.size(), 2);
  const QStringList second = pages[1].split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(second.size(), 5);
  // Title, plant and date, then the heading of the exam that goes on, then its columns.
  EXPECT_TRUE(second[3].contains("1P-101") && second[3].contains("FLOW") && second[3].contains("(continued)")) << pages[1].toStdString();
  EXPECT_TRUE(second[4].contains("Test date") && second[4].contains("High req.")) << pages[1].toStdString();
  // The first page carries the exam's heading without the continued marker.
  EXPECT_FALSE(pages[0].contains("(continued)"));
}

// CF1 asks for systems beginning with RHR and CF2 for any of A and R. The description item holding
// both must be at least two lines high, and the Exam column heading must start at or below its
// bottom.
TEST_F(StdReports, FilterDescriptionsPushTheColumnHeadingsDown) {
  const StdReportFile report = ReadStdReportFile(source("install/reports/plan_exam_status.xml"));
  ReportPreparation prep(environment());
  const ReportDefinition definition(report.columns);
  prep.SetupQueries(definition);
  prep.SetupFilterPanels(definition);
  prep.CF1.SetSearchString("RHR");
  prep.CF2.SetSearchString("A,R");
  prep.PrepareData();
  const LaidOutReport laid = layoutReport(report.layout, prep.Data());
  ASSERT_GE(laid.pageCount(), 1);
  const DrawItem *filters = nullptr, *heading = nullptr;
  for (const DrawItem &d : laid.pages[0].items) {
    if (d.text.contains("contains any of [A,R]")) filters = &d;
    if (d.text == "Exam") heading = &d;
  }
  ASSERT_TRUE(filters && heading);
  EXPECT_TRUE(filters->text.contains("System begins with"));
  // One line per filter, each with room of its own, and the headings below them.
  EXPECT_GT(filters->lineHeight, 0);
  // 1e-6 allows for floating-point rounding in twice the line height.
  EXPECT_GE(filters->rect.height(), 2 * filters->lineHeight - 1e-6);
  EXPECT_GE(heading->rect.top(), filters->rect.bottom());
}

} // namespace
} // namespace quenda::reports::test
