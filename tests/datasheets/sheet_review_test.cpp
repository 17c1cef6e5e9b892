/*
 * Checks the data module's review of data sheets. A review is refused until the sheet is logged,
 * and it is refused to the user who logged it. Another user's review succeeds and stores a trimmed
 * comment. A later reopening, or a change to the test the sheet recorded, clears the review again
 * and keeps its reason in the audit trail. The fixture builds one answered sheet per test and
 * keeps its number, and reviewed() condenses the review columns into one string per row.
 */
#include "datasheets/sheet_review.h"
#include "db/table.h"
#include "sheet_fixture.h"
#include "shell/rights.h"

using namespace quenda;

namespace {

// JSMITH (allowed to review) and a one-step sheet of P-101, answered.
class SheetReview : public SheetFixture {
protected:
  // Builds component, exam, surveillance and sheet in that order, since each refers to the one
  // before. It then answers the sheet's first step with 12. The rights passed in decide which
  // operations the user may run.
  TdmOps &withAnsweredSheet(const QList<int> &rights) {
    TdmOps &dm = openPlant(rights);
    component(dm, "C1", "P-101");
    exam(dm, "E1", "C1");
    surveillance(dm, "S1", "OP-1", {"E1"});
    dm.NewTestSheet("S1", "Quarterly run", day(40200));
    // Read straight after NewTestSheet, while the new sheet is still the current record.
    sheetNo = dm.tblTestSheet.fieldByName("SheetNo").asInteger();
    dm.tblTestSheetData.first();
    enter(dm, "12");
    return dm;
  }
  // One string per row, as "<ReviewedBy> <comment> <0|1>", with "-" for a null column; an
  // unreviewed sheet gives "- - 0".
  QStringList reviewed(TdmOps &dm) {
    return column(dm, "SELECT IFNULL(ReviewedBy, '-') || ' ' || IFNULL(Review_Comment, '-') || ' ' || "
                      "(ReviewedOn IS NOT NULL) FROM TestSheet WHERE SheetNo = ?",
                  {sheetNo});
  }

  // Number of the sheet built by withAnsweredSheet; 0 until that runs.
  int sheetNo = 0;
};

} // namespace

TEST_F(SheetReview, AnotherUserReviewsALoggedSheetNeverTheOneWhoLoggedIt) {
  TdmOps &dm = withAnsweredSheet({tsTSOpn, tsTSLog, tsTSRev});
  EXPECT_FALSE(dm.ReviewTestSheet({}));  // not logged yet
  ASSERT_TRUE(dm.LogTestSheet());
  EXPECT_EQ(dm.SheetsAwaitingReview(), 1);
  dm.SetTestSheetView(tvAwaitingReview);
  EXPECT_EQ(dm.tblTestSheet.recordCount(), 1);

  // Cleared so the check below sees only the refusal message.
  prompter.clear();
  EXPECT_FALSE(dm.ReviewTestSheet("looks right"));  // JSMITH logged it
  EXPECT_EQ(prompter.texts(),
            QStringList{QString("Data Sheet %1 was logged by you: another user must review it.").arg(sheetNo)});
  EXPECT_EQ(reviewed(dm), QStringList{"- - 0"});

  // As if another user had logged it.
  dm.adcPlant.exec("UPDATE TestSheet SET LoggedBy = 'AJONES' WHERE SheetNo = ?", {sheetNo});
  // The table is refreshed so it sees the change made behind it by direct SQL.
  dm.tblTestSheet.refresh();
  // The surrounding spaces are dropped from the stored comment, as the next check shows.
  EXPECT_TRUE(dm.ReviewTestSheet("  looks right "));
  EXPECT_EQ(reviewed(dm), QStringList{"JSMITH looks right 1"});
  EXPECT_EQ(dm.SheetsAwaitingReview(), 0);
  EXPECT_EQ(dm.tblTestSheet.recordCount(), 0);  // gone from the awaiting view
}

// A change to a reviewed sheet's test sends the sheet back, as does re-opening it; both keep
// their reason in the audit trail.
TEST_F(SheetReview, AChangedTestOrAReopeningSendsTheSheetBackToReview) {
  TdmOps &dm = withAnsweredSheet({tsTSOpn, tsTSLog, tsTSRev, itCOOpn, itTTMod});
  ASSERT_TRUE(dm.LogTestSheet());
  // Stands for a review by another user: the review columns are set directly, then the table is
  // reread.
  const auto markReviewed = [&] {
    dm.adcPlant.exec("UPDATE TestSheet SET ReviewedBy = 'AJONES', ReviewedOn = '2024-01-01 10:00:00.000' "
                     "WHERE SheetNo = ?",
                     {sheetNo});
    dm.tblTestSheet.refresh();
  };

  markReviewed();
  dm.SetTestSheetView(tvLogged);
  // Queued as the reason the reopening asks for; it ends up in the audit row that clears
  // ReviewedBy.
  prompter.answerInput("wrong sheet");
  EXPECT_TRUE(dm.ReopenTestSheet());
  EXPECT_EQ(reviewed(dm), QStringList{"- - 0"});
  EXPECT_EQ(column(dm, "SELECT Reason FROM AUDIT_TRAIL WHERE TableName = 'TESTSHEET' AND Field_Name = 'ReviewedBy' "
                       "AND Reason IS NOT NULL"),
            QStringList{"wrong sheet"});

  markReviewed();
  // Positions the components and history tables on this sheet's recorded test, so the edit below
  // changes a value the reviewed sheet produced.
  ASSERT_TRUE(dm.tblComponents.locate("Component_Number", QString("P-101")));
  ASSERT_TRUE(dm.tblHistory.locate("Recorded_Sheet", sheetNo));
  // The reason asked for when the history row is changed.
  prompter.answerInput("transcription error");
  dm.tblHistory.edit();
  dm.tblHistory.fieldByName("Measured_Value").setValue(12.5);
  dm.tblHistory.post();
  EXPECT_EQ(reviewed(dm), QStringList{"- - 0"});
  EXPECT_EQ(dm.SheetsAwaitingReview(), 1);
  // The sheet went back as a consequence of the test's change.
  EXPECT_EQ(column(dm, "SELECT c.Operation || ' ' || (c.Caused_By = t.AuditNo) FROM AUDIT_TRAIL c, AUDIT_TRAIL t "
                       "WHERE c.TableName = 'TESTSHEET' AND c.Field_Name = 'ReviewedBy' AND c.AuditNo > t.AuditNo "
                       "AND t.TableName = 'HISTORY' AND t.Reason = 'transcription error'"),
            QStringList{"recalculation 1"});
}
