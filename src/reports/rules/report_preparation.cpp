/*
 * Turns one report definition row into a ready report. SetupQueries creates the master and detail
 * queries. SetupFilterPanels shows the filter panels and fills them with their defaults and lists.
 * After the user edits the filters, PrepareData composes every filter into per-query pieces and
 * opens each query, with the filter translated to SQL around the stored statement. Data then hands
 * the opened queries, a one-row Globals query and the options to the report. Both setup calls
 * store the definition, and PrepareData and Data depend on the queries from SetupQueries, so that
 * call must come first.
 */
#include "reports/rules/report_preparation.h"
#include "base/date_format.h"
#include "base/day_numbers.h"
#include "db/catalog.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/expr/expression.h"
#include "db/field_def.h"
#include "reports/engine/report_error.h"
#include "reports/rules/report_sql.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include <sqlite3.h>

namespace quenda::reports {

namespace {

// Default pipeline names by query index: 0 is the master and 1 to 4 are the details.
const char *const kDetailPipelines[] = {"Master", "Detail1", "Detail2", "Detail3", "Detail4"};

// The connection's statements ask cancelled, with how long this object has lived, until it goes.
class CancelCheck {
public:
  // Without a callback no check is installed, but the destructor still clears the connection's
  // check.
  CancelCheck(db::Connection &connection, const std::function<bool(qint64)> &cancelled) : connection_(connection) {
    if (!cancelled) return;
    running_.start();
    // The lambda captures this, so copying is deleted. The callback gets the elapsed milliseconds
    // since construction.
    connection_.setInterruptCheck([this, cancelled] { return cancelled(running_.elapsed()); });
  }
  ~CancelCheck() { connection_.setInterruptCheck({}); }
  CancelCheck(const CancelCheck &) = delete;
  CancelCheck &operator=(const CancelCheck &) = delete;

private:
  db::Connection &connection_;
  QElapsedTimer running_;
};

// The filter's fields are the stored SQL's result columns, typed from the table column they
// come from (so dates compare as dates), else by the declared type.
db::expr::ColumnResolver resultColumns(db::Connection &connection, const QString &sql) {
  // Prepares the stored statement alone, only to read its result columns' names, origins and
  // declared types.
  db::Statement st = connection.prepare(sql, QStringLiteral("Report"));
  QHash<QString, db::expr::ColumnInfo> columns;
  // Computed columns have no declared type: the first row's values tell (read once, lazily).
  int sampled = -1;
  auto sampledType = [&](int i) {
    if (sampled < 0) sampled = st.step() ? 1 : 0;
    if (sampled == 0) return db::expr::ValueType::Text;
    const int t = sqlite3_column_type(st.handle(), i);
    // Integer and real values count as numbers. NULL, text and blob values count as text, as does
    // every column when there are no rows.
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT ? db::expr::ValueType::Float : db::expr::ValueType::Text;
  };
  for (int i = 0; i < st.columnCount(); ++i) {
    const QString name = st.columnName(i);
    db::expr::ValueType type = db::expr::ValueType::Text;
    const QString table = st.originTable(i), column = st.originColumn(i);
    bool typed = false;
    if (!table.isEmpty()) {
      try {
        // Column names are matched without case; if several match, the last one sets the type.
        for (const db::FieldDef &f : connection.catalog().fields(table))
          if (f.name.compare(column, Qt::CaseInsensitive) == 0) {
            type = db::valueType(f.type);
            typed = true;
          }
      } catch (const std::exception &) {
        // Not a catalogued table (a view, SQLite's own): typed by its declaration below.
      }
    }
    if (!typed) {
      const char *decl = sqlite3_column_decltype(st.handle(), i);
      const QString d = decl ? QString::fromUtf8(decl).toUpper() : QString();
      // Any declaration containing INT, REAL, NUM or DOUB, such as BIGINT or NUMERIC(10,2), counts
      // as a number. A declaration like DATE or VARCHAR stays text, and only an empty one is
      // sampled.
      if (d.contains(QLatin1String("INT")) || d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("NUM")) ||
          d.contains(QLatin1String("DOUB")))
        type = db::expr::ValueType::Float;
      else if (d.isEmpty())
        type = sampledType(i);
    }
    // Keys are lower-cased, and when a name repeats the first column keeps it.
    if (!columns.contains(name.toLower())) columns.insert(name.toLower(), {db::quoteIdentifier(name), type});
  }
  return [columns](const QString &name) -> std::optional<db::expr::ColumnInfo> {
    // Lookups trim and lower-case the name, so " Status " finds status. An unknown name yields
    // nullopt.
    const auto it = columns.constFind(name.trimmed().toLower());
    if (it == columns.cend()) return std::nullopt;
    return *it;
  };
}

// The translated filter's "?" placeholders as named parameters :qsrf1, :qsrf2, ... (the
// stored SQL's own parameters are named), outside quoted text and names.
QString namePlaceholders(const QString &sql, int *count) {
  // While quote is set, characters are copied until the same quote character closes it. A doubled
  // '' closes the quote and reopens it straight away.
  QString out;
  QChar quote;
  for (QChar c : sql) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('?')) {
      // Numbering continues from *count, so the caller starts it at 0. For example a=? and b='?'
      // becomes a=:qsrf1 and b='?' with count 1.
      out += QStringLiteral(":qsrf%1").arg(++*count);
      continue;
    }
    out += c;
  }
  return out;
}

QString trimmedLabel(const ReportDefinition &d, const QString &prefix) { return d.text(prefix + "_Label").trimmed(); }

} // namespace

QStringList ReportPreparation::PanelOrder() {
  // The constructor creates one panel for each of these twelve names, so panels[...] lookups in
  // SetupFilterPanels find an existing entry.
  return {"pnlMD", "pnlCRF1", "pnlPSF", "pnlMF1", "pnlMF2", "pnlDF1", "pnlNF1", "pnlNF2", "pnlNF3",
          "pnlCF1", "pnlCF2", "pnlCF3"};
}

ReportPreparation::ReportPreparation(ReportEnvironment environment) : env_(std::move(environment)) {
  for (const QString &name : PanelOrder()) panels.insert(name, {});
  for (int n = 0; n < kQueries; ++n) pipelineNames_[n] = QLatin1String(kDetailPipelines[n]);
  // The dialog's own settings of its filters.
  MF1.SetSearchOp(fcsoExactlyLike);
  MF2.SetSearchOp(fcsoExactlyLike);
  const QDate today = QDate::currentDate();
  // These keys become the Globals pipeline's columns in Data and are also where ResolveDefault and
  // the master parameters look names up. ReportDate starts as today and the first page number as
  // 1.
  globals = {{"RecNo", QString()}, {"ReportDescription", QString()}, {"Title", QString()},
             {"ReportRevision", QString()}, {"ReportDate", today}, {"OrderByDesc", QString()},
             {"FilterDescription", QString()}, {"BriefFilterDescription", QString()}, {"PlantName", QString()},
             {"PlantUnit", QString()}, {"PlantUnitName", QString()}, {"InitialPageNo", 1}};
}

ReportPreparation::~ReportPreparation() = default;

std::unique_ptr<db::Query> ReportPreparation::newQuery(const QString &code) {
  return std::make_unique<db::Query>(connectionOf(code));
}

QList<db::ParamDecl> ReportPreparation::ParamList(const QString &memo) {
  QList<db::ParamDecl> params;
  // One declaration per line, as Name=Type; blank lines are dropped.
  for (const QString &line : memo.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
    const int eq = int(line.indexOf(QLatin1Char('=')));
    // Skips lines with no "=" or with "=" first, since those have no name.
    if (eq <= 0) continue;
    const QString name = line.left(eq).trimmed();
    const QString type = line.mid(eq + 1).trimmed();
    if (name.isEmpty() || type.isEmpty()) continue;
    // Only the first letter of the type decides: "StartDate = Date" declares a date, "Qty=Integer"
    // an integer and "Rate=N" a float.
    switch (QStringLiteral("DSIN").indexOf(type[0])) {
    case 0: params.append({name, db::ParamType::Date}); break;
    case 1: params.append({name, db::ParamType::Text}); break;
    case 2: params.append({name, db::ParamType::Integer}); break;
    case 3: params.append({name, db::ParamType::Float}); break;
    default: break;  // any other letter, lower case included, makes no parameter
    }
  }
  return params;
}

void ReportPreparation::ApplyMacro(QStringList &lines, const QString &name, const QVariant &value, int mode) {
  // The macro is %name% with the name trimmed, and it is found without regard to case.
  const QString macro = QLatin1Char('%') + name.trimmed() + QLatin1Char('%');
  const bool integer = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                       value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong;
  QString text = value.toString();
  if (!integer) {
    // Mode 1 wraps the text in single quotes, mode 2 in double quotes, and any other mode leaves
    // it bare. Integer values stay bare in every mode.
    if (mode == 1) text = QLatin1Char('\'') + text + QLatin1Char('\'');
    else if (mode == 2) text = QLatin1Char('"') + text + QLatin1Char('"');
  }
  for (QString &line : lines) {
    const int at = int(line.indexOf(macro, 0, Qt::CaseInsensitive));
    // Only the first occurrence on each line is replaced. A second %orderby_expr% on the same line
    // stays as it is.
    if (at >= 0) line.replace(at, macro.size(), text);
  }
}

void ReportPreparation::SetupQueries(const ReportDefinition &d) {
  definition_ = d;
  // The previous definition's queries are closed before they are replaced.
  for (auto &q : queries_)
    if (q) q->close();
  queries_[0] = newQuery(d.text("SQL_DB"));
  // Stored raw. PrepareData re-reads the SQL and applies the order-by macro each time it runs.
  masterSql_ = d.text("SQL").split(QRegularExpression(QStringLiteral("\r?\n")));
  masterParams_ = ParamList(d.text("SQLParamList"));
  pipelineNames_[0] = d.text("PipelineName").trimmed().isEmpty() ? QStringLiteral("Master") : d.text("PipelineName").trimmed();
  for (int n = 1; n < kQueries; ++n) {
    const QString p = QStringLiteral("D%1_").arg(n);
    // Every detail slot is reset, so an unused detail holds no query, no SQL and no link fields.
    queries_[n].reset();
    baseSql_[n].clear();
    masterFields_[n].clear();
    detailUsed_[n] = d.flag(p + "Flg");
    pipelineNames_[n] = QLatin1String(kDetailPipelines[n]);
    if (!detailUsed_[n]) continue;
    queries_[n] = newQuery(d.text(p + "SQL_DB"));
    baseSql_[n] = d.text(p + "SQL");
    if (!d.text(p + "PipelineName").trimmed().isEmpty()) pipelineNames_[n] = d.text(p + "PipelineName").trimmed();
    masterFields_[n] = d.text(p + "MasterFld").trimmed();
    // Set only for used details, and Data reads it only for those.
    masterOf_[n] = DetailMasterQuery(n, d.integer(p + "MasterQry"));
  }
}

QVariant ReportPreparation::ResolveDefault(const QString &text, const QString &code, bool numeric) {
  QVariant result;
  try {
    // The options dataset is searched first, but only while it is active.
    db::Field *option = env_.options && env_.options->isActive() ? env_.options->findField(text.trimmed()) : nullptr;
    bool found = false;
    if (option != nullptr && !text.trimmed().isEmpty()) {
      result = option->value();
      found = true;
    }
    if (!found) {
      for (auto it = globals.cbegin(); it != globals.cend(); ++it)
        if (!text.trimmed().isEmpty() && it.key().compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
          result = it.value();
          found = true;
        }
    }
    // A text starting with SELECT runs only when a database code is given. Character panels pass
    // no code, so their defaults are never run as SQL.
    if (!found && !code.isEmpty() && text.left(6).toUpper() == QLatin1String("SELECT")) {
      db::Connection &connection = connectionOf(code);
      CheckReportSql(connection, text);
      db::Query q(connection);
      q.setSql(text);
      q.open();
      // An empty result becomes the neutral value through the catch below.
      if (q.isEmpty()) throw ReportError(QStringLiteral("no row"));
      result = q.fieldByName(QStringLiteral("Default")).value();
      found = true;
    }
    // Nothing matched, so the default is the text itself.
    if (!found) result = text;
  } catch (const std::exception &) {
    // A default that cannot be worked out leaves the panel neutral rather than failing the load.
    return numeric ? QVariant(0.0) : QVariant(QString());
  }
  if (!numeric) return result.toString();
  bool ok = false;
  const double number = result.toString().trimmed().toDouble(&ok);
  // Values that are already numbers pass through. Text is parsed: "12.5" gives 12.5, while "abc"
  // and empty text give 0.0.
  if (result.typeId() == QMetaType::Double || result.typeId() == QMetaType::Int || result.typeId() == QMetaType::LongLong)
    return result.toDouble();
  return ok ? number : 0.0;
}

QStringList ReportPreparation::LoadPickList(const QString &sql, const QString &code) {
  // The leading empty entry offers a blank choice ahead of the query's rows.
  QStringList list{QString()};
  QStringList lines = sql.split(QRegularExpression(QStringLiteral("\r?\n")));
  // Uses the definition stored by SetupFilterPanels, which runs before this.
  if (!definition_.isNull("OrderBy")) ApplyMacro(lines, QStringLiteral("orderby_expr"), definition_.text("OrderBy"), 2);
  db::Connection &connection = connectionOf(code);
  const QString text = lines.join(QLatin1Char('\n'));
  CheckReportSql(connection, text);
  db::Query q(connection);
  q.setSql(text);
  q.open();
  // Each row must provide a pickvalue column. Failures while opening are not caught here and end
  // the panel setup.
  for (q.first(); !q.eof(); q.next()) list << q.fieldByName(QStringLiteral("pickvalue")).asString();
  return list;
}

QStringList ReportPreparation::FillFieldList(int source, FieldKind kind) {
  // The first entry has a blank display and an empty field, for choosing no field.
  QStringList list{QStringLiteral(" \t")};
  static const char *const tables[] = {"", "COMPONENTS", "EXAMS", "HISTORY", "SURVEILLANCE", "EXAMDEFINITION"};
  // Sources 1 to 5 index the table names. Anything else, 0 included, gives only the blank entry.
  if (source < 1 || source > 5) return list;
  auto fits = [kind](db::FieldType t) {
    using T = db::FieldType;
    switch (kind) {
    case FieldKind::Character: return t == T::Character || t == T::VarChar;
    case FieldKind::Numeric:
      return t == T::ShortInt || t == T::Integer || t == T::Double || t == T::CurDouble || t == T::Money || t == T::Numeric;
    case FieldKind::Memo: return t == T::Memo;
    case FieldKind::Date: return t == T::Date || t == T::CompactDate || t == T::Timestamp;
    case FieldKind::Logical: return t == T::Logical;
    }
    return false;
  };
  // Exam definitions live in the operations database, the rest in the plant's.
  db::Connection &connection = env_.connection(source == 5 ? ReportDb::Ops : ReportDb::Plant);
  QList<db::FieldDef> fields;
  try {
    fields = connection.catalog().fields(QLatin1String(tables[source]));
  } catch (const std::exception &) {
    return list;  // no plant open: nothing to choose from
  }
  for (const db::FieldDef &f : fields)
    if (fits(f.type)) list << f.name + QLatin1Char('\t') + f.name.toUpper();
  return list;
}

void ReportPreparation::SetupFilterPanels(const ReportDefinition &d) {
  definition_ = d;
  auto show = [&](const QString &slot, const QString &caption) -> FilterPanel & {
    // operator[] on a name from PanelOrder finds the panel the constructor created.
    FilterPanel &panel = panels["pnl" + slot];
    panel.visible = true;
    panel.caption = caption;
    panel.fieldListVisible = false;
    return panel;
  };
  // All panels are hidden first, so a panel left over from a previous definition does not stay
  // visible.
  for (FilterPanel &panel : panels) panel.visible = false;

  if (d.flag("DF_Flg")) {
    show("DF1", trimmedLabel(d, "DF") + ":");
    DF1.SetFieldName(d.text("DF_Field"));
    DF1.SetFieldUserName(trimmedLabel(d, "DF"));
    // Stored operator numbers are clamped: DF_SO 7 becomes 3 and -1 becomes 0.
    if (!d.isNull("DF_SO")) DF1.SetSearchOp(TkfDateSrchOp(qBound(0, d.integer("DF_SO"), 3)));
    if (!d.isNull("DF_DO")) DF1.SetDateOp(TkfDateOp(qBound(0, d.integer("DF_DO"), int(fdoPickDate))));
    if (!d.isNull("DF_NCount_Def")) DF1.SetNCount(d.integer("DF_NCount_Def"));
  }

  // With a field-list source, the display name comes from the list entry whose field part equals
  // the stored field name. This works because both are upper-cased. Without a source, the panel's
  // label is used.
  auto fieldListSlot = [&](TkfFilter &filter, const QString &p, FilterPanel &panel, FieldKind kind) {
    const int source = d.integer(p + "_FieldListDS");
    if (source != 0) {
      panel.fieldListVisible = true;
      filter.FieldList = FillFieldList(source, kind);
    } else {
      filter.SetFieldUserName(trimmedLabel(d, p));
    }
    // Set after the list is filled, so the lookup below sees both the list and the normalised
    // name.
    filter.SetFieldName(d.text(p + "_Field"));
    if (source != 0)
      for (const QString &entry : filter.FieldList)
        if (entry.section('\t', 1) == filter.FieldName()) filter.SetFieldUserName(entry.section('\t', 0, 0).trimmed());
  };
  TkfNumericFilter *numeric[] = {&NF1, &NF2, &NF3};
  TkfCharFilter *character[] = {&CF1, &CF2, &CF3};
  for (int n = 1; n <= 3; ++n) {
    const QString nf = QStringLiteral("NF%1").arg(n);
    if (d.flag(nf + "_Flg")) {
      const QString code = d.text(nf + "_Def_DB");
      const QString label = trimmedLabel(d, nf);
      // An empty label gives an empty caption rather than a lone ":".
      FilterPanel &panel = show(nf, label.isEmpty() ? QString() : label + ":");
      TkfNumericFilter &f = *numeric[n - 1];
      fieldListSlot(f, nf, panel, FieldKind::Numeric);
      if (!d.isNull(nf + "_Def1")) f.SetValue1(ResolveDefault(d.text(nf + "_Def1"), code, true).toDouble());
      if (!d.isNull(nf + "_Def2")) f.SetValue2(ResolveDefault(d.text(nf + "_Def2"), code, true).toDouble());
      // The operator is applied after the default values.
      if (!d.isNull(nf + "_SO")) f.SetSearchOpIndex(d.integer(nf + "_SO"));
    }
    const QString cf = QStringLiteral("CF%1").arg(n);
    if (d.flag(cf + "_Flg")) {
      const QString label = trimmedLabel(d, cf);
      FilterPanel &panel = show(cf, label.isEmpty() ? QString() : label + ":");
      TkfCharFilter &f = *character[n - 1];
      fieldListSlot(f, cf, panel, FieldKind::Character);
      if (!d.isNull(cf + "_Default")) f.SetSearchString(ResolveDefault(d.text(cf + "_Default"), {}, false).toString());
      if (!d.isNull(cf + "_SO")) f.SetSearchOpIndex(d.integer(cf + "_SO"));
    }
  }

  if (d.flag("PSF1_Flg")) {
    const QString label = trimmedLabel(d, "PSF1");
    // Falls back to "Plan Status:" when there is no label.
    show("PSF", label.isEmpty() ? QStringLiteral("Plan Status:") : label + ":");
    PSF.SetFieldName(d.text("PSF1_Field"));
    PSF.SetFieldUserName(label);
    if (!d.isNull("PSF1_SO")) PSF.SetPlanStatusTerm(TkfPlanStatusTerm(qBound(0, d.integer("PSF1_SO"), int(fpstPSI))));
  }

  if (d.flag("CRF1_Flg")) {
    const QString code = d.text("CRF1_Def_DB");
    FilterPanel &panel = show("CRF1", trimmedLabel(d, "CRF1") + ":");
    // Cleared on every load; it is enabled again only when CRF1_PickEnabled is set and the list
    // has loaded.
    panel.pickListEnabled = false;
    panel.pickList.clear();
    CRF1.SetFieldName(d.text("CRF1_Field"));
    CRF1.SetFieldUserName(trimmedLabel(d, "CRF1"));
    const QString def1 = d.text("CRF1_Def1").trimmed(), def2 = d.text("CRF1_Def2").trimmed();
    // A blank default stays empty without being resolved.
    CRF1.SetValue1(def1.isEmpty() ? QString() : ResolveDefault(def1, code, false).toString());
    CRF1.SetValue2(def2.isEmpty() ? QString() : ResolveDefault(def2, code, false).toString());
    if (!d.isNull("CRF1_SO")) CRF1.SetSearchOpIndex(d.integer("CRF1_SO"));
    if (d.flag("CRF1_PickEnabled")) {
      panel.pickList = LoadPickList(d.text("CRF1_PickSQL"), code);
      panel.pickListEnabled = true;
    }
  }

  if (d.flag("MD_Flg")) {
    show("MD", trimmedLabel(d, "MD") + ":");
    MD.SetFieldName(d.text("MD_Field"));
    MD.SetFieldUserName(trimmedLabel(d, "MD"));
    // The date panel always uses the between operator, whatever the definition stores.
    MD.SetSearchOp(fdsoBetween);
    // Entries are "date<TAB>day number". The first entry, with day 0, stands for all dates, and
    // rows without a valid TargetDate are skipped.
    QStringList dates{QStringLiteral("(Include All)\t0")};
    db::Connection &connection = connectionOf(d.text("MD_SQL_DB"));
    CheckReportSql(connection, d.text("MD_KeySQL"));
    db::Query q(connection);
    q.setSql(d.text("MD_KeySQL"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QDate date = q.fieldByName(QStringLiteral("TargetDate")).asDate();
      if (!date.isValid()) continue;
      dates << FormatShortDate(date) + QLatin1Char('\t') + QString::number(qint64(DateToDayNumber(date)));
    }
    MD.DateList = dates;
  }

  TkfMappedKeyFilter *keys[] = {&MF1, &MF2};
  for (int n = 1; n <= 2; ++n) {
    const QString p = QStringLiteral("MF%1").arg(n);
    if (!d.flag(p + "_Flg")) continue;
    TkfMappedKeyFilter &f = *keys[n - 1];
    show(p, trimmedLabel(d, p) + ":");
    f.SetFieldName(d.text(p + "_Field"));
    f.SetFieldUserName(trimmedLabel(d, p));
    if (!d.isNull(p + "_SO")) f.SetSearchOpIndex(d.integer(p + "_SO"));
    // The all-keys entry has an empty key, and rows whose KeyVal is blank are skipped.
    QStringList list{QStringLiteral("(Include All)\t")};
    db::Connection &connection = connectionOf(d.text(p + "_SQL_DB"));
    CheckReportSql(connection, d.text(p + "_KeySQL"));
    db::Query q(connection);
    q.setSql(d.text(p + "_KeySQL"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString key = q.fieldByName(QStringLiteral("KeyVal")).asString().trimmed();
      const QString description = q.fieldByName(QStringLiteral("Description")).asString().trimmed();
      if (!key.isEmpty()) list << description + QLatin1Char('\t') + key;
    }
    f.KeyList = list;
    f.SelectCurrentKey();  // a preset key (a sheet number) stays chosen
  }
}

void ReportPreparation::ComposeFilters() {
  // Descriptions accumulate over all queries in one pass. Each filter belongs to one query, so
  // each is described once.
  FullDescription.clear();
  BriefDescription.clear();
  const ReportDefinition &d = definition_;
  struct Slot {
    const char *prefix;
    TkfFilter *filter;
  };
  // These filters and PSF apply only to the master, query 0. The others go to the query named by
  // their _Qry column.
  const Slot masterOnly[] = {{"MD", &MD}, {"MF1", &MF1}, {"MF2", &MF2}};
  const Slot perQuery[] = {{"CRF1", &CRF1}, {"DF", &DF1}, {"NF1", &NF1}, {"NF2", &NF2},
                           {"NF3", &NF3},   {"CF1", &CF1}, {"CF2", &CF2}, {"CF3", &CF3}};
  for (int q = 0; q < kQueries; ++q) {
    QStringList &pieces = pieces_[q];
    pieces.clear();
    QStringList orList;
    auto add = [&](const QString &prefix, const TkfFilter &filter, bool brief) {
      filter.Describe(FullDescription, false);
      if (brief) filter.Describe(BriefDescription, true);
      // Filters flagged _OrGrp are collected apart and joined into one bracketed group. The rest
      // are chained onto the query's pieces with AND.
      if (d.flag(prefix + "_OrGrp")) filter.AddFilterExpr(orList, true);
      else filter.AddFilterExpr(pieces, false);
    };
    if (q > 0) {
      const QString fixed = d.text(QStringLiteral("D%1_Filter").arg(q)).trimmed();
      // A detail's fixed filter, when present, comes first and is wrapped in parentheses.
      if (!fixed.isEmpty()) pieces << "(" + d.text(QStringLiteral("D%1_Filter").arg(q)) + ")";
    } else {
      for (const Slot &s : masterOnly)
        if (d.flag(QLatin1String(s.prefix) + "_Flg") && s.filter->IsActive()) add(s.prefix, *s.filter, true);
      // The plan status filter goes into the full description only.
      if (d.flag("PSF1_Flg") && PSF.IsActive()) add("PSF1", PSF, false);
    }
    for (const Slot &s : perQuery) {
      const QString p = QLatin1String(s.prefix);
      // A slot whose _Qry lies outside the query range is never added to any query.
      if (d.flag(p + "_Flg") && d.integer(p + "_Qry") == q && s.filter->IsActive()) add(p, *s.filter, true);
    }
    // Suppose NF1 is plain and CF1 and CF2 are in the OR group. Then pieces_[0] holds NF1's
    // expression followed by AND( with CF1's expression, OR and CF2's expression, and a closing ).
    // With no plain filters the group opens with just (.
    if (!orList.isEmpty()) pieces << (pieces.isEmpty() ? QStringLiteral("(") : QStringLiteral("AND(")) + orList.join(QString()) + ")";
  }
  // Stored in globals so that master parameters and the Globals pipeline see the current text.
  globals["FilterDescription"] = FullDescription.join(QLatin1Char('\n'));
  globals["BriefFilterDescription"] = BriefDescription.join(QLatin1Char('\n'));
}

// The SQL most recently opened for the query, as composed with its filter.
QString ReportPreparation::RunSql(int query) const { return runSql_[query]; }

void ReportPreparation::openQuery(int n) {
  db::Query &query = *queries_[n];
  db::Connection &connection = query.connection();
  // Held until the query is open, so cancelling also covers the column probing done by
  // resultColumns.
  const CancelCheck cancel(connection, env_.cancelled);
  const QString base = CheckReportSql(connection, n == 0 ? masterSql_.join(QLatin1Char('\n')) : baseSql_[n]);
  QString sql = base;
  query.clearParams();
  const QString filter = FilterText(n);
  if (!filter.isEmpty()) {
    // Filter field names resolve against the stored statement's result columns, not against the
    // underlying tables.
    const db::expr::SqlFragment where = db::expr::filterToSql(filter, resultColumns(connection, base));
    int count = 0;
    // The stored statement becomes a subquery. The filter's two placeholders, for example, become
    // :qsrf1 and :qsrf2, bound below to params 0 and 1.
    sql = "SELECT * FROM (\n" + base + "\n) WHERE " + namePlaceholders(where.sql, &count);
    for (int i = 0; i < count; ++i) query.setParam(QStringLiteral("qsrf%1").arg(i + 1), where.params.value(i));
  }
  if (n == 0) {
    // The stored parameters take the report-wide value or option of their name; others stay null.
    for (const db::ParamDecl &p : masterParams_) {
      // Each declared parameter takes a global of the same name (ignoring case), otherwise an
      // active option field of that name, otherwise null.
      query.declareParam(p.name, p.type);
      QVariant value;
      for (auto it = globals.cbegin(); it != globals.cend(); ++it)
        if (it.key().compare(p.name, Qt::CaseInsensitive) == 0) value = it.value();
      if (value.isNull() && env_.options && env_.options->isActive())
        if (db::Field *option = env_.options->findField(p.name)) value = option->value();
      query.setParam(p.name, value);
    }
  }
  // Recorded before opening, so RunSql shows the statement even when opening fails.
  runSql_[n] = sql;
  query.setSql(sql);
  query.open();
}

void ReportPreparation::PrepareData() {
  // SetupQueries must have run first.
  if (!queries_[0]) throw ReportError(QStringLiteral("No report is loaded."));
  for (auto &q : queries_)
    if (q) q->close();
  // Re-read from the definition, because ApplyMacro replaces the macro in place and an already
  // replaced text would keep the old order.
  QStringList master = definition_.text("SQL").split(QRegularExpression(QStringLiteral("\r?\n")));
  masterSql_ = master;
  if (!definition_.isNull("OrderBy")) ApplyMacro(masterSql_, QStringLiteral("orderby_expr"), definition_.text("OrderBy"), 2);
  ComposeFilters();
  // Every path below switches working off again, whether it succeeds, fails or is cancelled.
  if (env_.working) env_.working(true);
  try {
    openQuery(0);
    for (int n = 1; n < kQueries; ++n)
      if (detailUsed_[n]) openQuery(n);
  } catch (const db::DbError &e) {
    if (env_.working) env_.working(false);
    // Only an interrupt from the cancel check becomes the cancellation message. Every other
    // database error passes through unchanged.
    if (e.code() != db::ErrorCode::Interrupted) throw;
    throw ReportError(QStringLiteral("The report was cancelled."));
  } catch (...) {
    if (env_.working) env_.working(false);
    throw;
  }
  if (env_.working) env_.working(false);
}

ReportData ReportPreparation::Data() {
  ReportData data;
  data.addPipeline(pipelineNames_[0], queries_[0].get());
  for (int n = 1; n < kQueries; ++n) {
    if (!detailUsed_[n]) continue;
    // Each used detail is linked to its master pipeline by name, through masterOf_ (0 being the
    // master) and its MasterFld text.
    data.addDetailPipeline(pipelineNames_[n], queries_[n].get(), pipelineNames_[masterOf_[n]], masterFields_[n]);
  }
  // Globals: one row of the report-wide values, read like any other pipeline.
  globalsQuery_ = std::make_unique<db::Query>(env_.connection(ReportDb::Ops));
  QStringList columns;
  // Every global becomes a parameter and a column of the same name, giving one row.
  for (auto it = globals.cbegin(); it != globals.cend(); ++it) columns << ":" + it.key() + " AS " + it.key();
  globalsQuery_->setSql("SELECT " + columns.join(", "));
  for (auto it = globals.cbegin(); it != globals.cend(); ++it) {
    // Dates print as the workstation writes them.
    const QVariant v = it.value().typeId() == QMetaType::QDate ? QVariant(FormatShortDate(it.value().toDate())) : it.value();
    // Null values are bound as empty text.
    globalsQuery_->setParam(it.key(), v.isNull() ? QVariant(QString()) : v);
  }
  globalsQuery_->open();
  data.addPipeline(QStringLiteral("Globals"), globalsQuery_.get());
  // The options dataset is shared directly, not copied into a query.
  if (env_.options) data.addPipeline(QStringLiteral("Options"), env_.options);
  // Taken from InitialPageNo, which the constructor sets to 1.
  data.firstPageNumber = globals.value("InitialPageNo").toInt();
  return data;
}

} // namespace quenda::reports
