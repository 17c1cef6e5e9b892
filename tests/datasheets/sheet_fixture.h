#pragma once
#include "datasheets/sheet_logging.h"
#include "datasheets/test_sheet_tables.h"
#include "db/audit_trail.h"
#include "db/query.h"
#include "shell/shell_fixture.h"
#include <QDate>

// Another workstation on the same plant/unit folder: a connection of its own with its own
// sheet tables, logging the way the data module does.
class OtherWorkstation {
public:
  explicit OtherWorkstation(const QString &plantPath) {
    connection.setPath(plantPath);
    connection.connectDatabase();
    connection.audit().setUser("OTHER");  // the user logged in there
    quenda::SetupTestSheetTables({sheets, rows, surveillances, definitions, components});
    surveillances.open();
    sheets.open();
  }

  // Logs sheet sheetNo.
  quenda::SheetLogResult log(int sheetNo) {
    sheets.refresh();
    EXPECT_TRUE(sheets.locate("SheetNo", sheetNo));
    return quenda::LogTestSheet(logging());
  }

  quenda::SheetLogging logging() {
    return {
        .plant = connection,
        .sheets = sheets,
        .userName = "OTHER",
        .tryLocked = [](const std::function<void()> &action) { return quenda::TryLocked(action, 1, true); },
        .tryEdit = [](quenda::db::Dataset &d) { return quenda::TryEdit(d, 1, true); },
    };
  }

  quenda::db::Connection connection;
  quenda::db::Table sheets{connection, "TestSheet.adt"}, rows{connection, "TESTSHEET_DATA.ADT"},
      surveillances{connection, "SURVEILLANCE.ADT"}, definitions{connection, "SURVEILLANCE.ADT"},
      components{connection, "COMPONENTS.adt"};
};

// A data module connected to a plant/unit with a small plan: components, exams with their
// limits and earlier tests, exam definitions and surveillances, written straight into the
// tables as the plan windows would have left them.
class SheetFixture : public ShellFixture {
protected:
  quenda::TdmOps &openPlant(const QList<int> &rights = {}) {
    quenda::TdmOps &dm = preparedModule(rights);
    connect(dm);
    addPlant(dm, "ABC", "Abbey Creek");
    dm.SetPlant("ABC", "1", "Abbey Creek");
    prompter.answer(quenda::MsgButton::Yes);
    dm.OpenPlantDatabase();
    prompter.clear();
    EXPECT_TRUE(dm.tblTestSheet.isActive());
    return dm;
  }

  static void insert(quenda::db::Connection &c, const QString &table, const QVariantMap &values) {
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      names << it.key();
      marks << "?";
      params << it.value();
    }
    c.exec(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(","), marks.join(",")), params);
  }

  static void component(quenda::TdmOps &dm, const QString &id, const QString &number, bool removed = false) {
    insert(dm.adcPlant, "COMPONENTS", {{"COMP_ID", id}, {"RECORD_TYPE", "P"}, {"Component_Number", number},
                                       {"Removed", removed}});
  }

  // A numeric exam with reference 10: UA 13.5 and UR 15 flagged (LA 8, LR 5 flagged too), or
  // a pass/fail exam (type 2).
  static void exam(quenda::TdmOps &dm, const QString &id, const QString &compId, int testType = 1,
                   int seq = 1) {
    insert(dm.adcPlant, "EXAMS",
           {{"EXAM_ID", id}, {"COMP_ID", compId}, {"EXAMDEF_ID", "D" + id}, {"EXAM_CODE", "X" + id},
            {"SeqNo", seq}, {"Test_Type", testType}, {"Reference_Type", 1}, {"Reference_Value", 10},
            {"Reference_Date", "2009-01-01"}, {"Status", "N"}, {"Archived", false},
            {"UR_Flag", true}, {"UR_Multiplier", 1}, {"UR_Constant", 5}, {"UR_Limit", 15},
            {"UA_Flag", true}, {"UA_Multiplier", 1}, {"UA_Constant", 3.5}, {"UA_Limit", 13.5},
            {"LA_Flag", true}, {"LA_Multiplier", 1}, {"LA_Constant", -2}, {"LA_Limit", 8},
            {"LR_Flag", true}, {"LR_Multiplier", 1}, {"LR_Constant", -5}, {"LR_Limit", 5},
            {"TF_Count", 3}, {"TF_DM", "M"}});
    insert(dm.adcOps, "EXAMDEFINITION",
           {{"EXAMDEF_ID", "D" + id}, {"RECORD_TYPE", "P"}, {"EXAM_CODE", "X" + id},
            {"Exam_Name", "Exam " + id}, {"InputPrompt", "Enter " + id}, {"Units", "psig"},
            {"Test_Type", testType}});
  }

  // An earlier test of an exam on a day number.
  static void test(quenda::TdmOps &dm, const QString &examId, const QString &compId, int dayNumber, double value) {
    static int n = 0;
    insert(dm.adcPlant, "HISTORY",
           {{"REC_ID", QString("H%1").arg(++n, 14, 10, QChar('0'))}, {"EXAM_ID", examId}, {"COMP_ID", compId},
            {"Test_Date", day(dayNumber)}, {"Measured_Value", value}, {"Test_Type", 1},
            {"UR_Limit", 15}, {"UA_Limit", 13.5}, {"LA_Limit", 8}, {"LR_Limit", 5}, {"Status", "N"},
            {"Reference_Test", false}});
  }

  // A surveillance with one step per exam, in the order given.
  static void surveillance(quenda::TdmOps &dm, const QString &id, const QString &procedure,
                           const QStringList &examIds) {
    insert(dm.adcPlant, "SURVEILLANCE", {{"SURV_ID", id}, {"Procedure", procedure}, {"Name", "Run " + procedure},
                                         {"Revision_Number", "3"}, {"Revision_Date", "2009-06-30"}});
    for (int i = 0; i < examIds.size(); ++i)
      insert(dm.adcPlant, "SURVEILLANCE_STEPS", {{"REC_ID", QString("%1-%2").arg(id).arg(i)}, {"SURV_ID", id},
                                                 {"EXAM_ID", examIds[i]}, {"SeqNo", i + 1},
                                                 {"Step_Number", QString::number(i + 1)}});
  }

  static QDate day(int dayNumber) { return QDate(1899, 12, 30).addDays(dayNumber); }

  // The first column of every row of a query on the plant/unit database, as text (empty for
  // null), so that failures read well.
  static QStringList column(quenda::TdmOps &dm, const QString &sql, const QVariantList &params = {}) {
    quenda::db::Statement s = dm.adcPlant.prepare(sql);
    s.bindAll(params);
    QStringList values;
    while (s.step()) values << s.value(0).toString();
    return values;
  }

  // Types a result into the current sheet row and posts it, as the sheet window does.
  static void enter(quenda::TdmOps &dm, const QString &typed) {
    dm.tblTestSheetData.edit();
    dm.tblTestSheetData.fieldByName("Test_MV").setAsString(typed);
    dm.tblTestSheetData.post();
  }
};
