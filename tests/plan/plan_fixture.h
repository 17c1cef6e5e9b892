#pragma once
#include "db/db_error.h"
#include "db/query.h"
#include "shell/shell_fixture.h"
#include <QDate>

// A data folder with one plant/unit open in the data module, and helpers that build a plan
// the way the windows do.
class PlanFixture : public ShellFixture {
protected:
  void SetUp() override {
    ShellFixture::SetUp();
    dm = &preparedModule();
    connect(*dm);
    addPlant(*dm, "ABC", "Abbey Creek");
    dm->SetPlant("ABC", "1", "Abbey Creek");
    prompter.answer(quenda::MsgButton::Yes);  // create the plant/unit folder
    dm->OpenPlantDatabase();
    ASSERT_TRUE(dm->tblComponents.isActive());
    prompter.clear();
  }

  // A definition straight into the operations table; flags UR, UA, LA, LR with their
  // multipliers (constants 0).
  QString addDefinition(const QString &type, const QString &code, const QString &name, int testType,
                        int referenceType, const QString &unit = "M", int count = 3) {
    const QString key = QString("D%1").arg(++definitions_, 14, 10, QChar('0'));
    dm->adcOps.exec("INSERT INTO EXAMDEFINITION (EXAMDEF_ID, RECORD_TYPE, EXAM_CODE, Exam_Name, Test_Type, "
                    "Reference_Type, UR_Flag, UR_Multiplier, UR_Constant, UA_Flag, UA_Multiplier, UA_Constant, "
                    "LA_Flag, LA_Multiplier, LA_Constant, LR_Flag, LR_Multiplier, LR_Constant, TF_Count, TF_DM, "
                    "Units) VALUES (?, ?, ?, ?, ?, ?, 1, 1.2, 0, 1, 1.1, 0, 1, 0.9, 0, 1, 0.8, 0, ?, ?, 'gpm')",
                    {key, type, code, name, testType, referenceType, count, unit});
    if (dm->tblEDLookup.isActive()) dm->tblEDLookup.refresh();
    return key;
  }

  // A component of the record type, created in its view as the component editor does.
  void addComponent(const QString &number, const QString &type = "P") {
    dm->SetComponentsView(type == "V" ? quenda::cvValve : quenda::cvPump);
    dm->tblComponents.append();
    dm->tblComponents.fieldByName("Component_Number").setValue(number);
    dm->tblComponents.post();
  }

  // A test of the current exam, inserted as the logging of a data sheet does.
  void addTest(const QDate &date, const QVariant &value, bool baseline = false) {
    dm->InsertHistory();
    dm->tblHistory.fieldByName("Test_Date").setValue(date);
    dm->tblHistory.fieldByName("Test_Type").setValue(dm->tblExams.fieldByName("Test_Type").value());
    dm->tblHistory.fieldByName("Measured_Value").setValue(value);
    dm->tblHistory.fieldByName("Reference_Test").setValue(baseline);
    dm->tblHistory.post();
  }

  // Sets exam fields in one edit.
  void editExam(const QVariantMap &values) {
    dm->tblExams.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it) dm->tblExams.fieldByName(it.key()).setValue(it.value());
    dm->tblExams.post();
  }

  // Rows of an SQL text on the plant/unit database, each as its values.
  QList<QVariantList> plantRows(const QString &sql, const QVariantList &params = {}) {
    quenda::db::Statement query = dm->adcPlant.prepare(sql);
    if (!params.isEmpty()) query.bindAll(params);
    QList<QVariantList> out;
    while (query.step()) {
      QVariantList row;
      for (int c = 0; c < query.columnCount(); ++c) row << query.value(c);
      out << row;
    }
    return out;
  }

  int count(const QString &table) { return plantRows("SELECT COUNT(*) FROM " + table).first().first().toInt(); }

  // The messages shown so far.
  QStringList messages() const {
    QStringList texts;
    for (const auto &q : prompter.questions()) texts << q.text;
    return texts;
  }

  quenda::TdmOps *dm = nullptr;

private:
  int definitions_ = 0;
};
