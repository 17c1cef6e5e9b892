#include "plan_fixture.h"

using namespace quenda;

namespace {

const QDate kDay(2020, 1, 1);

} // namespace

// An exam of P-1A from a definition with limits R x 1.2, 1.1, 0.9, 0.8 and a 3-month interval.
class ExamRecalc : public PlanFixture {
protected:
  void makeExam(int testType, int referenceType, const QVariant &reference = 100) {
    addComponent("P-1A");
    dm->AddExamFromDefinition(addDefinition("P", "VIB", "Vibration", testType, referenceType));
    editExam({{"Reference_Value", reference}, {"Reference_Date", kDay}});
  }
  // Statuses and limits of the tests in date order: each row "status UR UA LA LR".
  QStringList tests() {
    QStringList out;
    for (const auto &row : plantRows("SELECT Status, UR_Limit, UA_Limit, LA_Limit, LR_Limit FROM HISTORY "
                                     "ORDER BY Test_Date, __rid")) {
      QStringList parts;
      for (const QVariant &v : row) parts << (v.isNull() ? QString("-") : v.toString());
      out << parts.join(' ');
    }
    return out;
  }
  QString exam(const char *field) { return dm->tblExams.fieldByName(field).asString(); }
  void goToTest(int index) {
    dm->tblHistory.first();
    dm->tblHistory.moveBy(index);
  }
};

TEST_F(ExamRecalc, ConstantReferenceJudgesEachTestAndTheExamOnlyEscalates) {
  makeExam(1, 1);
  editExam({{"Status", QVariant()}});  // an exam from before statuses were given
  const QVariant values[] = {100, 110, 90, 120, 80, 100};
  for (int i = 0; i < 6; ++i) addTest(kDay.addDays(i < 5 ? 10 * i : 40), values[i]);  // the last two share a day
  goToTest(0);
  ASSERT_TRUE(dm->RecalcExamStatus(true));

  EXPECT_EQ(tests(), QStringList({"N 120 110 90 80", "A 120 110 90 80", "A 120 110 90 80", "R 120 110 90 80",
                                  "R 120 110 90 80", "N 120 110 90 80"}));
  EXPECT_EQ(exam("Status"), "R");  // never down by recalculation
  EXPECT_EQ(dm->tblExams.fieldByName("LastException_Value").asDecimal(), Decimal::fromInt(80));
  EXPECT_EQ(dm->tblExams.fieldByName("LastException_Date").asDate(), kDay.addDays(40));
  EXPECT_EQ(dm->tblExams.fieldByName("LastTest_Date").asDate(), kDay.addDays(40));
  EXPECT_EQ(dm->tblExams.fieldByName("NextTestDue").asDate(), kDay.addDays(40).addMonths(3));
  EXPECT_EQ(dm->tblHistory.recNo(), 1);  // back on the test it started from
  EXPECT_EQ(dm->tblHistory.fieldByName("ModifiedBy").asString(), "JSMITH");

  // One test's own status, from its stored limits and the exam's flags.
  goToTest(1);
  EXPECT_EQ(dm->CalcHistoryStatus(), "A");
  prompter.answerInput("alert limit withdrawn");  // limits of an exam with tests change with a reason
  editExam({{"UA_Flag", false}});
  EXPECT_EQ(dm->CalcHistoryStatus(), "N");
}

// A test inserted in the component editor names its recorder once: neither an edit of the
// test nor a recalculation touches it.
TEST_F(ExamRecalc, TheRecorderOfATestIsWrittenOnceAndKept) {
  makeExam(1, 1);
  addTest(kDay, 110);
  EXPECT_EQ(dm->tblHistory.fieldByName("Recorded_By").asString(), "JSMITH");
  EXPECT_FALSE(dm->tblHistory.fieldByName("Recorded_On").isNull());
  EXPECT_TRUE(dm->tblHistory.fieldByName("Recorded_Sheet").isNull());

  // As if another user had logged it from sheet 7.
  dm->adcPlant.exec("UPDATE HISTORY SET Recorded_By = 'AJONES', Recorded_On = '2020-01-02 03:04:05', "
                    "Recorded_Sheet = 7, Status = NULL");
  dm->tblHistory.refresh();
  const QList<QVariantList> recorded = plantRows("SELECT Recorded_By, Recorded_On, Recorded_Sheet FROM HISTORY");
  prompter.answerInput("value corrected");
  dm->tblHistory.edit();
  dm->tblHistory.fieldByName("Measured_Value").setValue(120);
  dm->tblHistory.post();
  goToTest(0);
  ASSERT_TRUE(dm->RecalcExamStatus(true));
  EXPECT_EQ(tests(), QStringList{"R 120 110 90 80"});
  EXPECT_EQ(dm->tblHistory.fieldByName("ModifiedBy").asString(), "JSMITH");
  EXPECT_EQ(plantRows("SELECT Recorded_By, Recorded_On, Recorded_Sheet FROM HISTORY"), recorded);
}

TEST_F(ExamRecalc, PassFailTestsAreNormalOnlyWhenPassed) {
  makeExam(2, 0);
  addTest(kDay, 1);
  addTest(kDay.addDays(1), 0);
  addTest(kDay.addDays(2), 1);
  dm->adcPlant.exec("UPDATE HISTORY SET UR_Limit = 7");  // limits of pass/fail tests are left alone
  goToTest(0);
  ASSERT_TRUE(dm->RecalcExamStatus(true));
  EXPECT_EQ(tests(), QStringList({"N 7 - - -", "R 7 - - -", "N 7 - - -"}));
  EXPECT_EQ(exam("Status"), "N");  // the last test's
  EXPECT_EQ(dm->tblExams.fieldByName("LastException_Date").asDate(), kDay.addDays(1));
  EXPECT_EQ(dm->tblExams.fieldByName("LastException_Value").asDecimal(), Decimal());
}

TEST_F(ExamRecalc, BaselineWalkStartsAtTheNearestBaselineTest) {
  makeExam(1, 2);
  const QVariant values[] = {100, 100, 50, 50, 56};
  for (int i = 0; i < 5; ++i) addTest(kDay.addDays(i), values[i], i == 2);
  editExam({{"Status", "R"}});
  goToTest(4);
  ASSERT_TRUE(dm->RecalcExamStatus(true));

  // Rows 1 and 2 are not walked; 3 to 5 are judged against limits from row 3's value.
  EXPECT_EQ(tests(), QStringList({"- - - - -", "- - - - -", "N 60 55 45 40", "N 60 55 45 40", "A 60 55 45 40"}));
  EXPECT_EQ(exam("Status"), "A");  // reset to N by the baseline test, then judged again
  EXPECT_EQ(dm->tblExams.fieldByName("Reference_Value").asDecimal(), Decimal::fromInt(50));
  EXPECT_EQ(dm->tblExams.fieldByName("Reference_Date").asDate(), kDay.addDays(2));
  EXPECT_EQ(dm->tblExams.fieldByName("UA_Limit").asDecimal(), Decimal::fromInt(55));
  EXPECT_EQ(dm->tblHistory.recNo(), 5);
}

TEST_F(ExamRecalc, FloatingWalkJudgesEachTestAgainstTheOneBefore) {
  makeExam(1, 3, 10);
  const QVariant values[] = {100, 100, 100, 112, 100};
  for (int i = 0; i < 5; ++i) addTest(kDay.addDays(i), values[i]);
  goToTest(3);
  ASSERT_TRUE(dm->RecalcExamStatus(true));
  EXPECT_EQ(tests(), QStringList({"- - - - -", "- - - - -", "- - - - -", "A 120 110 90 80",
                                  "A 134.4 123.2 100.8 89.6"}));
  EXPECT_EQ(dm->tblExams.fieldByName("Reference_Value").asDecimal(), Decimal::fromInt(100));
  EXPECT_EQ(dm->tblExams.fieldByName("Reference_Date").asDate(), kDay.addDays(4));
}

TEST_F(ExamRecalc, FromTheLastTestWithoutAllOnlyThatTestIsJudged) {
  makeExam(1, 3);
  addTest(kDay, 200);
  addTest(kDay.addDays(1), 200);
  addTest(kDay.addDays(2), 111);
  goToTest(2);
  ASSERT_TRUE(dm->RecalcExamStatus(false));
  // The reference stays 100 (no test follows), so the last test meets 120/110/90/80.
  EXPECT_EQ(tests(), QStringList({"- - - - -", "- - - - -", "A 120 110 90 80"}));
  EXPECT_EQ(exam("Status"), "A");
  EXPECT_EQ(dm->tblExams.fieldByName("Reference_Value").asDecimal(), Decimal::fromInt(111));
}
