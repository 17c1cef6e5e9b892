/*
 * Keeps the session's plot set in the plant database. clear and appendExamPlot write rows with
 * direct SQL or stored scripts and then refresh the open datasets. loadPlotPoints reads the plot
 * table's current row and its detail points, and constructPlots turns every row into page commands
 * stored in HPCommands. plotCount, pageCommands and allPages read those stored pages straight from
 * T_PLOTS in PlotNo order. SetupPlotTables must run before the plot table opens, because
 * loadPlotPoints reads the look-up fields it adds.
 */
#include "trending/plot_set.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/statement.h"
#include "db/table.h"
#include "db/transaction.h"
#include <algorithm>

namespace quenda::trending {

namespace {

// The key field has the same name in the plot table and in the look-up table, so key fills both
// sides of the definition.
void lookup(db::Table &plots, const QString &name, db::FieldType type, int length, const QString &key,
            db::Table &from, const QString &result) {
  plots.addLookupField(name, type, length, db::LookupDef{key, &from, key, result});
}

} // namespace

void SetupPlotTables(const PlotTables &t) {
  using db::FieldType;
  lookup(t.plots, "Record_Type", FieldType::Character, 1, "COMP_ID", t.componentLookup, "RECORD_TYPE");
  lookup(t.plots, "Component", FieldType::Character, 15, "COMP_ID", t.componentLookup, "Component_Number");
  lookup(t.plots, "Description", FieldType::Character, 50, "COMP_ID", t.componentLookup, "Description");
  lookup(t.plots, "Exam", FieldType::Character, 10, "EXAM_ID", t.examLookup, "EXAM_CODE");
  for (LimitKind kind : kLimitKinds) {
    const QString &flag = limitFieldName(kind, LimitField::Flag);
    lookup(t.plots, flag, FieldType::Logical, 1, "EXAM_ID", t.examLookup, flag);
  }
  lookup(t.plots, "Y_AxisTitle", FieldType::Character, 30, "EXAMDEF_ID", t.examDefinitionLookup, "Y_AxisTitle");
  lookup(t.plots, "Surveillance", FieldType::Character, 50, "SURV_ID", t.surveillanceLookup, "Name");
}

// QString::replace fills every "%d" in the text. The count is clamped first, so 0 becomes "1" and
// 5000 becomes "999".
QString FillLastNScript(QString sql, int lastN) {
  // Only the number goes into the text; everything else the script needs is bound.
  return sql.replace(QStringLiteral("%d"), QString::number(std::clamp(lastN, 1, PlotSet::kMaxLastN)));
}

PlotSet::PlotSet(const PlotTables &tables, PlotHooks hooks) : t_(tables), hooks_(std::move(hooks)) {}

// Re-reads both datasets after direct SQL writes so they show the new rows. A closed table, or one
// in the middle of an edit, is skipped.
void PlotSet::refreshTables() {
  for (db::Table *table : {&t_.plots, &t_.points})
    if (table->isActive() && !table->isEditing()) table->refresh();
}

// Points are deleted before their plots, in one transaction. The refresh runs only after that
// scope closes. The counter is reset last, so it keeps its value if a delete throws.
void PlotSet::clear() {
  const qint32 session = hooks_.sessionId();
  {
    db::Transaction transaction(t_.plant);
    t_.plant.exec("DELETE FROM T_PLOTPOINTS WHERE SessionID = ?", {session}, "Clearing plots");
    t_.plant.exec("DELETE FROM T_PLOTS WHERE SessionID = ?", {session}, "Clearing plots");
    transaction.commit();
  }
  refreshTables();
  plotCounter_ = 0;
}

bool PlotSet::appendExamPlot(const QString &examId, bool lastN, int lastNCount, const QString &survId) {
  // The number is taken before the script runs, so a failed append leaves a gap in PlotNo. The
  // page readers count by offset in PlotNo order, so a gap shifts no page.
  const int plotNo = ++plotCounter_;
  const qint32 session = hooks_.sessionId();
  const QString name = lastN ? QStringLiteral("trAppendExamLN") : QStringLiteral("trAppendExam");
  db::Query &q = t_.scriptQuery;
  hooks_.loadScript(q, name);
  if (lastN) q.setSql(FillLastNScript(q.sql(), lastNCount));
  // The script names each use of the session and plot number separately, so the same values are
  // bound under several names. The last-N script takes the exam a second time where the other
  // script takes the session a fourth time.
  q.setParam("pSessionID1", session);
  q.setParam("pPlotNo1", plotNo);
  q.setParam("pExamID", examId);
  q.setParam("pSessionID2", session);
  q.setParam("pPlotNo2", plotNo);
  q.setParam("pSessionID3", session);
  if (lastN) {
    q.setParam("pExamID2", examId);
  } else {
    q.setParam("pSessionID4", session);
  }
  q.setParam("pSurvID", survId);
  bool ran = false;
  {
    db::Transaction transaction(t_.plant);
    ran = hooks_.runScript(q, name);
    if (ran) transaction.commit();
  }
  refreshTables();
  return ran;
}

QStringList PlotSet::surveillanceExams(const QString &survId) {
  // listQuery is shared, so it is closed and its parameters are cleared before the new SQL goes
  // in. An exam that sits on two steps is listed twice.
  db::Query &q = t_.listQuery;
  q.close();
  q.clearParams();
  q.setSql("SELECT ss.EXAM_ID FROM SURVEILLANCE_STEPS ss, EXAMS ex "
           "WHERE ss.EXAM_ID = ex.EXAM_ID AND ex.Test_Type = :TestType AND ss.SURV_ID = :SurvID "
           "ORDER BY ss.SeqNo");
  q.setParam("TestType", int(TestType::Numeric));
  q.setParam("SurvID", survId);
  q.open();
  QStringList exams;
  for (q.first(); !q.eof(); q.next()) exams << q.fieldByName("EXAM_ID").asString();
  q.close();
  return exams;
}

void PlotSet::loadPlotPoints(PlotInfo &info, std::vector<PlotPoint> &points) {
  const db::Table &plots = t_.plots;
  info = PlotInfo{};
  // Any record type other than "P", an empty one included, is read as a valve.
  info.kind = plots.fieldByName("Record_Type").asString() == QLatin1String("P") ? RecordKind::Pump : RecordKind::Valve;
  info.component = plots.fieldByName("Component").asString();
  info.description = plots.fieldByName("Description").asString();
  info.exam = plots.fieldByName("Exam").asString();
  info.surveillance = plots.fieldByName("Surveillance").asString();
  info.yAxisTitle = plots.fieldByName("Y_AxisTitle").asString();
  for (LimitKind limit : kLimitKinds) info.limitFlags[limit] = plots.fieldByName(limitFieldName(limit, LimitField::Flag)).asBoolean();

  points.clear();
  db::Table &rows = t_.points;
  // The field references are looked up once and read on each row as the cursor moves. Every row
  // the point table holds is taken.
  const db::Field &date = rows.fieldByName("Test_Date");
  const db::Field &value = rows.fieldByName("Measured_Value");
  PerLimit<const db::Field *> limits{};
  for (LimitKind limit : kLimitKinds) limits[limit] = &rows.fieldByName(limitFieldName(limit, LimitField::Limit));
  for (rows.first(); !rows.eof(); rows.next()) {
    PlotPoint point{date.asDate(), value.asFloat(), {}};
    for (LimitKind limit : kLimitKinds) point.limits[limit] = limits[limit]->asFloat();
    points.push_back(point);
  }
}

int PlotSet::constructPlots(const PageContext &context) {
  db::Table &plots = t_.plots;
  if (!plots.isActive()) return 0;
  // The count is taken before the loop, so it includes rows skipped below for having too few
  // points.
  const int count = plots.recordCount();
  {
    // One write for the whole set: the pages are stored together or not at all.
    db::Transaction transaction(t_.plant);
    PlotInfo info;
    std::vector<PlotPoint> points;
    TrendPlot plot;
    for (plots.first(); !plots.eof(); plots.next()) {
      loadPlotPoints(info, points);
      const QStringList commands = BuildPlotCommands(plot, info, std::move(points), context);
      // points was moved out above, so it is reset to start the next load from an empty vector.
      points = {};
      if (commands.isEmpty()) continue;
      plots.edit();
      // If the page text cannot be set, the edit is cancelled and the error is passed on, so the
      // transaction is never committed.
      try {
        plots.fieldByName("HPCommands").setValue(PlotPageText(commands));
      } catch (...) {
        plots.cancel();
        throw;
      }
      plots.post();
    }
    transaction.commit();
  }
  // The walk leaves the cursor at the end, so it is put back on the first plot.
  plots.first();
  return count;
}

int PlotSet::plotCount() {
  db::Statement s = t_.plant.prepare("SELECT COUNT(*) FROM T_PLOTS WHERE SessionID = ?");
  s.bindAll({hooks_.sessionId()});
  return s.step() ? s.value(0).toInt() : 0;
}

QByteArray PlotSet::pageCommands(int page) {
  if (page < 1) return {};
  // Pages are 1-based: page 3 reads with OFFSET 2. Past the last plot no row comes back, and the
  // result is empty.
  db::Statement s =
      t_.plant.prepare("SELECT HPCommands FROM T_PLOTS WHERE SessionID = ? ORDER BY PlotNo LIMIT 1 OFFSET ?");
  s.bindAll({hooks_.sessionId(), page - 1});
  return s.step() ? s.value(0).toString().toUtf8() : QByteArray();
}

QList<QByteArray> PlotSet::allPages() {
  db::Statement s = t_.plant.prepare("SELECT HPCommands FROM T_PLOTS WHERE SessionID = ? ORDER BY PlotNo");
  s.bindAll({hooks_.sessionId()});
  QList<QByteArray> pages;
  while (s.step()) pages << s.value(0).toString().toUtf8();
  return pages;
}

} // namespace quenda::trending
