// Rules the windows share: options record, record stamps, sticky editing, session tables,
// stored scripts and small table helpers.
#include "base/date_format.h"
#include "base/ini_out.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include "db/catalog.h"
#include "db/controls_off.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "shell/data_module.h"
#include "shell/messages.h"
#include "shell/try_edit.h"
#include "storage/script_table.h"
#include <QDateTime>
#include <QDir>

namespace quenda {

// Acts only when the options table has no records: it appends one, fills it with defaults and
// posts it. An existing record is never overwritten, so calling this twice changes nothing. The
// idle defaults of 5 and 15 minutes are the same values IdleMonitor falls back on when it has no
// hooks.
void TdmOps::InitDefaultOptions() {
  if (!tblOptions.isEmpty()) return;
  tblOptions.append();
  // Writes into the current record, which is the freshly appended one until the post below.
  auto set = [this](const char *name, const QVariant &value) { tblOptions.fieldByName(name).setValue(value); };
  set("DBIDLEMINS", 5);
  set("APIDLEMINS", 15);
  set("CONAME", QString("Generic Power & Light"));
  set("IDLEPOST", true);
  set("IDLECLOSE", true);
  set("VERIFYDEL", true);
  set("P_PlotLastN", 30);
  // All seven plot flags start switched on.
  for (const char *flag : {"P_Grid", "P_Connect", "P_LinearRegression", "P_PlotUR", "P_PlotUA",
                           "P_PlotLA", "P_PlotLR"})
    set(flag, true);
  tblOptions.post();
}

// Copies the current options record into options_. When the table is empty, options_ keeps
// whatever values it already held.
void TdmOps::LoadOptions() {
  auto text = [this](const char *name) { return tblOptions.fieldByName(name).asString(); };
  auto flag = [this](const char *name) { return tblOptions.fieldByName(name).asBoolean(); };
  auto number = [this](const char *name) { return tblOptions.fieldByName(name).asInteger(); };
  if (!tblOptions.isEmpty()) {
    options_.companyName = text("CONAME");
    options_.idlePost = flag("IDLEPOST");
    options_.idleClose = flag("IDLECLOSE");
    options_.verifyDelete = flag("VERIFYDEL");
    options_.recordIdleMinutes = number("DBIDLEMINS");
    options_.appIdleMinutes = number("APIDLEMINS");
    options_.plotLastN = number("P_PlotLastN");
    options_.plotGrid = flag("P_Grid");
    options_.plotConnect = flag("P_Connect");
    options_.plotLinearRegression = flag("P_LinearRegression");
    options_.plotUR = flag("P_PlotUR");
    options_.plotUA = flag("P_PlotUA");
    options_.plotLA = flag("P_PlotLA");
    options_.plotLR = flag("P_PlotLR");
  }
  // The date format is applied whether or not a record was read.
  ApplyDateFormat("mm/dd/yyyy");
}

// Stamps the current record without posting it; the caller posts. A dataset that lacks either
// field simply skips that stamp.
void TdmOps::SetModifiedBy(db::Dataset &dataset) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (db::Field *modified = dataset.findField("Modified")) {
    // A date-typed field gets only the UTC date, and any other type gets the full UTC date and
    // time.
    if (modified->type() == db::FieldType::Date) modified->setValue(now.date());
    else modified->setValue(now);
  }
  if (db::Field *by = dataset.findField("ModifiedBy"))
    by->setValue(userName_.isEmpty() ? QString("(unknown)") : userName_);
}

void TdmOps::SetStickyTag(db::Dataset &dataset, bool sticky) {
  // The tag becomes 1 only when the dataset is being edited and sticky is asked for; every other
  // case clears it to 0.
  dataset.tag = (dataset.state() == db::DatasetState::Edit && sticky) ? 1 : 0;
}

void TdmOps::CheckStickyEdit(db::Dataset &dataset) {
  // The record is reopened only when it was tagged sticky, MultiRecordEdit is on, the dataset is
  // browsing and it has at least one record.
  if (dataset.tag > 0 && MultiRecordEdit && dataset.state() == db::DatasetState::Browse &&
      !dataset.isEmpty())
    TryEdit(dataset, 2, true);
}

void TdmOps::PostAndClearTag(db::Dataset &dataset) {
  if (!dataset.isEditing()) return;
  // The tag is cleared before the post, so CheckStickyEdit will not reopen the record afterwards.
  // If the post throws, the record stays in edit state and the exception reaches the caller.
  dataset.tag = 0;
  dataset.post();
}

void TdmOps::PostPending(db::Dataset &dataset) {
  // Outside edit state there is nothing to post.
  if (!dataset.isEditing()) return;
  dataset.tag = 0;
  try {
    dataset.post();
  } catch (...) {
    // An unattended post that fails gives the record back as it was rather than leaving
    // it locked in edit state; nobody is there to read a message.
    dataset.cancel();
  }
}

void TdmOps::SettlePending(db::Dataset &dataset) {
  // While a "cancel changes" question is open, the pending edit is dropped instead of posted.
  if (!CancelChangesQuestionOpen()) {
    PostPending(dataset);
    return;
  }
  dataset.tag = 0;
  dataset.cancel();
}

void TdmOps::ClearSessionRows(db::Table &table) {
  // qryPlant is shared with ValueExists and the plot scripts, so it is closed and emptied of
  // parameters before it takes this statement.
  qryPlant.close();
  qryPlant.clearParams();
  // The table name is quoted as an identifier, and the session id is bound as a parameter.
  qryPlant.setSql(QString("delete from %1 where SessionID = :SessionID")
                      .arg(db::quoteIdentifier(table.tableName())));
  qryPlant.setParam("SessionID", sessionId_);
  try {
    qryPlant.execSql();
  } catch (const std::exception &) {
    // Failure is reported only by leaving the rows: they belong to this workstation alone
    // and are cleared again the next time.
  }
  // The refresh runs even after a failed delete, so an open table always shows what the database
  // now holds.
  if (table.isActive()) table.refresh();
}

bool TdmOps::LoadSQLScript(db::Query &query, const QString &name, bool silent) {
  // The query is closed and unprepared first so that it can take new SQL.
  query.close();
  query.unprepare();
  std::optional<storage::StoredScript> script;
  try {
    if (!adcHome.isConnected()) adcHome.connectDatabase();
    script = storage::loadScript(adcHome, name);
  } catch (const db::DbError &) {
    script.reset();
  }
  if (!script) {
    // With silent false, a missing script throws with its name in the message; with silent true it
    // returns false and the query keeps no SQL from this call.
    if (!silent) throw std::runtime_error(QString::fromUtf8(msg::kScriptNotFound).arg(name).toStdString());
    return false;
  }
  query.setSql(script->sql);
  query.clearParams();
  // Parameters are cleared before the script's own are declared, so none of the query's old
  // parameters remain. The query is left closed for the caller to run.
  query.declareParams(script->params);
  return true;
}

bool TdmOps::ExecSQLText(db::Query &query, const QString &sql) {
  // Any std::exception yields false with no message.
  try {
    query.close();
    query.setSql(sql);
    query.execSql();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

bool TdmOps::ExecScriptQuery(db::Query &query, const QString &name, bool report) {
  bool ok = true;
  try {
    query.prepare();
    query.execSql();
  } catch (const db::DbError &e) {
    ok = false;
    // Only when report is set, and never for the error code marked as ignorable in update scripts,
    // is the error shown.
    if (report && e.code() != db::ErrorCode::IgnorableInUpdateScript) SQLErrorBox(name, e.message());
  }
  // Unprepared on both success and DbError, so the query keeps no prepared statement afterwards.
  query.unprepare();
  return ok;
}

// Swaps the field value of the current row with the one before it (direction -1) or after it
// (direction 1). Example: row A holds 3 and the next row B holds 4; with direction 1, B is given 3
// and posted, then A is given 4 and posted, and A stays current.
void TdmOps::SwapSequence(db::Table &table, const QString &fieldName, int direction) {
  if (table.state() != db::DatasetState::Browse) return;
  db::Field &field = table.fieldByName(fieldName);
  if (field.isNull()) return;
  if (direction != -1 && direction != 1) throw db::Abort();
  // quiet lives until the function returns, on every path, including each Abort.
  const db::ControlsOff quiet{&table};

  const db::Bookmark here = table.bookmark();
  // The numbers are swapped whole: the field's own range is the only limit.
  const QVariant v = field.value();
  direction < 0 ? table.prior() : table.next();
  // At the first or last row there is no neighbour: the position is restored and the swap is
  // refused with a beep.
  if (direction < 0 ? table.bof() : table.eof()) {
    table.gotoBookmark(here);
    prompter().beep();
    throw db::Abort();
  }
  const QVariant w = field.value();
  if (!TryEdit(table, 2, true)) throw db::Abort();
  field.setValue(v);
  table.post();
  table.gotoBookmark(here);
  if (!TryEdit(table, 2, true)) throw db::Abort();
  field.setValue(w);
  table.post();
}

bool TdmOps::ValueExists(const QString &value, const QString &tableName, const QString &fieldName) {
  const QString trimmed = value.trimmed();
  // An empty or blank value counts as absent, and no query is run for it.
  if (trimmed.isEmpty()) return false;
  try {
    // Table and field name are the caller's identifiers, quoted as such; the value is bound.
    qryPlant.close();
    qryPlant.clearParams();
    qryPlant.setSql(QString("select %1 from %2 where %1 = :Value")
                        .arg(db::quoteIdentifier(fieldName),
                             db::quoteIdentifier(db::tableBaseName(tableName))));
    qryPlant.setParam("Value", trimmed);
    qryPlant.open();
    // Found means the result holds at least one row. Any error reads as not found.
    const bool found = !qryPlant.isEmpty();
    qryPlant.close();
    return found;
  } catch (const std::exception &) {
    return false;
  }
}

QString TdmOps::BuildPlantPath(const QString &code, const QString &unit) const {
  // Takes up to three characters of the code and one of the unit. Example: data path "D:/data/",
  // code "ABCD" and unit "12" give "D:/data/~ABC1/".
  return dataPath_ + "~" + code.left(3) + unit.left(1) + "/";
}

QStringList TdmOps::ListPlantFolders(const QString &folder) const {
  const QDir dir(folder);
  if (!dir.exists()) return {};
  // Returns bare folder names starting with "~", the form BuildPlantPath makes, sorted by name. A
  // missing folder gives an empty list.
  return dir.entryList({"~*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

void TdmOps::SetPlantTablesActive(bool active) {
  // Look-up tables open before the tables whose look-up fields read them: a row read first
  // would keep empty look-ups until it is read again.
  db::Dataset *datasets[] = {&tblComponents,   &tblEDLookup,     &tblExams,        &tblHistory,
                             &tblSurveillance, &qryExamIDLookup, &tblSurvSteps,    &tblTSLookup,
                             &tblTestSheet,    &tblTSEDLookup,   &tblTSCompLookup, &tblTestSheetData,
                             &tblRecordList,   &tblPlotEXLookup, &tblPlotEDLookup, &tblPlotCOLookup,
                             &tblPlotSULookup, &tblPlots,        &tblPlotPoints};
  // Each dataset is switched on its own, so one that fails does not stop the rest.
  for (db::Dataset *d : datasets) {
    // The exam lookup query gets its statement with the surveillance rules; until then it
    // has nothing to open.
    if (d == &qryExamIDLookup && qryExamIDLookup.sql().isEmpty()) continue;
    try {
      d->setActive(active);
    } catch (const std::exception &) {
      // A table that cannot be opened stays closed; the windows show it empty.
    }
  }
}

void TdmOps::LoadComponentsView() {
  // The view is kept per plant and unit, in a section named by code and unit together.
  const int view = workstationIni_->ReadInteger(plantCode_ + plantUnit_, "ComponentsView", 0);
  // A stored value outside the range cvPump to cvRemoved falls back to cvPump.
  SetComponentsView((view >= cvPump && view <= cvRemoved) ? TComponentView(view) : cvPump);
}

void TdmOps::SaveComponentsView() {
  // cvAll is stored as cvPump, so a saved cvAll comes back as cvPump.
  const int view = ComponentsView == cvAll ? int(cvPump) : int(ComponentsView);
  workstationIni_->WriteInteger(plantCode_ + plantUnit_, "ComponentsView", view);
}

} // namespace quenda
