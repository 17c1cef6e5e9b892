#include "db/audit_trail.h"
#include "plan_fixture.h"

using namespace quenda;

// P-1 with one vibration exam (reference 100) and two tests, made as the editor windows do.
class AuditPaths : public PlanFixture {
protected:
  void SetUp() override {
    PlanFixture::SetUp();
    addComponent("P-1");
    dm->AddExamFromDefinition(addDefinition("P", "VIB", "Vibration", 1, 1));
    editExam({{"Reference_Value", 100}, {"Reference_Date", QDate(2020, 1, 1)}});
    addTest(QDate(2020, 2, 1), 100);
    addTest(QDate(2020, 3, 1), 100);
    dm->tblHistory.first();
    prompter.clear();
  }

  // Audit rows after number `after`: "table operation field old>new reason cause".
  QStringList audit(qint64 after) {
    QStringList out;
    for (const QVariantList &row : plantRows(
             "SELECT TableName, Operation, IFNULL(Field_Name, '-'), IFNULL(Old_Value, '') || '>' || "
             "IFNULL(New_Value, ''), IFNULL(Reason, '-'), IFNULL(Caused_By - ?, '-'), IFNULL(Component_Number, '-') "
             "FROM AUDIT_TRAIL WHERE AuditNo > ? AND IFNULL(Field_Name, '') <> 'NextTestDue' ORDER BY AuditNo",
             {after, after})) {
      QStringList parts;
      for (const QVariant &v : row) parts << v.toString();
      out << parts.join(' ');
    }
    return out;
  }
  qint64 last() { return dm->adcPlant.audit().lastWritten(); }
};

// A test changed in the editor asks the reason (blanks refused), writes it with the change,
// and the recalculation after it names the change as its cause.
TEST_F(AuditPaths, AChangedTestKeepsItsReasonAndItsRecalculationNamesIt) {
  const qint64 start = last();
  prompter.answerInput("   ");
  prompter.answerInput("meter misread");
  dm->tblHistory.edit();
  dm->tblHistory.fieldByName("Measured_Value").setValue(120);
  dm->tblHistory.post();
  EXPECT_EQ(prompter.texts(), QStringList({"Reason for change:", "A reason for the change is required.", "Reason for change:"}));
  ASSERT_TRUE(dm->RecalcExamStatus(true));

  const QStringList rows = audit(start);
  // The recalculation walks both tests (stored without limits by the editor) and the exam.
  QStringList walked{"HISTORY update Measured_Value 100>120 meter misread - P-1"};
  for (const char *status : {"R", "N"})
    walked << "HISTORY recalculation UR_Limit >120 - 1 P-1" << "HISTORY recalculation UA_Limit >110 - 1 P-1"
           << "HISTORY recalculation LA_Limit >90 - 1 P-1" << "HISTORY recalculation LR_Limit >80 - 1 P-1"
           << QString("HISTORY recalculation Status >%1 - 1 P-1").arg(status);
  walked << "EXAMS recalculation Status N>R - 1 P-1" << "EXAMS recalculation LastTest_Date >2020-03-01 - 1 P-1"
         << "EXAMS recalculation LastException_Date >2020-02-01 - 1 P-1"
         << "EXAMS recalculation LastException_Value >120 - 1 P-1";
  // The fields of one write come in any order.
  QStringList sortedRows = rows, sortedWalked = walked;
  sortedRows.sort();
  sortedWalked.sort();
  EXPECT_EQ(rows.value(0), walked.first());
  EXPECT_EQ(sortedRows.join('|').toStdString(), sortedWalked.join('|').toStdString());
}

TEST_F(AuditPaths, ADeletedTestNeedsAReasonAndACancelledOneKeepsIt) {
  const int tests = count("HISTORY");
  EXPECT_THROW(dm->tblHistory.deleteRecord(), db::Abort);  // no answer: the question is cancelled
  EXPECT_EQ(count("HISTORY"), tests);
  const qint64 start = last();
  prompter.answerInput("entered twice");
  dm->tblHistory.deleteRecord();
  EXPECT_EQ(count("HISTORY"), tests - 1);
  const QStringList rows = audit(start);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_TRUE(rows[0].startsWith("HISTORY delete - Test_Date=2020-02-01")) << rows[0].toStdString();
  EXPECT_TRUE(rows[0].endsWith("entered twice - P-1")) << rows[0].toStdString();
}

// The first reference needs no reason; changing it (and with it the limits) does.
TEST_F(AuditPaths, ChangingASetReferenceNeedsAReason) {
  prompter.answerInput("new baseline after overhaul");
  editExam({{"Reference_Value", 105}});
  EXPECT_EQ(prompter.texts(), QStringList{"Reason for change:"});
  EXPECT_EQ(plantRows("SELECT DISTINCT Reason FROM AUDIT_TRAIL WHERE TableName = 'EXAMS' AND AuditNo > ?", {last() - 5}),
            QList<QVariantList>{{"new baseline after overhaul"}});

  dm->tblExams.edit();
  dm->tblExams.fieldByName("Reference_Value").setValue(110);
  EXPECT_THROW(dm->tblExams.post(), db::Abort);  // cancelled: nothing stored
  dm->tblExams.cancel();
  EXPECT_EQ(plantRows("SELECT Reference_Value FROM EXAMS").first().first().toInt(), 105);
}

// An erased component goes first; its exam and tests follow it and name it as their cause,
// still identified by the component's number.
TEST_F(AuditPaths, AnEraseCascadeNamesTheErasedRecordAsCause) {
  const qint64 start = last();
  ASSERT_TRUE(dm->EraseComponent());
  QStringList brief;
  for (const QString &row : audit(start)) brief << row.section(' ', 0, 1) + ' ' + row.section(' ', -2);
  EXPECT_EQ(brief, QStringList({"COMPONENTS delete - P-1", "EXAMS delete 1 P-1", "HISTORY delete 1 P-1",
                                "HISTORY delete 1 P-1"}));
}
