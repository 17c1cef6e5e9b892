/*
 * Tests EraseComponent and EraseExam, which take an exam's tests, test sheet lines and
 * surveillance steps with it. They also check that a row locked by another connection leaves every
 * row untouched. SetUp makes P-1 with three exams and P-2 with one, each exam with three tests,
 * one TESTSHEET_DATA row and one SURVEILLANCE_STEPS row, then puts tblComponents on P-1.
 * everything() snapshots all five tables so a failed erase can be compared row for row.
 */
#include "plan_fixture.h"

using namespace quenda;

namespace {

const char *const kEraseLocked =
    "Database is being edited by another user. Unable to delete record(s) at this time. Try again later.";

} // namespace

// P-1 with three exams (three tests, a sheet line and a step each) and P-2 with one.
class EraseCascade : public PlanFixture {
protected:
  void SetUp() override {
    PlanFixture::SetUp();
    const QString def = addDefinition("P", "VIB", "Vibration", 1, 1);
    dm->adcPlant.exec("INSERT INTO SURVEILLANCE (SURV_ID, Procedure) VALUES ('S1', 'OP-1')");
    for (const char *component : {"P-1", "P-2"}) {
      addComponent(component);
      // P-1 gets three exams and P-2 one: four exams, twelve tests, four sheet lines and four
      // steps in all.
      for (int e = 0; e < (QString(component) == "P-1" ? 3 : 1); ++e) {
        dm->AddExamFromDefinition(def);
        addTest(QDate(2020, 1, 1), 100);
        addTest(QDate(2020, 2, 1), 100);
        addTest(QDate(2020, 3, 1), 100);
        // This is the exam just added, current in tblExams. The loop index e serves as its SeqNo
        // in both linked tables.
        const QVariant exam = dm->tblExams.fieldByName("EXAM_ID").value();
        dm->adcPlant.exec("INSERT INTO TESTSHEET_DATA (SheetNo, EXAM_ID, SeqNo) VALUES (1, ?, ?)", {exam, e});
        dm->adcPlant.exec("INSERT INTO SURVEILLANCE_STEPS (SURV_ID, EXAM_ID, SeqNo) VALUES ('S1', ?, ?)", {exam, e});
      }
    }
    ASSERT_TRUE(dm->tblComponents.locate("Component_Number", QString("P-1")));
  }

  // Every stored row of the plan tables.
  QList<QVariantList> everything() {
    QList<QVariantList> rows;
    for (const char *table : {"COMPONENTS", "EXAMS", "HISTORY", "TESTSHEET_DATA", "SURVEILLANCE_STEPS"})
      rows += plantRows(QString("SELECT * FROM %1 ORDER BY __rid").arg(table));
    return rows;
  }
};

TEST_F(EraseCascade, ComponentGoesWithItsExamsTestsSheetLinesAndSteps) {
  // Erasing P-1 takes three of four exams and nine of twelve tests, which leaves 1 and 3.
  ASSERT_TRUE(dm->EraseComponent());
  EXPECT_EQ(plantRows("SELECT Component_Number FROM COMPONENTS"), QList<QVariantList>({{"P-2"}}));
  EXPECT_EQ(count("EXAMS"), 1);
  EXPECT_EQ(count("HISTORY"), 3);
  EXPECT_EQ(count("TESTSHEET_DATA"), 1);
  EXPECT_EQ(count("SURVEILLANCE_STEPS"), 1);
  // The join shows that all three remaining tests still have their exam, so none were left
  // orphaned.
  EXPECT_EQ(plantRows("SELECT COUNT(*) FROM HISTORY h JOIN EXAMS e ON e.EXAM_ID = h.EXAM_ID").first().first(), 3);
  // The datasets show what is left.
  EXPECT_EQ(dm->tblComponents.fieldByName("Component_Number").asString(), "P-2");
  EXPECT_EQ(dm->tblExams.recordCount(), 1);
  EXPECT_EQ(dm->tblHistory.recordCount(), 3);
}

TEST_F(EraseCascade, ExamGoesWithItsTestsSheetLinesAndSteps) {
  dm->tblExams.first();
  const QVariant gone = dm->tblExams.fieldByName("EXAM_ID").value();
  // One of P-1's exams goes: four exams become 3, and twelve tests become 9. tblExams then shows
  // P-1's other two exams and has moved off the erased one.
  ASSERT_TRUE(dm->EraseExam());
  EXPECT_EQ(count("EXAMS"), 3);
  EXPECT_EQ(count("HISTORY"), 9);
  for (const char *table : {"EXAMS", "HISTORY", "TESTSHEET_DATA", "SURVEILLANCE_STEPS"})
    EXPECT_TRUE(plantRows(QString("SELECT 1 FROM %1 WHERE EXAM_ID = ?").arg(table), {gone}).isEmpty()) << table;
  EXPECT_EQ(dm->tblExams.recordCount(), 2);
  EXPECT_NE(dm->tblExams.fieldByName("EXAM_ID").value(), gone);
}

TEST_F(EraseCascade, ARowLockedElsewhereLeavesEveryRowAsItWas) {
  // Another workstation edits the middle test of the component's second exam.
  dm->tblExams.first();
  dm->tblExams.next();
  db::Connection other;
  other.setPath(dm->adcPlant.path());
  other.connectDatabase();
  db::Table theirs(other, "HISTORY");
  theirs.setIndexName("BYDATE");
  theirs.open();
  ASSERT_TRUE(theirs.locate("EXAM_ID", dm->tblExams.fieldByName("EXAM_ID").value()));
  theirs.next();
  theirs.edit();

  dm->tblHistory.first();
  const auto before = everything();
  // The recalculation and the erase each meet the locked test, fail as a whole, and store nothing.
  EXPECT_FALSE(dm->RecalcExamStatus(true));
  EXPECT_EQ(everything(), before);
  EXPECT_FALSE(dm->EraseComponent());
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(messages(), QStringList({"Record is locked by another user. Try again later.", kEraseLocked}));
  EXPECT_EQ(lockWaits, 2);  // each tried once more after a pause
  EXPECT_EQ(dm->tblComponents.fieldByName("Component_Number").asString(), "P-1");
  EXPECT_EQ(dm->tblExams.recordCount(), 3);

  theirs.cancel();
  EXPECT_TRUE(dm->RecalcExamStatus(true));
  EXPECT_TRUE(dm->EraseComponent());
  // Once the lock is released, the same erase succeeds, and the twelve tests drop to P-2's 3.
  EXPECT_EQ(count("HISTORY"), 3);
}
