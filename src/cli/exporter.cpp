/*
 * Streams one transfer kind's table out as CSV or JSON. ExportRows builds a SELECT of the kind's
 * reference expressions followed by each field that is not hidden. It orders the rows by the
 * kind's key columns and then the row id, and passes each decoded row to Writer, which writes it
 * at once. The index of a Column is shared by the SELECT's result columns, the values list and the
 * names written. The list must therefore keep its order from the point it is built until the last
 * row is read.
 */
#include "cli/exporter.h"
#include "cli/csv.h"
#include "cli/transfer_kinds.h"
#include "cli/value_text.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/expr/expression.h"
#include "db/statement.h"
#include "db/value_codec.h"
#include <QJsonDocument>
#include <algorithm>

namespace quenda::cli {

namespace {

// These types are written bare in JSON. All the others are quoted as strings.
bool isJsonNumber(db::FieldType type) {
  switch (type) {
  case db::FieldType::Numeric:
  case db::FieldType::Money:
  case db::FieldType::CurDouble:
  case db::FieldType::Double:
  case db::FieldType::Integer:
  case db::FieldType::ShortInt:
  case db::FieldType::AutoInc:
    return true;
  default:
    return false;
  }
}

bool isText(db::FieldType type) {
  return type == db::FieldType::Character || type == db::FieldType::VarChar || type == db::FieldType::Memo;
}

// The SQL ordering a key: a text that is a number by its value, before the texts that are not.
QString orderOf(const QString &sql, bool text) {
  if (!text) return sql;
  // A text counts as a number when it has at least one digit and no character other than digits,
  // '.' and '-'. "12" qualifies and "A-1" does not.
  const QString number = QString("(%1 NOT GLOB '*[^0-9.-]*' AND %1 GLOB '*[0-9]*')").arg(sql);
  // Number-like texts sort first, by numeric value, and the rest follow as plain text. So "9"
  // comes before "10", and "10" before "A".
  return QString("CASE WHEN %1 THEN 0 ELSE 1 END, CASE WHEN %1 THEN CAST(%2 AS REAL) END, %2").arg(number, sql);
}

// One column of the export: its name, and the field whose stored values it holds.
struct Column {
  QString name;
  db::FieldDef def;
  bool reference = false;
};

db::FieldDef fieldOf(const QList<db::FieldDef> &fields, const QString &name) {
  const auto f = std::find_if(fields.cbegin(), fields.cend(),
                              [&](const db::FieldDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
  // The match ignores case. An unknown name falls back to a Memo field, so its values are written
  // as text.
  return f == fields.cend() ? db::FieldDef{name, db::FieldType::Memo, 0, 0} : *f;
}

// The rows, one at a time, in the file's form.
class Writer {
public:
  Writer(ExportFormat format, QTextStream &out, const QList<Column> &columns)
      : format_(format), out_(out), columns_(columns) {}

  void begin() {
    if (format_ == ExportFormat::Json) out_ << "[";
    else out_ << CsvLine(names());
  }
  void row(const QStringList &values) {
    if (format_ == ExportFormat::Csv) {
      out_ << CsvLine(values);
      return;
    }
    // rows_ counts the JSON objects written, so only the first one goes out without a leading
    // comma.
    out_ << (rows_++ ? ",\n  {" : "\n  {");
    for (qsizetype c = 0; c < columns_.size(); ++c) {
      out_ << (c ? ", " : "") << quoted(columns_[c].name) << ": ";
      // An empty value becomes null, so an empty string and a missing value export alike.
      if (values[c].isEmpty()) out_ << "null";
      else if (isJsonNumber(columns_[c].def.type) || columns_[c].def.type == db::FieldType::Logical) out_ << values[c];
      else out_ << quoted(values[c]);  // numbers with "." and true/false are JSON as written
    }
    out_ << "}";
  }
  void end() {
    // With no rows the output is "[]" and a newline.
    if (format_ == ExportFormat::Json) out_ << (rows_ ? "\n]\n" : "]\n");
    out_.flush();
  }

private:
  QStringList names() const {
    QStringList names;
    for (const Column &c : columns_) names << c.name;
    return names;
  }
  static QString quoted(const QString &s) {
    // Serialises the one-element array ["s"] and strips the brackets. This leaves s as a quoted,
    // escaped JSON string.
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
  }

  ExportFormat format_;
  QTextStream &out_;
  // Held by reference, so the columns list must outlive the Writer. In ExportRows it is a local
  // that does.
  const QList<Column> &columns_;
  qint64 rows_ = 0;
};

} // namespace

qint64 ExportRows(const TransferKind &kind, db::Connection &plant, db::Connection &ops, const QString &filter,
                  ExportFormat format, QTextStream &out, const std::function<void(qint64, double)> &progress) {
  db::Connection &connection = kind.opsDatabase ? ops : plant;
  db::Catalog &catalog = connection.catalog();
  const QList<db::FieldDef> fields = catalog.fields(kind.table);

  QList<Column> columns;
  QStringList select;
  for (qsizetype i = 0; i < kind.references.size(); ++i) {
    // Reference columns come first, and their field type is filled in once the statement is
    // prepared.
    columns << Column{kind.references[i], {}, true};  // its field is known once the SQL is prepared
    select << kind.referenceSql[i];
  }
  for (const db::FieldDef &f : fields) {
    if (kind.hidden.contains(f.name, Qt::CaseInsensitive)) continue;
    columns << Column{f.name, f, false};
    select << "t." + db::quoteIdentifier(f.name);
  }
  QStringList order;
  for (const QString &key : kind.key) {
    // Keys are looked up by exact name. The index found serves both select and columns, because
    // the two lists were built in step.
    const qsizetype at = std::find_if(columns.cbegin(), columns.cend(), [&](const Column &c) { return c.name == key; }) -
                         columns.cbegin();
    order << orderOf(select[at], columns[at].reference || isText(columns[at].def.type));
  }
  // The row id is the final sort term, so rows whose keys are equal keep their stored order.
  order << "t." + db::quoteIdentifier(db::kRowIdColumn);  // rows alike in their keys stay in the order stored

  db::expr::SqlFragment where;
  // A blank filter, or one of only spaces, adds no WHERE clause.
  if (!filter.trimmed().isEmpty()) where = db::expr::filterToSql(filter, db::columnResolverFor(fields, "t"));
  db::Statement rows = connection.prepare(QString("SELECT %1 FROM %2 t %3 %4 ORDER BY %5")
                                              .arg(select.join(", "), db::quoteIdentifier(kind.table), kind.joins,
                                                   where.sql.isEmpty() ? QString() : "WHERE " + where.sql,
                                                   order.join(", ")),
                                          "Exporting " + kind.name);
  rows.bindAll(where.params);
  // A reference is another table's column: its values are that field's.
  for (qsizetype i = 0; i < kind.references.size(); ++i)
    columns[i].def = fieldOf(catalog.fields(rows.originTable(int(i))), rows.originColumn(int(i)));

  // The share done, for the time left, when someone watches.
  qint64 total = 0;
  // The extra count query runs only when someone watches the progress.
  if (progress) {
    db::Statement count = connection.prepare(QString("SELECT COUNT(*) FROM %1 t %2").arg(
        db::quoteIdentifier(kind.table), where.sql.isEmpty() ? QString() : "WHERE " + where.sql));
    count.bindAll(where.params);
    total = count.step() ? count.value(0).toLongLong() : 0;
  }
  Writer writer(format, out, columns);
  writer.begin();
  qint64 written = 0;
  QStringList values;
  while (rows.step()) {
    values.clear();
    for (qsizetype c = 0; c < columns.size(); ++c) {
      const QString text = ValueText(columns[c].def.type, db::decodeValue(columns[c].def, rows.value(int(c))));
      // Reference values are trimmed; the table's own fields are written as stored.
      values << (columns[c].reference ? text.trimmed() : text);
    }
    writer.row(values);
    // Progress is reported every 1000 rows. Dividing by the larger of total and written keeps the
    // share at 1 or below; with total 0 the share is 1.
    if (++written % 1000 == 0 && progress) progress(written, double(written) / double(qMax<qint64>(total, written)));
  }
  writer.end();
  return written;
}

} // namespace quenda::cli
