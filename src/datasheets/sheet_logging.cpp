#include "datasheets/sheet_logging.h"
#include "base/prompts.h"
#include "datasheets/trend_line.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/query.h"
#include "db/table.h"
#include "db/transaction.h"

namespace quenda {

namespace {

constexpr char kLimits[][9] = {"UR_Limit", "UA_Limit", "LA_Limit", "LR_Limit"};

std::optional<Decimal> decimalOf(const db::Dataset &d, const char *name) {
  const db::Field &f = d.fieldByName(name);
  return f.isNull() ? std::nullopt : std::optional(f.asDecimal());
}

void setDecimal(db::Dataset &d, const char *name, const std::optional<Decimal> &value) {
  if (value) d.fieldByName(name).setAsDecimal(*value);
  else d.fieldByName(name).clear();
}

void copy(db::Dataset &to, const char *toName, const db::Dataset &from, const char *fromName) {
  to.fieldByName(toName).setValue(from.fieldByName(fromName).value());
}

bool queryHasRow(db::Connection &plant, const QString &sql, int sheetNo) {
  db::Statement s = plant.prepare(sql, "Logging Data Sheet");
  s.bindAll({sheetNo});
  return s.step();
}

// Controls of the history stay quiet while rows are walked, and get one update at the end.
// (The components and exams keep talking: their details follow them through their signals.)
class QuietTables {
public:
  explicit QuietTables(std::initializer_list<db::Dataset *> tables) : tables_(tables) {
    for (db::Dataset *t : tables_) t->disableControls();
  }
  ~QuietTables() {
    for (db::Dataset *t : tables_) t->enableControls();
  }

private:
  QList<db::Dataset *> tables_;
};

// Logs the rows of one sheet; the sheet's record is held in edit state by the caller.
class RowLogger {
public:
  RowLogger(const SheetLogging &l, const db::Table &sheet)
      : l_(l), procedure_(sheet.fieldByName("Procedure").asString()),
        revision_(sheet.fieldByName("Revision_Number").asString()) {}

  // Logs the row d (positioned, with a value); false when its component or exam is not found.
  bool log(db::Dataset &d) {
    if (!l_.tryEdit(d)) throw LockConflict();
    if (!l_.components.locate("COMP_ID", d.fieldByName("COMP_ID").asString()) ||
        !l_.exams.locate("EXAM_ID", d.fieldByName("EXAM_ID").asString())) {
      d.cancel();
      return false;
    }
    writeHistory(d);
    if (!l_.recalcExamStatus(false)) throw LockConflict();
    writeEvaluation(d);
    d.post();
    return true;
  }

  struct LockConflict {};

private:
  void writeHistory(const db::Dataset &d) {
    l_.insertHistory();
    db::Table &h = l_.history;
    copy(h, "Test_Date", d, "Test_Date");
    copy(h, "Test_Type", d, "Test_Type");
    copy(h, "Measured_Value", d, "Test_Value");
    h.fieldByName("Procedure").setValue(procedure_);
    h.fieldByName("Procedure_Revision").setValue(revision_);
    h.fieldByName("Reference_Test").setValue(d.fieldByName("IsReferenceTest").asBoolean());
    copy(h, "Notes", d, "Remarks");
    h.post();
  }

  // The previous test, the trend days and what the recalculation gave, read along the history
  // around the new row H (where the recalculation left the history).
  void writeEvaluation(db::Dataset &d) {
    db::Table &h = l_.history;
    const db::Bookmark newRow = h.bookmark();
    const TrendPoint newPoint{h.fieldByName("Test_Date").asDate(), decimalOf(h, "Measured_Value")};

    // The row after H ends the walk when H is not the latest test.
    h.next();
    const bool hasLater = !h.eof();
    const QDate endDate = h.fieldByName("Test_Date").asDate();
    const Decimal endValue = decimalOf(h, "Measured_Value").value_or(Decimal());
    TrendLimits limits = examFlags();
    limits.UR_Limit = decimalOf(h, "UR_Limit");
    limits.UA_Limit = decimalOf(h, "UA_Limit");
    limits.LA_Limit = decimalOf(h, "LA_Limit");
    limits.LR_Limit = decimalOf(h, "LR_Limit");
    if (hasLater) h.gotoBookmark(newRow);

    // Up to two tests before H.
    std::optional<TrendPoint> before[2];
    for (auto &point : before) {
      if (h.moveBy(-1) != -1) break;
      point = TrendPoint{h.fieldByName("Test_Date").asDate(), decimalOf(h, "Measured_Value")};
    }
    if (before[0]) {
      d.fieldByName("LastTest_Date").setValue(before[0]->testDate);
      setDecimal(d, "LastTest_Value", before[0]->value);
    } else {
      d.fieldByName("LastTest_Date").clear();
      d.fieldByName("LastTest_Value").clear();
    }
    if (l_.exams.fieldByName("Test_Type").asInteger() == 1 && before[1]) {
      const TrendLine line = CalcTrendLine({*before[1], *before[0], newPoint});
      const TrendDays days = CalcTrendDays(line, endDate, endValue, limits);
      if (days.alertDays) d.fieldByName("AlertDays").setValue(*days.alertDays);
      if (days.reqActionDays) d.fieldByName("ReqActionDays").setValue(*days.reqActionDays);
    }
    h.gotoBookmark(newRow);

    const db::Table &e = l_.exams;
    copy(d, "Reference_Date", e, "Reference_Date");
    copy(d, "Reference_Value", e, "Reference_Value");
    copy(d, "Current_Status", e, "Status");
    for (const char *limit : kLimits) copy(d, limit, h, limit);
    copy(d, "New_Status", h, "Status");
    const std::optional<int> change =
        PercentageChange(decimalOf(h, "Measured_Value").value_or(Decimal()), decimalOf(d, "LastTest_Value"));
    if (change) d.fieldByName("Percentage_Change").setValue(*change);
    else d.fieldByName("Percentage_Change").clear();
  }

  TrendLimits examFlags() const {
    const db::Table &e = l_.exams;
    TrendLimits t;
    t.UR_Flag = e.fieldByName("UR_Flag").asBoolean();
    t.UA_Flag = e.fieldByName("UA_Flag").asBoolean();
    t.LA_Flag = e.fieldByName("LA_Flag").asBoolean();
    t.LR_Flag = e.fieldByName("LR_Flag").asBoolean();
    return t;
  }

  const SheetLogging &l_;
  QString procedure_;
  QString revision_;
};

void cancelEdit(db::Dataset &d) {
  try {
    if (d.isEditing()) d.cancel();
  } catch (...) {
    // Putting things back after a failure: the first failure is the one to report.
  }
}

} // namespace

SheetLogResult LogTestSheet(const SheetLogging &l) {
  const int sheetNo = l.sheets.fieldByName("SheetNo").asInteger();
  if (!queryHasRow(l.plant, "SELECT 1 FROM TESTSHEET_DATA WHERE SheetNo = ? AND Test_Value IS NOT NULL LIMIT 1",
                   sheetNo)) {
    ErrorBox(kSheetEmptyMessage);
    return SheetLogResult::Empty;
  }

  // The sheet's record is held from here to the end: a second workstation logging the same
  // sheet meets the lock at once instead of logging it twice.
  if (!l.tryEdit(l.sheets)) return SheetLogResult::Locked;

  // The sheet's rows, walked without the window's look-ups and events.
  db::Table rows(l.plant, "TESTSHEET_DATA");
  rows.setIndexName("BYSEQNO");
  rows.beforePost = [&l](db::Dataset &d) { l.stamp(d); };

  SheetLogResult result = SheetLogResult::Logged;
  {
    QuietTables quiet{&l.history};
    l.reachAllComponents(true);
    try {
      db::Transaction transaction(l.plant);
      // Inside the write transaction the stored flag is the last word: whoever logged the
      // sheet before us has committed by now.
      if (queryHasRow(l.plant, "SELECT 1 FROM TestSheet WHERE SheetNo = ? AND Logged = 1", sheetNo)) {
        result = SheetLogResult::AlreadyLogged;
      } else {
        RowLogger logger(l, l.sheets);
        rows.setRange({sheetNo});
        rows.open();
        for (rows.first(); !rows.eof(); rows.next())
          if (!rows.fieldByName("Test_Value").isNull()) logger.log(rows);
        rows.close();
        l.sheets.fieldByName("Logged").setValue(true);
        l.sheets.post();
        l.plant.exec("DELETE FROM TESTSHEET_DATA WHERE SheetNo = ? AND Test_Value IS NULL", {sheetNo},
                     "Logging Data Sheet");
        transaction.commit();
      }
    } catch (const RowLogger::LockConflict &) {
      result = SheetLogResult::Locked;
    } catch (...) {
      for (db::Dataset *d : {static_cast<db::Dataset *>(&rows), static_cast<db::Dataset *>(&l.history),
                             static_cast<db::Dataset *>(&l.exams), static_cast<db::Dataset *>(&l.sheets)})
        cancelEdit(*d);
      l.reachAllComponents(false);
      throw;
    }
    for (db::Dataset *d : {static_cast<db::Dataset *>(&rows), static_cast<db::Dataset *>(&l.history),
                           static_cast<db::Dataset *>(&l.exams), static_cast<db::Dataset *>(&l.sheets)})
      cancelEdit(*d);
    l.reachAllComponents(false);
  }
  if (result == SheetLogResult::AlreadyLogged) ErrorBox(QString(kSheetAlreadyLoggedMessage).arg(sheetNo));
  return result;
}

bool LogTestSheetRow(const SheetLogging &l, db::Dataset &row) {
  QuietTables quiet{&l.history};
  l.reachAllComponents(true);
  bool logged = false;
  try {
    db::Transaction transaction(l.plant);
    logged = RowLogger(l, l.sheets).log(row);
    transaction.commit();
  } catch (const RowLogger::LockConflict &) {
    logged = false;
  } catch (...) {
    for (db::Dataset *d : {&row, static_cast<db::Dataset *>(&l.history), static_cast<db::Dataset *>(&l.exams)})
      cancelEdit(*d);
    l.reachAllComponents(false);
    throw;
  }
  l.reachAllComponents(false);
  return logged;
}

} // namespace quenda
