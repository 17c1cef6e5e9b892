#pragma once
#include <QString>

namespace quenda::db {
class Connection;
}

namespace quenda {

// A logged data sheet awaits review until a user with the review right other than the one
// who logged it marks it reviewed (who, when in UTC, an optional comment). A reviewed sheet
// goes back to awaiting review when it is re-opened (with a reason) or one of its tests
// changes.
enum class SheetReviewResult { Reviewed, NotLogged, OwnSheet, AlreadyReviewed, Reopened, NotReviewed };

// The filter of the data sheets that await review.
QString AwaitingReviewFilter();
int SheetsAwaitingReview(db::Connection &plant);

// Marks sheet sheetNo reviewed by user, inside the write transaction (another reviewer who
// came first wins). Tells the user why not, when not.
SheetReviewResult ReviewTestSheet(db::Connection &plant, int sheetNo, const QString &user, const QString &comment);
// Sends a reviewed sheet back to awaiting review, with the reason for the audit trail.
SheetReviewResult ReopenTestSheet(db::Connection &plant, int sheetNo, const QString &reason);

} // namespace quenda
