/*
 * Reads and changes the review state of logged data sheets: a count and a filter of the sheets
 * awaiting review, marking one sheet reviewed, and sending one back. Both changes read the sheet
 * through readSheet inside their own transaction before writing, so the checks and the update see
 * the same stored row. A refusal shows its message and returns without a commit.
 */
#include "datasheets/sheet_review.h"
#include "base/prompts.h"
#include "db/audit_trail.h"
#include "db/connection.h"
#include "db/stored_time.h"
#include "db/transaction.h"
#include <QDateTime>

namespace quenda {

namespace {

// A sheet that is not found leaves every flag false, so ReviewTestSheet answers NotLogged and
// ReopenTestSheet NotReviewed for it.
struct SheetState {
  bool found = false, logged = false, reviewed = false;
  QString loggedBy;
};

SheetState readSheet(db::Connection &plant, int sheetNo) {
  db::Statement select = plant.prepare("SELECT Logged, LoggedBy, ReviewedBy FROM TestSheet WHERE SheetNo = ?",
                                       "Reading a data sheet");
  select.bind(1, sheetNo);
  SheetState state;
  // Column 0 is Logged (any non-zero counts), 1 is LoggedBy trimmed for the comparison below, and
  // 2 is ReviewedBy, whose non-null value marks the sheet reviewed.
  if (select.step())
    state = {true, select.value(0).toInt() != 0, !select.isNull(2), select.value(1).toString().trimmed()};
  select.reset();
  return state;
}

} // namespace

// The same condition as the query of SheetsAwaitingReview, written in the dataset filter syntax.
QString AwaitingReviewFilter() { return "Logged = True AND ReviewedBy = Null"; }

int SheetsAwaitingReview(db::Connection &plant) {
  db::Statement count =
      plant.prepare("SELECT COUNT(*) FROM TestSheet WHERE Logged = 1 AND ReviewedBy IS NULL", "Counting data sheets");
  // 0 when the query yields no row.
  const int n = count.step() ? count.value(0).toInt() : 0;
  count.reset();
  return n;
}

SheetReviewResult ReviewTestSheet(db::Connection &plant, int sheetNo, const QString &user, const QString &comment) {
  db::Transaction transaction(plant);
  const SheetState sheet = readSheet(plant, sheetNo);
  if (!sheet.logged) {
    ErrorBox(QString("Data Sheet %1 is not logged: only a logged sheet can be reviewed.").arg(sheetNo));
    return SheetReviewResult::NotLogged;
  }
  if (sheet.reviewed) {
    ErrorBox(QString("Data Sheet %1 has been reviewed already.").arg(sheetNo));
    return SheetReviewResult::AlreadyReviewed;
  }
  // Case and surrounding spaces are ignored: a sheet logged by "op1 " refuses the reviewer "OP1".
  if (sheet.loggedBy.compare(user.trimmed(), Qt::CaseInsensitive) == 0) {
    ErrorBox(QString("Data Sheet %1 was logged by you: another user must review it.").arg(sheetNo));
    return SheetReviewResult::OwnSheet;
  }
  // A comment of spaces only is stored as NULL; the time is stored as text, in UTC.
  plant.exec("UPDATE TestSheet SET ReviewedBy = ?, ReviewedOn = ?, Review_Comment = ? WHERE SheetNo = ?",
             {user, db::storedTimestampText(QDateTime::currentDateTimeUtc()),
              comment.trimmed().isEmpty() ? QVariant() : QVariant(comment.trimmed()), sheetNo},
             "Reviewing a data sheet");
  transaction.commit();
  return SheetReviewResult::Reviewed;
}

SheetReviewResult ReopenTestSheet(db::Connection &plant, int sheetNo, const QString &reason) {
  // Constructed before the transaction, so it outlives both the update and the commit.
  const db::AuditReason because(plant, reason);
  db::Transaction transaction(plant);
  if (!readSheet(plant, sheetNo).reviewed) {
    ErrorBox(QString("Data Sheet %1 is not reviewed.").arg(sheetNo));
    return SheetReviewResult::NotReviewed;
  }
  plant.exec("UPDATE TestSheet SET ReviewedBy = NULL, ReviewedOn = NULL, Review_Comment = NULL WHERE SheetNo = ?",
             {sheetNo}, "Re-opening a data sheet");
  transaction.commit();
  return SheetReviewResult::Reopened;
}

} // namespace quenda
