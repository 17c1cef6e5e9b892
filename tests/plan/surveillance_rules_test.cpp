/*
 * Tests the surveillance rules of the data module. Steps inserted through InsertSurvStep are
 * numbered and tied to the current surveillance, and posting a step derives its description from
 * the exam it names. EraseSurveillance refuses while a TestSheet row refers to the surveillance,
 * and otherwise removes it with its steps.
 */
#include "plan_fixture.h"

using namespace quenda;

TEST_F(PlanFixture, StepsAreNumberedAndDescribedFromTheirExam) {
  addComponent("P-1A");
  dm->AddExamFromDefinition(addDefinition("P", "VIB", "Vibration", 1, 1));
  const QVariant exam = dm->tblExams.fieldByName("EXAM_ID").value();
  // P-1A is retyped to X only while P-2 is added. Afterwards P-2 takes X instead, so FLOW belongs
  // to a component of an unrecognised record type.
  dm->adcPlant.exec("UPDATE COMPONENTS SET RECORD_TYPE = 'X' WHERE Component_Number = 'P-1A'");
  addComponent("P-2");
  dm->AddExamFromDefinition(addDefinition("P", "FLOW", "Flow", 1, 1));
  const QVariant odd = dm->tblExams.fieldByName("EXAM_ID").value();
  dm->adcPlant.exec("UPDATE COMPONENTS SET RECORD_TYPE = 'P' WHERE Component_Number = 'P-1A'");
  dm->adcPlant.exec("UPDATE COMPONENTS SET RECORD_TYPE = 'X' WHERE Component_Number = 'P-2'");
  // The look-up query is read when the plant/unit opens.
  dm->qryExamIDLookup.close();
  dm->qryExamIDLookup.open();
  // The query is open again and labels its component type column "Type".
  EXPECT_EQ(dm->qryExamIDLookup.fieldByName("comp_type").displayLabel(), "Type");

  dm->tblSurveillance.append();
  dm->tblSurveillance.fieldByName("Procedure").setValue(QString("OP-1"));
  dm->tblSurveillance.post();
  EXPECT_EQ(dm->tblSurveillance.fieldByName("SURV_ID").asString().size(), 15);
  const struct {
    QVariant exam;
    QString description;
  } steps[] = {{exam, "PUMP: [P-1A]   EXAM: [VIB]"}, {QVariant(), ""}, {odd, "?: [P-2]   EXAM: [FLOW]"},
               {QString("GONE"), ""}};
  int seq = 0;
  // Steps get SeqNo 1 to 4 in insertion order, whatever their exam. A pump's exam gives "PUMP:"
  // with the component number and exam code, and an unrecognised record type gives "?". No exam,
  // or an EXAM_ID with no exam row, gives an empty description.
  for (const auto &s : steps) {
    dm->InsertSurvStep();
    db::Table &step = dm->tblSurvSteps;
    EXPECT_EQ(step.fieldByName("SeqNo").asInteger(), ++seq);
    EXPECT_EQ(step.fieldByName("SURV_ID").asString(), dm->tblSurveillance.fieldByName("SURV_ID").asString());
    step.fieldByName("EXAM_ID").setValue(s.exam);
    step.post();
    EXPECT_EQ(step.fieldByName("StepDescription").asString(), s.description);
  }
  EXPECT_EQ(dm->tblSurvSteps.fieldByName("StepDescription").displayLabel(), "Description");
}

TEST_F(PlanFixture, SurveillanceUsedByADataSheetIsNotErased) {
  dm->tblSurveillance.append();
  dm->tblSurveillance.fieldByName("Procedure").setValue(QString("OP-1"));
  dm->tblSurveillance.post();
  dm->InsertSurvStep();
  dm->tblSurvSteps.post();
  dm->InsertSurvStep();
  dm->tblSurvSteps.post();
  const QVariant key = dm->tblSurveillance.fieldByName("SURV_ID").value();
  dm->adcPlant.exec("INSERT INTO TestSheet (SURV_ID) VALUES (?)", {key});

  // The refusal comes as a runtime_error carrying the message below, and both steps stay stored.
  try {
    dm->EraseSurveillance();
    ADD_FAILURE() << "erased a surveillance in use";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Item is referenced in the Data Sheet database. Unable to erase");
  }
  EXPECT_EQ(count("SURVEILLANCE_STEPS"), 2);

  // Once no TestSheet row refers to it, erasing returns true and removes the steps as well.
  dm->adcPlant.exec("DELETE FROM TestSheet");
  EXPECT_TRUE(dm->EraseSurveillance());
  EXPECT_EQ(count("SURVEILLANCE"), 0);
  EXPECT_EQ(count("SURVEILLANCE_STEPS"), 0);
  EXPECT_TRUE(dm->tblSurvSteps.isEmpty());
}
