#include "cli/importer_rows.h"
#include "cli/importer.h"
#include "cli/value_text.h"
#include "db/statement.h"
#include "plan/plan_codes.h"
#include "shell/data_module.h"

namespace quenda::cli {

namespace {

// The fields a test is made of (testOf), and those whose column a file may have but which are
// not taken from it: the status walk judges a test, and whoever imports it records it.
const QSet<QString> kTestFields = {"Test_Date", "Reference_Test", "Measured_Value", "SeqNo",   "Procedure",
                                   "Procedure_Revision", "Test_Type", "Notes",    "Status",  "UR_Limit",
                                   "UA_Limit", "LA_Limit", "LR_Limit", "Recorded_By", "Recorded_On",
                                   "Recorded_Sheet"};

// A second test of an exam on one day is most often the same test imported twice. The exam's
// newest test, looked up once, spares the look for every later day.
void refuseSameDay(Importer &im, const CsvRecord &r, ImportKeys::Exam &exam, const QDate &date) {
  db::Connection &plant = im.dm().adcPlant;
  if (!exam.newestTest) {
    db::Statement newest = plant.prepare("SELECT MAX(Test_Date) FROM HISTORY WHERE EXAM_ID = ?", "Import");
    newest.bindAll({exam.id});
    const bool any = newest.step() && !newest.isNull(0);
    exam.newestTest = any ? QDate::fromString(newest.value(0).toString(), Qt::ISODate) : QDate();
  }
  if (!exam.newestTest->isValid() || date > *exam.newestTest) {
    exam.newestTest = date;
    return;
  }
  db::Statement s = plant.prepare("SELECT 1 FROM HISTORY WHERE EXAM_ID = ? AND Test_Date = ?", "Import");
  s.bindAll({exam.id, date});
  if (s.step())
    throw RowError{r.line, "Test_Date",
                   QString("%1 %2 has a test on %3 already (--allow-same-day takes a retest of the same day)")
                       .arg(im.required(r, "Component_Number").toUpper(), im.required(r, "EXAM_CODE").toUpper(),
                            date.toString(Qt::ISODate))};
}

plan::NewTest testOf(Importer &im, const CsvRecord &r, const ImportKeys::Exam &exam) {
  plan::NewTest test;
  test.examId = exam.id;
  test.compId = exam.compId;
  test.testDate = im.value(r, "Test_Date").toDate();
  // The exam's type judges the test: a test of another type would be judged wrongly.
  const QVariant type = im.value(r, "Test_Type");
  test.testType = type.isNull() ? exam.testType : type.toInt();
  if (test.testType != exam.testType)
    throw RowError{r.line, "Test_Type", QString("%1 is not the exam's test type %2").arg(test.testType).arg(exam.testType)};
  const QVariant value = im.value(r, "Measured_Value");
  if (!value.isNull()) test.value = value.value<Decimal>();
  test.referenceTest = im.value(r, "Reference_Test").toBool();
  test.procedure = im.value(r, "Procedure").toString();
  test.revision = im.value(r, "Procedure_Revision").toString();
  test.notes = im.value(r, "Notes").toString();
  if (const QVariant seqNo = im.value(r, "SeqNo"); !seqNo.isNull()) test.seqNo = seqNo.toInt();
  return test;
}

QSet<QString> storedSteps(Importer &im, const QString &survId) {
  QSet<QString> steps;
  db::Statement s = im.dm().adcPlant.prepare("SELECT Step_Number FROM SURVEILLANCE_STEPS WHERE SURV_ID = ?");
  s.bindAll({survId});
  while (s.step()) steps.insert(s.value(0).toString().trimmed());
  return steps;
}

} // namespace

void ImportExamDefinition(Importer &im, const CsvRecord &r) {
  const QString type = im.recordType(r);
  const QString code = im.required(r, "EXAM_CODE").toUpper();
  if (im.keys().definitions.contains(type + "/" + code))
    throw RowError{r.line, "EXAM_CODE", ShownValue(code) + " is there already"};
  im.unique(type + "/" + code, r, "EXAM_CODE");
  TdmOps &dm = im.dm();
  dm.SetExamDefinitionView(type == "P" ? evPump : evValve);
  dm.InsertExamDefinition();
  im.setFields(dm.tblExamDefinition, r, {"RECORD_TYPE"});
  im.post(dm.tblExamDefinition, r);
}

void ImportComponent(Importer &im, const CsvRecord &r) {
  const QString type = im.recordType(r);
  // The number takes upper case only, as its entry in the component editor does.
  const QString number = im.required(r, "Component_Number").toUpper();
  im.unique(number, r, "Component_Number");
  // The numbers of all components, removed ones too, were read under the write lock.
  if (im.keys().components.contains(number))
    throw RowError{r.line, "Component_Number", QString("Key value [%1] is not unique. Please choose another.").arg(number)};
  TdmOps &dm = im.dm();
  // Pumps and valves go in through the view of both types, which leaves the type to the caller.
  if (dm.ComponentsView != cvAll) dm.SetComponentsView(cvAll);
  dm.tblComponents.append();
  im.setFields(dm.tblComponents, r, {"RECORD_TYPE", "Component_Number"});
  im.set(dm.tblComponents, r, "RECORD_TYPE", type);
  im.set(dm.tblComponents, r, "Component_Number", number);
  im.post(dm.tblComponents, r);
}

void ImportExam(Importer &im, const CsvRecord &r) {
  const ImportKeys::Component &component = im.component(r);
  const QString code = im.required(r, "EXAM_CODE").toUpper();
  const QString definition = im.keys().definitions.value(component.type + "/" + code);
  if (definition.isEmpty())
    throw RowError{r.line, "EXAM_CODE",
                   QString("no exam code %1 for a %2").arg(ShownValue(code), component.type == "P" ? "pump" : "valve")};
  if (im.keys().exams.contains(component.id + "/" + code))
    throw RowError{r.line, "EXAM_CODE", QString("component %1 has exam %2 already").arg(im.cell(r, "Component_Number"), code)};
  im.unique(component.id + "/" + code, r, "EXAM_CODE");
  im.exams().create(component.id, definition, im.values(r, {"EXAM_CODE"}));
}

void ImportSurveillance(Importer &im, const CsvRecord &r) {
  const QString procedure = im.required(r, "Procedure");
  if (im.keys().surveillances.contains(procedure))
    throw RowError{r.line, "Procedure", ShownValue(procedure) + " is there already"};
  im.unique(procedure, r, "Procedure");
  TdmOps &dm = im.dm();
  dm.tblSurveillance.append();
  im.setFields(dm.tblSurveillance, r, {});
  im.post(dm.tblSurveillance, r);
}

void ImportStep(Importer &im, const CsvRecord &r) {
  const QString procedure = im.required(r, "Procedure");
  const QString survId = im.keys().surveillances.value(procedure);
  if (survId.isEmpty()) throw RowError{r.line, "Procedure", "no surveillance " + ShownValue(procedure)};
  const QString step = im.required(r, "Step_Number");
  im.unique(procedure + "/" + step, r, "Step_Number");
  if (!im.keys().steps.contains(survId)) im.keys().steps[survId] = storedSteps(im, survId);
  if (im.keys().steps[survId].contains(step)) throw RowError{r.line, "Step_Number", ShownValue(step) + " is there already"};
  const QString examId = im.exam(r).id;
  TdmOps &dm = im.dm();
  if (!dm.tblSurveillance.locate("SURV_ID", survId))
    throw RowError{r.line, "Procedure", "surveillance " + ShownValue(procedure) + " cannot be reached"};
  dm.InsertSurvStep();
  im.setFields(dm.tblSurvSteps, r, {});
  im.set(dm.tblSurvSteps, r, "EXAM_ID", examId);
  im.post(dm.tblSurvSteps, r);
}

// Judged as logging a sheet judges it: the exam walked from the new test on.
void ImportTest(Importer &im, const CsvRecord &r) {
  ImportKeys::Exam &exam = im.exam(r);
  for (const QString &field : im.fields())
    if (!kTestFields.contains(field)) throw RowError{r.line, field, "is not taken by a history import"};
  const plan::NewTest test = testOf(im, r, exam);
  if (!im.options().allowSameDay) refuseSameDay(im, r, exam, test.testDate);
  if (!im.tests().log(test)) throw RowError{r.line, "EXAM_CODE", "the exam cannot be reached"};
}

} // namespace quenda::cli
