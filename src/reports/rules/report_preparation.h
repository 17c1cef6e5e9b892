#pragma once
#include "db/query.h"
#include "db/sql_params.h"
#include "reports/engine/report_data.h"
#include "reports/filters/char_filter.h"
#include "reports/filters/date_filter.h"
#include "reports/filters/range_filters.h"
#include "reports/rules/report_definition.h"
#include "reports/rules/report_definitions.h"
#include <QMap>
#include <array>
#include <functional>
#include <memory>

namespace quenda::reports {

// How a filter panel of the report dialog shows for the loaded definition.
struct FilterPanel {
  bool visible = false;
  QString caption;
  bool fieldListVisible = false;
  bool pickListEnabled = false;  // character range: the value boxes offer PickList
  QStringList pickList;
};

enum class FieldKind { Character, Numeric, Memo, Date, Logical };

// What preparing a report reads from the program around it.
struct ReportEnvironment {
  // The connection of a database code; report SQL runs only on these (see ReportConnection).
  std::function<db::Connection &(ReportDb)> connection;
  // The OPTIONS record: defaults by option name and the Options pipeline. May be null.
  db::Dataset *options = nullptr;
  // Shows (true) and hides (false) the working window around opening the queries.
  std::function<void(bool on)> working;
  // Asked now and then while a query runs, with the milliseconds it has run: true stops it
  // (ReportError "The report was cancelled."). May be null.
  std::function<bool(qint64 runningMs)> cancelled;
};

// The data side of a standard report: turns a definition into queries and pipelines, sets the
// filters up from it, and at each run restores and substitutes the master SQL, composes one
// filter per query from the active filters, writes the filter descriptions into the report's
// Globals and opens the queries.
//
// Filters restrict what a query's stored SQL returns: the SQL is wrapped as a sub-select and
// the composed filter becomes its WHERE clause, translated by the expression layer with every
// value bound. The stored SQL itself is changed only by the order macro.
class ReportPreparation {
public:
  static constexpr int kQueries = 5;  // master, details 1..4

  explicit ReportPreparation(ReportEnvironment environment);
  ~ReportPreparation();

  // The filters, one per panel of the dialog.
  TkfDateFilter MD, DF1;
  TkfCharRangeFilter CRF1;
  TkfPlanStatusFilter PSF;
  TkfMappedKeyFilter MF1, MF2;
  TkfNumericFilter NF1, NF2, NF3;
  TkfCharFilter CF1, CF2, CF3;
  // Panels by name (pnlMD, pnlCRF1, pnlPSF, pnlMF1, pnlMF2, pnlDF1, pnlNF1..3, pnlCF1..3).
  QMap<QString, FilterPanel> panels;
  static QStringList PanelOrder();

  // The report-wide values (the Globals pipeline): RecNo, ReportDescription, Title,
  // ReportRevision, ReportDate, OrderByDesc, FilterDescription, BriefFilterDescription,
  // PlantName, PlantUnit, PlantUnitName, InitialPageNo.
  QVariantMap globals;

  const ReportDefinition &definition() const { return definition_; }
  void SetupQueries(const ReportDefinition &definition);
  void SetupFilterPanels(const ReportDefinition &definition);
  // Throws (ReportError, DbError, ExprError) after hiding the working window.
  void PrepareData();
  void ComposeFilters();

  // After PrepareData: the composed filter of a query, the SQL it ran, and the descriptions.
  QString FilterText(int query) const { return pieces_[query].join(QString()); }
  QString RunSql(int query) const;
  QStringList FullDescription, BriefDescription;
  db::Query &query(int number) { return *queries_[number]; }
  bool DetailInUse(int detail) const { return detailUsed_[detail]; }
  QString PipelineName(int query) const { return pipelineNames_[query]; }
  QStringList MasterSqlLines() const { return masterSql_; }

  // The pipelines of a run after PrepareData: the master, the details in use, Globals and
  // Options. The datasets stay owned here.
  ReportData Data();

  // Replaces, in every line holding it, the first "%name%" (any case) by the value: an integer
  // as digits, else the text as it is (mode 0), in single (1) or double quotes (2).
  static void ApplyMacro(QStringList &lines, const QString &name, const QVariant &value, int mode);
  // Parameters of a "name=Type" list: D date, S string, I integer, N number; other letters none.
  static QList<db::ParamDecl> ParamList(const QString &memo);
  // An option's or report-wide value of that name, the first row's "Default" of a SELECT run
  // on the code's database, or the text; as a number for numeric slots. Errors give 0 or "".
  QVariant ResolveDefault(const QString &text, const QString &code, bool numeric);
  // One empty line, then the "pickvalue" column of the statement's rows.
  QStringList LoadPickList(const QString &sql, const QString &code);
  // " <TAB>" then "display<TAB>FIELD" for the fields of a plant table of the kind.
  QStringList FillFieldList(int source, FieldKind kind);

private:
  void openQuery(int number);
  db::Connection &connectionOf(const QString &code) { return env_.connection(ReportDbOfCode(code)); }
  std::unique_ptr<db::Query> newQuery(const QString &code);

  ReportEnvironment env_;
  ReportDefinition definition_;
  std::array<std::unique_ptr<db::Query>, kQueries> queries_;
  std::array<QString, kQueries> baseSql_;
  std::array<QString, kQueries> runSql_;
  std::array<bool, kQueries> detailUsed_{};
  std::array<QString, kQueries> pipelineNames_;
  std::array<QString, kQueries> masterFields_;
  std::array<int, kQueries> masterOf_{};
  std::array<QStringList, kQueries> pieces_;
  QList<db::ParamDecl> masterParams_;
  QStringList masterSql_;
  std::unique_ptr<db::Query> globalsQuery_;
};

} // namespace quenda::reports
