/*
 * Tests how the data module builds and keeps exam records. AddExamFromDefinition copies a
 * definition onto the current component, and direct appends on the plan tables are refused.
 * Posting an exam derives its limits, next due date and display texts. Each test starts from the
 * fixture's open plant/unit and adds a component first, because the exam takes the current
 * component's COMP_ID. Fields are then checked after edits made through editExam, which posts all
 * its changes in one edit.
 */
#include "plan_fixture.h"

using namespace quenda;

namespace {

// Reads a field of the current record as a string, so it compares directly with QString literals.
QString text(db::Dataset &d, const char *name) { return d.fieldByName(name).asString(); }

} // namespace

TEST_F(PlanFixture, ExamFromDefinitionCopiesItsSettingsAndNumbersItsPlace) {
  const QString vib = addDefinition("P", "VIB", "Vibration", 1, 1, "M", 3);
  const QString flow = addDefinition("P", "FLOW", "Flow", 1, 3, "", 6);
  addComponent("P-1A");
  dm->AddExamFromDefinition(vib);
  dm->AddExamFromDefinition(flow);

  db::Table &exams = dm->tblExams;
  exams.first();
  EXPECT_EQ(text(exams, "EXAM_CODE"), "VIB");
  EXPECT_EQ(exams.fieldByName("SeqNo").asInteger(), 1);
  EXPECT_EQ(text(exams, "Status"), "N");
  EXPECT_FALSE(exams.fieldByName("Archived").isNull());
  EXPECT_FALSE(exams.fieldByName("Archived").asBoolean());
  // The generated EXAM_ID has 15 characters, the same length as the fixture's definition keys ("D"
  // plus 14 digits).
  EXPECT_EQ(text(exams, "EXAM_ID").size(), 15);
  EXPECT_EQ(text(exams, "COMP_ID"), text(dm->tblComponents, "COMP_ID"));
  EXPECT_EQ(text(exams, "EXAMDEF_ID"), vib);
  EXPECT_EQ(text(exams, "TF_DM"), "M");
  EXPECT_EQ(exams.fieldByName("TF_Count").asInteger(), 3);
  // The multiplier 1.1 is copied from the definition and shown with three decimals.
  EXPECT_EQ(exams.fieldByName("UA_Multiplier").displayText(), "1.100");
  EXPECT_EQ(text(exams, "Exam_Name"), "Vibration");
  EXPECT_EQ(text(exams, "Units"), "gpm");
  EXPECT_EQ(text(exams, "Exam_CodeName"), "[VIB] Vibration");
  EXPECT_EQ(text(exams, "ReferenceTypeName"), "Constant Reference (R)");
  exams.next();
  EXPECT_EQ(text(exams, "EXAM_CODE"), "FLOW");
  EXPECT_EQ(exams.fieldByName("SeqNo").asInteger(), 2);
  EXPECT_EQ(text(exams, "TF_DM"), "");  // an empty unit is copied as it is (months)

  // Moving the second exam up swaps the places.
  dm->SwapSequence(exams, "SeqNo", -1);
  // SwapSequence with -1 moved the current record, FLOW at SeqNo 2, ahead of VIB, so FLOW now
  // comes first.
  exams.first();
  EXPECT_EQ(text(exams, "EXAM_CODE"), "FLOW");

  // An unknown definition key throws and adds no exam, so the count stays at the two added above.
  EXPECT_THROW(dm->AddExamFromDefinition("NOSUCHKEY"), std::runtime_error);
  EXPECT_EQ(count("EXAMS"), 2);
}

// Appending directly to exams, history, definitions or surveillance steps throws db::Abort. Each
// table stays in Browse and no row is written, so records of these tables come in only through the
// module's own operations.
TEST_F(PlanFixture, InsertsOutsideTheModulesOperationsAreRefusedSilently) {
  const QString vib = addDefinition("P", "VIB", "Vibration", 1, 1);
  addComponent("P-1A");
  dm->AddExamFromDefinition(vib);
  dm->tblSurveillance.append();
  dm->tblSurveillance.fieldByName("Procedure").setValue(QString("OP-1"));
  dm->tblSurveillance.post();
  dm->SetExamDefinitionView(evPump);
  for (db::Table *table : std::initializer_list<db::Table *>{&dm->tblExams, &dm->tblHistory, &dm->tblExamDefinition, &dm->tblSurvSteps}) {
    SCOPED_TRACE(table->tableName().toStdString());
    EXPECT_THROW(table->append(), db::Abort);
    EXPECT_EQ(table->state(), db::DatasetState::Browse);
  }
  EXPECT_EQ(count("HISTORY"), 0);
  EXPECT_EQ(count("SURVEILLANCE_STEPS"), 0);
}

TEST_F(PlanFixture, LimitsFollowTheReferenceAndTheLimitSettings) {
  addComponent("P-1A");
  dm->AddExamFromDefinition(addDefinition("P", "VIB", "Vibration", 1, 1));
  db::Table &exams = dm->tblExams;
  editExam({{"Reference_Value", 100}});
  // Each limit is reference × multiplier + constant. With reference 100 and the fixture's
  // multipliers 1.2, 1.1, 0.9 and 0.8 (constants 0), the limits are 120, 110, 90 and 80.
  EXPECT_EQ(exams.fieldByName("UR_Limit").asDecimal(), Decimal::fromInt(120));
  EXPECT_EQ(exams.fieldByName("UA_Limit").asDecimal(), Decimal::fromInt(110));
  EXPECT_EQ(exams.fieldByName("LA_Limit").asDecimal(), Decimal::fromInt(90));
  EXPECT_EQ(exams.fieldByName("LR_Limit").asDecimal(), Decimal::fromInt(80));
  EXPECT_EQ(exams.fieldByName("UR_Limit").displayText(), "120.000");

  // A cleared flag clears its limit; an empty multiplier counts as 0; a constant is added.
  editExam({{"UR_Flag", false}, {"UA_Multiplier", QVariant()}, {"UA_Constant", 5}, {"LA_Constant", "-0.5"}});
  EXPECT_TRUE(exams.fieldByName("UR_Limit").isNull());
  // UA is 100 × 0 + 5 = 5, and LA is 100 × 0.9 − 0.5 = 89.5.
  EXPECT_EQ(exams.fieldByName("UA_Limit").asDecimal(), Decimal::fromInt(5));
  EXPECT_EQ(exams.fieldByName("LA_Limit").asDecimal(), Decimal::parse("89.5"));
  // An empty reference counts as 0.
  editExam({{"Reference_Value", QVariant()}});
  // With the reference as 0, LA is 0 × 0.9 − 0.5 = −0.5, and LR is 0 × 0.8 + 0, equal to a default
  // Decimal.
  EXPECT_EQ(exams.fieldByName("LA_Limit").asDecimal(), Decimal::parse("-0.5"));
  EXPECT_EQ(exams.fieldByName("LR_Limit").asDecimal(), Decimal());
}

TEST_F(PlanFixture, NextDueDateFollowsTheLastTestAndTheInterval) {
  addComponent("P-1A");
  dm->AddExamFromDefinition(addDefinition("P", "VIB", "Vibration", 1, 1));
  struct Case {
    QDate last;
    int count;
    QString unit;
    QDate due;
  } cases[] = {
      {QDate(2009, 11, 30), 0, "M", {}},
      {QDate(2009, 11, 30), 3, "M", QDate(2010, 2, 28)},
      {QDate(2011, 11, 30), 3, "M", QDate(2012, 2, 29)},
      {QDate(2008, 2, 29), 12, "M", QDate(2009, 2, 28)},
      {QDate(2009, 12, 25), 10, "D", QDate(2010, 1, 4)},
      {QDate(2009, 8, 31), 6, "", QDate(2010, 2, 28)},
      {QDate(2011, 8, 31), 6, "X", QDate(2012, 2, 29)},
      {QDate(3999, 6, 1), 12, "M", {}},  // beyond the valid years
      {{}, 3, "M", {}},
  };
  // Each case sets count, unit and last date in one edit. The due date is the last date plus count
  // days for D, and plus count months for M, an empty unit or any other letter. Month results are
  // clamped to the month's end, so 2009-11-30 plus 3 months gives 2010-02-28, while 2011-11-30
  // gives 2012-02-29. A zero count or an empty last date leaves no due date.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.last.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.count) + c.unit.toStdString());
    // An invalid QDate is stored as a null variant rather than as an invalid date.
    editExam({{"TF_Count", c.count}, {"TF_DM", c.unit}, {"LastTest_Date", c.last.isValid() ? QVariant(c.last) : QVariant()}});
    EXPECT_EQ(dm->tblExams.fieldByName("NextTestDue").asDate(), c.due);
  }
}

TEST_F(PlanFixture, ReferenceTypeNamesAndResultTexts) {
  addComponent("P-1A");
  dm->AddExamFromDefinition(addDefinition("P", "VIB", "Vibration", 1, 1));
  // Type 0 gives the name with a leading blank and no prefix, while type 4 and a null type give no
  // name.
  const std::pair<QVariant, QString> names[] = {{0, " Reference (R)"},       {1, "Constant Reference (R)"},
                                                {2, "Baseline Reference (R)"}, {3, "Floating Reference (R)"},
                                                {4, ""},                       {QVariant(), ""}};
  for (const auto &[type, name] : names) {
    editExam({{"Reference_Type", type}});
    EXPECT_EQ(dm->tblExams.fieldByName("ReferenceTypeName").asString(), name) << type.toString().toStdString();
  }

  // Numeric tests (type 1) show the value rounded to three decimals, so 12.3456 becomes 12.346 and
  // null shows nothing. Pass/fail tests (type 2) show Pass for 1 and Fail for 0, and type 3 shows
  // nothing.
  const struct {
    int testType;
    QVariant value;
    QString shown;
  } results[] = {{1, "12.3456", "12.346"}, {1, -3, "-3.000"}, {1, QVariant(), ""},
                 {2, 1, "Pass"},         {2, 0, "Fail"},    {3, 5, ""}};
  // Each history row gets its own date, counting up from 2020-01-02.
  int day = 0;
  for (const auto &r : results) {
    dm->InsertHistory();
    dm->tblHistory.fieldByName("Test_Date").setValue(QDate(2020, 1, 1).addDays(++day));
    dm->tblHistory.fieldByName("Test_Type").setValue(r.testType);
    dm->tblHistory.fieldByName("Measured_Value").setValue(r.value);
    dm->tblHistory.post();
    EXPECT_EQ(dm->tblHistory.fieldByName("Measured_Value_Text").asString(), r.shown);
  }
  EXPECT_EQ(dm->tblHistory.fieldByName("Measured_Value_Text").displayLabel(), "Results");
  EXPECT_EQ(dm->tblHistory.fieldByName("Reference_Test").displayLabel(), "BL");
  // The last posted history row carries the COMP_ID of the current exam.
  EXPECT_EQ(dm->tblHistory.fieldByName("COMP_ID").asString(), dm->tblExams.fieldByName("COMP_ID").asString());
}
