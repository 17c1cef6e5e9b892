// report: a standard report run without a window, with the report dialog's filters given on
// the command line, so reports can be produced by cron.
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "db/table.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_runner.h"
#include "reports/rules/report_definitions.h"
#include "reports/rules/report_preparation.h"
#include "reports/rules/report_sql.h"
#include "reports/rules/template_store.h"
#include "shell/data_module.h"
#include "shell/rights.h"
#include <QDate>
#include <QFileInfo>

namespace quenda::cli {

namespace {

using namespace quenda::reports;

// The report's own read-only connections, its options row and its prepared queries.
struct ReportRun {
  // ops is always opened; plant and session only when the data module has them connected, and
  // plant is opened together with the ops path.
  ReportConnection ops, plant, session;
  std::unique_ptr<db::Table> options;
  std::unique_ptr<ReportPreparation> prep;

  // pastDeadline is handed to the preparation as its deadline check, with the preparation's qint64
  // argument ignored.
  ReportRun(TdmOps &dm, std::function<bool()> pastDeadline) {
    ops.open(dm.adcOps.path());
    if (dm.adcPlant.isConnected()) plant.open(dm.adcPlant.path(), dm.adcOps.path());
    if (dm.adcSession.isConnected()) session.open(dm.adcSession.path());
    // The options table is passed to ReportPreparation as a raw pointer; options is declared
    // before prep, so prep is destroyed first.
    options = std::make_unique<db::Table>(ops.connection(), "OPTIONS.ADT");
    options->open();
    prep = std::make_unique<ReportPreparation>(ReportEnvironment{
        [this](ReportDb db) -> db::Connection & {
          ReportConnection &c = db == ReportDb::Plant ? plant : db == ReportDb::Session ? session : ops;
          if (!c.isOpen()) throw ReportError(db == ReportDb::Plant ? "No plant/unit is open." : "The database is not open.");
          return c.connection();
        },
        options.get(), nullptr, [pastDeadline](qint64) { return pastDeadline(); }});
    // Defaults the report layout can read: page numbering from 1, today's date, and the plant and
    // unit names, joined as "Plant -- Unit".
    QVariantMap &g = prep->globals;
    g["InitialPageNo"] = 1;
    g["ReportDate"] = QDate::currentDate();
    g["PlantUnit"] = dm.UnitName();
    g["PlantName"] = dm.PlantName();
    g["PlantUnitName"] = dm.PlantName() + " -- " + dm.UnitName();
  }
};

// Finds the report by its menu name, title or record number, without case.
bool findReport(db::Table &reports, const QString &name) {
  // The filter is cleared so every row is searched; on a match the cursor stays on that row, which
  // the caller then reads. With duplicates the first row in table order wins, and each column is
  // compared trimmed and without case.
  reports.setFiltered(false);
  for (reports.first(); !reports.eof(); reports.next())
    for (const char *column : {"MenuName", "Title", "RecNo"})
      if (reports.fieldByName(column).asString().trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
  return false;
}

// Maps the dialog's panel names to the preparation's filter members; a name not listed gives
// nullptr.
TkfFilter *filterOfPanel(ReportPreparation &p, const QString &panel) {
  const QMap<QString, TkfFilter *> filters = {
      {"pnlMD", &p.MD},   {"pnlCRF1", &p.CRF1}, {"pnlPSF", &p.PSF}, {"pnlMF1", &p.MF1},
      {"pnlMF2", &p.MF2}, {"pnlDF1", &p.DF1},   {"pnlNF1", &p.NF1}, {"pnlNF2", &p.NF2},
      {"pnlNF3", &p.NF3}, {"pnlCF1", &p.CF1},   {"pnlCF2", &p.CF2}, {"pnlCF3", &p.CF3}};
  return filters.value(panel);
}

// Only ISO dates after trimming; "2024-1-5" is not accepted, and the failure names the text as
// given.
QDate dateValue(const QString &text) {
  const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
  if (!date.isValid()) throw CliFailure(kBadInput, QString("'%1' is not a date (YYYY-MM-DD)").arg(text));
  return date;
}

double numberValue(const QString &text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok) throw CliFailure(kBadInput, QString("'%1' is not a number").arg(text));
  return value;
}

// Sets a filter's values as its panel would: a text, a range, dates, numbers or a status term.
void setValues(TkfFilter &filter, const QStringList &values) {
  // Missing values read as empty strings. The filter kinds are tried in this order; a filter of
  // none of them is left unchanged.
  const QString first = values.value(0), second = values.value(1);
  if (auto *date = dynamic_cast<TkfDateFilter *>(&filter)) {
    date->SetDateOp(fdoFixedRange);
    date->SetStartDate(dateValue(first));
    // A single date makes a one-day range: start and end are both that date.
    date->SetEndDate(second.isEmpty() ? dateValue(first) : dateValue(second));
  } else if (auto *range = dynamic_cast<TkfCharRangeFilter *>(&filter)) {
    range->SetValue1(first);
    range->SetValue2(second);
  } else if (auto *number = dynamic_cast<TkfNumericFilter *>(&filter)) {
    // An empty value leaves that bound as it was.
    if (!first.isEmpty()) number->SetValue1(numberValue(first));
    if (!second.isEmpty()) number->SetValue2(numberValue(second));
  } else if (auto *status = dynamic_cast<TkfPlanStatusFilter *>(&filter)) {
    // The term name must match one of PlanStatusTermNames exactly, with case; an empty value
    // leaves the term unchanged.
    const int term = TkfPlanStatusFilter::PlanStatusTermNames().indexOf(first);
    if (!first.isEmpty() && term < 0)
      throw CliFailure(kBadInput, QString("'%1' is not one of: %2")
                                      .arg(first, TkfPlanStatusFilter::PlanStatusTermNames().join(", ")));
    if (term >= 0) status->SetPlanStatusTerm(TkfPlanStatusTerm(term));
  } else if (auto *text = dynamic_cast<TkfCharFilter *>(&filter)) {
    text->SetSearchString(first);
  }
}

// A caption or operator name as typed on a command line: without the colon or the dots the
// dialog shows after it, without case.
bool sameName(const QString &shown, const QString &typed) {
  // Trailing colons and dots are stripped repeatedly, so "System:" matches "system" and "begins
  // with..." matches "Begins with".
  const auto bare = [](QString text) {
    text = text.trimmed();
    while (text.endsWith(':') || text.endsWith('.')) text.chop(1);
    return text.trimmed();
  };
  return bare(shown).compare(bare(typed), Qt::CaseInsensitive) == 0;
}

// One condition "CAPTION|OPERATOR|VALUE[|VALUE2]": the panel by its caption, the operator by
// the name the dialog lists.
void applyCondition(ReportPreparation &p, const QString &condition) {
  // Split on every '|', so no value can contain one; "System|begins with|RHR" gives caption,
  // operator and the single value "RHR".
  const QStringList parts = condition.split('|');
  if (parts.size() < 2) throw CliFailure(kUsage, QString("a filter reads CAPTION|OPERATOR|VALUE: '%1'").arg(condition));
  QStringList captions;
  // Only visible panels are searched, in PanelOrder, and the first caption that matches takes the
  // condition; the captions seen serve only the error message.
  for (const QString &panel : ReportPreparation::PanelOrder()) {
    const FilterPanel &info = p.panels.value(panel);
    if (!info.visible) continue;
    captions << info.caption;
    if (!sameName(info.caption, parts[0])) continue;
    TkfFilter &filter = *filterOfPanel(p, panel);
    const QStringList operators = filter.SearchOpNames();
    const auto op = std::find_if(operators.begin(), operators.end(), [&](const QString &name) {
      return sameName(name, parts[1]);
    });
    if (op == operators.end())
      throw CliFailure(kBadInput, QString("filter %1 has no operator '%2'; it offers: %3")
                                      .arg(info.caption, parts[1].trimmed(), operators.join(", ")));
    // The operator is set by its index in SearchOpNames before the values are set.
    filter.SetSearchOpIndex(int(op - operators.begin()));
    setValues(filter, parts.mid(2));
    return;
  }
  throw CliFailure(kBadInput, QString("this report has no filter '%1'; it offers: %2")
                                  .arg(parts[0].trimmed(), captions.join(", ")));
}

int runReportCommand(CliContext &context, const CommandLine &line, const QStringList &args) {
  const std::optional<QString> output = line.value("o");
  if (!output) throw CliFailure(kUsage, "report needs -o FILE.pdf|.xlsx|.csv|.html");
  // The path is made absolute, and its extension alone chooses the format; PNG is refused.
  const QString path = QFileInfo(*output).absoluteFilePath();
  const std::optional<ExportFormat> format = formatOfFile(path);
  if (!format || *format == ExportFormat::Png)
    throw CliFailure(kUsage, "the file's extension chooses the format: .pdf, .xlsx, .csv or .html");

  CliSession session(context, line);
  session.open(line.value("plant").has_value());
  TdmOps &dm = session.dm();
  db::Table &reports = dm.tblReportTemplates;
  // findReport leaves the cursor on the report, and the right check and every later fieldByName
  // read take that row.
  if (!findReport(reports, args.first())) throw CliFailure(kBadInput, QString("no report named '%1'").arg(args.first()));
  session.requireRight(ReportRunRight(reports.fieldByName("ReportGroup").asString()));

  // The layout is read before ReportRun opens its connections, so an unreadable template fails
  // before any query is set up.
  const LoadedTemplate layout = ReadTemplate(reports.fieldByName("Template").value());
  if (!layout.readable) throw CliFailure(kBadInput, "the report's layout cannot be read: " + layout.error);
  ReportRun run(dm, [&session] { return session.pastDeadline(); });
  ReportPreparation &p = *run.prep;
  p.globals["RecNo"] = reports.fieldByName("RecNo").asString();
  p.globals["Title"] = reports.fieldByName("Title").asString();
  p.globals["ReportDescription"] = reports.fieldByName("Description").asString();
  p.globals["ReportRevision"] = reports.fieldByName("Revision").asString();
  const ReportDefinition definition = ReportDefinition::fromDataset(reports);
  p.SetupQueries(definition);
  p.SetupFilterPanels(definition);
  // Conditions apply after the queries and panels are set up and before PrepareData, in the order
  // given; empty pieces between ';' are skipped, and a later condition on the same caption sets
  // that filter again.
  if (const std::optional<QString> filters = line.value("filter"))
    for (const QString &condition : filters->split(';', Qt::SkipEmptyParts)) applyCondition(p, condition);

  p.PrepareData();
  // An empty first query is returned as kBadInput, the help's exit code 1, rather than thrown, and
  // no file is written.
  if (p.query(0).isEmpty()) {
    context.err << "There are no records to print." << Qt::endl;
    return kBadInput;
  }
  // runReport may write more than one file; all of them are listed.
  const RunResult result = runReport(layout.report, p.Data(), *format, path);
  context.out << "Wrote " << result.files.join(", ") << Qt::endl;
  return kDone;
}

} // namespace

QList<Command> ReportCommands() {
  return {
      {"report", "report NAME [--plant CODE] [--filter 'CAPTION|OPERATOR|VALUE[|VALUE2]; ...'] -o FILE",
       "Runs a standard report, named as its menu names it (\"Exam Status\") or by its title, into a file\n"
       "whose extension chooses the format: .pdf, .xlsx, .csv or .html. The filters are those of the\n"
       "report dialog, each as its caption, an operator the dialog lists and its values (dates\n"
       "YYYY-MM-DD), separated by ';', e.g. --filter 'System|begins with|RHR'. An unknown caption or\n"
       "operator lists the ones the report offers. Exit code 1 when there are no records to print.",
       {"o", "filter"}, 1, 1, runReportCommand},
  };
}

} // namespace quenda::cli
