#include "db/transaction.h"
#include "plan/exam_creation.h"
#include "plan_fixture.h"

using namespace quenda;

namespace {

// The stored exam of a component, a line for every column but its keys and record stamp.
std::string storedExam(db::Connection &plant, const QString &compId) {
  db::Statement s = plant.prepare("SELECT * FROM EXAMS WHERE COMP_ID = ?");
  s.bindAll({compId});
  QStringList lines;
  if (!s.step()) return {};
  for (int c = 0; c < s.columnCount(); ++c)
    if (!QStringList{"EXAM_ID", "COMP_ID", "Modified"}.contains(s.columnName(c)) && !s.columnName(c).startsWith("__"))
      lines << s.columnName(c) + "=" + (s.isNull(c) ? "null" : s.value(c).toString());
  return lines.join('\n').toStdString();
}

} // namespace

// Two paths make exams from definitions: the exam editor's (through the datasets, each value
// firing the rules) and the import's (worked out in one go and written once).
TEST_F(PlanFixture, ExamCreatedInOneGoStoresWhatTheEditorStores) {
  struct Case {
    const char *name;
    int testType, referenceType;
    QString unit;
    QVariantMap given;
  };
  const QList<Case> cases = {
      {"bare constant", 1, 1, "M", {}},
      {"reference and last test", 1, 2, "D",
       {{"Reference_Value", QVariant::fromValue(Decimal::parse("1250.5"))}, {"Reference_Date", QDate(2020, 1, 2)},
        {"LastTest_Date", QDate(2021, 3, 31)}}},
      {"floating, months", 1, 3, "M",
       {{"Reference_Value", QVariant::fromValue(Decimal::parse("7"))}, {"LastTest_Date", QDate(2021, 1, 31)}}},
      {"pass/fail with notes", 2, 0, "", {{"Notes", QString("seat leak")}, {"Archived", true}}},
      {"limit and place given", 1, 1, "M",
       {{"Reference_Value", QVariant::fromValue(Decimal::parse("10"))}, {"UR_Limit", QVariant::fromValue(Decimal::parse("99"))},
        {"SeqNo", 7}}},
  };
  plan::ExamCreator creator(dm->adcPlant, dm->adcOps, dm->UserName());
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString def = addDefinition("P", QString("E%1").arg(++n), c.name, c.testType, c.referenceType, c.unit);
    addComponent(QString("P-%1A").arg(n));
    dm->AddExamFromDefinition(def);
    if (!c.given.isEmpty()) editExam(c.given);
    const std::string editor = storedExam(dm->adcPlant, dm->tblComponents.fieldByName("COMP_ID").asString());

    addComponent(QString("P-%1B").arg(n));
    const QString compId = dm->tblComponents.fieldByName("COMP_ID").asString();
    {
      db::Transaction transaction(dm->adcPlant);
      creator.create(compId, def, c.given);
      transaction.commit();
    }
    EXPECT_EQ(storedExam(dm->adcPlant, compId), editor);
  }
  // The next exam of the last component takes the place after the one given.
  const QString compId = dm->tblComponents.fieldByName("COMP_ID").asString();
  db::Transaction transaction(dm->adcPlant);
  creator.create(compId, addDefinition("P", "NEXT", "Next", 1, 1), {});
  EXPECT_EQ(plantRows("SELECT MAX(SeqNo) FROM EXAMS WHERE COMP_ID = ?", {compId}).first().first().toInt(), 8);
  EXPECT_THROW(creator.create("X", "NOSUCHKEY", {}), std::runtime_error);
}
