// The data sheets as the data module offers them: the sheet view, creating, erasing and
// logging sheets, and judging a row's value. The rules live in src/datasheets.
#include "base/prompts.h"
#include "datasheets/result_entry.h"
#include "datasheets/sheet_creation.h"
#include "datasheets/sheet_logging.h"
#include "datasheets/sheet_review.h"
#include "datasheets/test_sheet_tables.h"
#include "db/controls_off.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/transaction.h"
#include "shell/data_module.h"
#include "shell/shell_ui.h"
#include "shell/try_edit.h"

namespace quenda {

namespace {

// Shown by EditTestSheetRow when the edit fails with the RecordLocked code; any other database
// error shows its own message instead.
constexpr char kLockedText[] = "Record is locked by another user. Try again later.";
constexpr char kEraseFailedText[] =
    "Database is being edited by another user. Unable to delete record(s) at this time. Try again later.";

// The awaiting-review view has a filter of its own; every other view uses the sheet filter, told
// only whether it is the logged view (tvLogged gives true, tvOpen gives false).
QString viewFilter(TTestSheetView view) {
  return view == tvAwaitingReview ? AwaitingReviewFilter() : TestSheetViewFilter(view == tvLogged);
}

// Keeps the hourglass on for the life of the object and turns it off on every way out, exceptions
// included.
struct Hourglass {
  Hourglass() { shellUi().setHourglass(true); }
  ~Hourglass() { shellUi().setHourglass(false); }
};

} // namespace

// Applies the current view's filter as soon as the tables are set up, so the sheet table is
// filtered before it is first used.
void TdmOps::wireTestSheets() {
  SetupTestSheetTables({tblTestSheet, tblTestSheetData, tblTSLookup, tblTSEDLookup, tblTSCompLookup});
  tblTestSheet.setFilter(viewFilter(TestSheetView));
  tblTestSheet.setFiltered(true);
}

// The callback is checked for null on each call, so it may be set after wiring or never.
void TdmOps::SetTestSheetView(TTestSheetView view) {
  TestSheetView = view;
  tblTestSheet.setFilter(viewFilter(view));
  tblTestSheet.setFiltered(true);
  if (TestSheetOnViewChange) TestSheetOnViewChange();
}

// A sheet counts as missing when the table is closed, has no rows, or its current row has a null
// SheetNo; erase, log, review and reopen all stop on this.
bool TdmOps::TestSheetIsEmpty() const {
  return !tblTestSheet.isActive() || tblTestSheet.isEmpty() || tblTestSheet.fieldByName("SheetNo").isNull();
}

QString TdmOps::EvaluateStatus(const db::Dataset &table, const QString &fieldName) const {
  return quenda::EvaluateStatus(table, fieldName);
}

QString TdmOps::TestMVDisplayText() const { return quenda::TestMVDisplayText(tblTestSheetData); }

// An edit already in progress is reused, not restarted; on failure the user sees the message and
// the caller gets false.
bool TdmOps::EditTestSheetRow() {
  if (tblTestSheetData.isEditing()) return true;
  try {
    tblTestSheetData.edit();
    return true;
  } catch (const db::DbError &e) {
    ErrorBox(e.code() == db::ErrorCode::RecordLocked ? QString(kLockedText) : e.message());
  }
  return false;
}

void TdmOps::NewTestSheet(const QString &survId, const QString &remarks, const QDate &testDate) {
  // A new sheet is open: it must be in the view to take its rows.
  if (TestSheetView != tvOpen) SetTestSheetView(tvOpen);
  // The sheet is posted before anything else so that its SheetNo can be read back and handed to
  // the script as pSheetNo.
  tblTestSheet.append();
  tblTestSheet.fieldByName("SURV_ID").setValue(survId);
  tblTestSheet.post();
  const int sheetNo = tblTestSheet.fieldByName("SheetNo").asInteger();

  LoadSQLScript(qryPlant, "tsAppendSurv", false);
  qryPlant.setParam("pSheetNo", sheetNo);
  qryPlant.setParam("pSurvID", survId);
  // FillNewSheetRows runs only when the script succeeded; otherwise the posted sheet stays without
  // filled rows.
  if (!ExecScriptQuery(qryPlant, "tsAppendSurv", true)) return;
  FillNewSheetRows(tblTestSheetData, testDate, remarks);
}

void TdmOps::EraseTestSheet() {
  if (TestSheetIsEmpty()) return;
  Hourglass hourglass;
  const int sheetNo = tblTestSheet.fieldByName("SheetNo").asInteger();
  // The rows and the sheet go together: a sheet or a row held elsewhere keeps them all.
  bool erased = false;
  {
    // Controls stay quiet only inside this block, so they are back on before the refreshes below.
    const db::ControlsOff quiet{&tblTestSheet};
    try {
      db::Transaction transaction(adcPlant);
      RequireSheetRowsFree(adcPlant, sheetNo);
      adcPlant.exec("DELETE FROM TESTSHEET_DATA WHERE SheetNo = ?", {sheetNo}, "Erasing Data Sheet");
      // The commit is reached only when the row delete ran and TryDelete reported the sheet
      // deleted.
      erased = TryDelete(tblTestSheet, 2, false);
      if (erased) transaction.commit();
    } catch (const db::DbError &) {
      // Any database error from the steps above counts as not erased and ends in the single
      // message below.
      erased = false;
    }
  }
  // Both tables are refreshed whether or not the erase worked, so the grids show what is really
  // left.
  tblTestSheet.refresh();
  if (tblTestSheetData.isActive()) tblTestSheetData.refresh();
  if (!erased) ErrorBox(kEraseFailedText);
}

bool TdmOps::LogTestSheet() {
  if (TestSheetIsEmpty()) return false;
  // Pending edits are posted, rows first and then the sheet, before logging reads them.
  PostPending(tblTestSheetData);
  PostPending(tblTestSheet);
  const SheetLogResult result = quenda::LogTestSheet(sheetLogging());
  tblTestSheetData.refresh();
  tblTestSheet.refresh();
  if (tblExams.isActive()) tblExams.refresh();
  if (tblHistory.isActive()) tblHistory.refresh();
  // Any result other than Logged gives false.
  return result == SheetLogResult::Logged;
}

void TdmOps::LogTestSheetRow() {
  if (tblTestSheetData.isEmpty()) return;
  quenda::LogTestSheetRow(sheetLogging(), tblTestSheetData);
  if (tblExams.isActive()) tblExams.refresh();
  if (tblHistory.isActive()) tblHistory.refresh();
}

bool TdmOps::ReviewTestSheet(const QString &comment) {
  if (TestSheetIsEmpty() || !HasRight(tsTSRev)) return false;
  const int sheetNo = tblTestSheet.fieldByName("SheetNo").asInteger();
  bool reviewed = false;
  // reviewed stays false unless the action runs and returns Reviewed.
  TryLocked([&] { reviewed = quenda::ReviewTestSheet(adcPlant, sheetNo, userName_, comment) == SheetReviewResult::Reviewed; },
            2, true);
  tblTestSheet.refresh();
  return reviewed;
}

bool TdmOps::ReopenTestSheet() {
  if (TestSheetIsEmpty() || !HasRight(tsTSRev)) return false;
  const int sheetNo = tblTestSheet.fieldByName("SheetNo").asInteger();
  const std::optional<QString> reason = AskChangeReason();
  // A cancelled reason prompt ends here with nothing changed.
  if (!reason) return false;
  bool reopened = false;
  TryLocked([&] { reopened = quenda::ReopenTestSheet(adcPlant, sheetNo, *reason) == SheetReviewResult::Reopened; }, 2,
            true);
  tblTestSheet.refresh();
  return reopened;
}

int TdmOps::SheetsAwaitingReview() {
  // Zero without a plant connection, so callers need no check of their own.
  return adcPlant.isConnected() ? quenda::SheetsAwaitingReview(adcPlant) : 0;
}

// Bundles the plant connection, sheet table, current user and the lock and edit retry helpers that
// the sheet logging rules call back into.
SheetLogging TdmOps::sheetLogging() {
  return SheetLogging{
      .plant = adcPlant,
      .sheets = tblTestSheet,
      .userName = userName_,
      .tryLocked = [](const std::function<void()> &action) { return TryLocked(action, 2, true); },
      .tryEdit = [](db::Dataset &d) { return TryEdit(d, 2, true); },
  };
}

} // namespace quenda
