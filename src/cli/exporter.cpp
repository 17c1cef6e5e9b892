#include "cli/exporter.h"
#include "cli/csv.h"
#include "cli/transfer_kinds.h"
#include "cli/value_text.h"
#include "db/connection.h"
#include "db/field.h"
#include "db/statement.h"
#include "db/table.h"
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>

namespace quenda::cli {

namespace {

ExportTable::JsonType jsonType(db::FieldType type) {
  switch (type) {
  case db::FieldType::Logical:
    return ExportTable::JsonType::Boolean;
  case db::FieldType::Numeric:
  case db::FieldType::Money:
  case db::FieldType::CurDouble:
  case db::FieldType::Double:
  case db::FieldType::Integer:
  case db::FieldType::ShortInt:
  case db::FieldType::AutoInc:
    return ExportTable::JsonType::Number;
  default:
    return ExportTable::JsonType::Text;
  }
}

struct SheetHead {
  QString procedure, logged, loggedOn, loggedBy;
};

// The references of one row, by column name.
QString referenceText(const QString &column, const db::Table &row, const PlantKeys &keys,
                      const QHash<int, SheetHead> &sheets) {
  const auto value = [&row](const char *field) { return row.fieldByName(field).asString(); };
  if (column == "Component_Number") {
    if (row.findField("EXAM_ID") && !row.findField("COMP_ID")) return keys.exams.value(value("EXAM_ID")).componentNumber;
    if (row.findField("COMP_ID")) return keys.componentNumber.value(value("COMP_ID"));
    return keys.exams.value(value("EXAM_ID")).componentNumber;
  }
  if (column == "EXAM_CODE") return keys.exams.value(value("EXAM_ID")).examCode;
  if (column == "Procedure") {
    if (row.findField("SheetNo")) return sheets.value(row.fieldByName("SheetNo").asInteger()).procedure;
    return keys.procedure.value(value("SURV_ID"));
  }
  if (column == "Logged") return sheets.value(row.fieldByName("SheetNo").asInteger()).logged;
  if (column == "LoggedOn") return sheets.value(row.fieldByName("SheetNo").asInteger()).loggedOn;
  if (column == "LoggedBy") return sheets.value(row.fieldByName("SheetNo").asInteger()).loggedBy;
  return {};
}

QHash<int, SheetHead> readSheets(db::Connection &plant, const PlantKeys &keys) {
  QHash<int, SheetHead> sheets;
  db::Statement s =
      plant.prepare("SELECT SheetNo, SURV_ID, Logged, LoggedOn, LoggedBy FROM TestSheet", "Reading sheets");
  while (s.step())
    sheets[s.value(0).toInt()] = SheetHead{keys.procedure.value(s.value(1).toString()),
                                           s.value(2).toBool() ? "true" : "false",
                                           s.isNull(3) ? QString() : s.value(3).toDate().toString(Qt::ISODate),
                                           s.value(4).toString().trimmed()};
  return sheets;
}

// Numbers compare as numbers, everything else as text.
bool keyLess(const QStringList &a, const QStringList &b, const QList<int> &keyColumns) {
  for (int c : keyColumns) {
    bool na = false, nb = false;
    const double da = a[c].toDouble(&na), db = b[c].toDouble(&nb);
    if (na && nb && da != db) return da < db;
    if (!(na && nb)) {
      const int order = QString::compare(a[c], b[c]);
      if (order != 0) return order < 0;
    }
  }
  return false;
}

} // namespace

ExportTable ReadExport(const TransferKind &kind, db::Connection &plant, db::Connection &ops, const QString &filter,
                       const std::function<void(int)> &progress) {
  PlantKeys keys;
  if (!kind.opsDatabase) keys.read(plant, nullptr);
  const QHash<int, SheetHead> sheets = kind.name == "sheets" ? readSheets(plant, keys) : QHash<int, SheetHead>();

  db::Table table(kind.opsDatabase ? ops : plant, kind.table);
  table.setReadOnly(true);
  if (!filter.isEmpty()) {
    table.setFilter(filter);
    table.setFiltered(true);
  }
  table.open();

  ExportTable result;
  for (const QString &reference : kind.references) {
    result.columns << reference;
    result.types << (reference == "Logged" ? ExportTable::JsonType::Boolean : ExportTable::JsonType::Text);
  }
  QList<const db::Field *> fields;
  for (int i = 0; i < table.fieldCount(); ++i) {
    const db::Field &field = table.field(i);
    if (field.isCalculated() || kind.hidden.contains(field.name(), Qt::CaseInsensitive)) continue;
    fields << &field;
    result.columns << field.name();
    result.types << jsonType(field.type());
  }
  for (table.first(); !table.eof(); table.next()) {
    QStringList row;
    row.reserve(result.columns.size());
    for (const QString &reference : kind.references) row << referenceText(reference, table, keys, sheets);
    for (const db::Field *field : fields) row << ValueText(*field);
    result.rows << row;
    if (progress && result.rows.size() % 1000 == 0) progress(int(result.rows.size()));
  }
  table.close();

  QList<int> keyColumns;
  for (const QString &k : kind.key) keyColumns << int(result.columns.indexOf(k));
  std::stable_sort(result.rows.begin(), result.rows.end(),
                   [&keyColumns](const QStringList &a, const QStringList &b) { return keyLess(a, b, keyColumns); });
  return result;
}

QString ExportCsv(const ExportTable &table) {
  QString text = CsvLine(table.columns);
  for (const QStringList &row : table.rows) text += CsvLine(row);
  return text;
}

QString ExportJson(const ExportTable &table) {
  const auto quoted = [](const QString &s) {
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
  };
  QString text = "[";
  for (qsizetype r = 0; r < table.rows.size(); ++r) {
    text += r ? ",\n  {" : "\n  {";
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
      const QString &value = table.rows[r][c];
      text += (c ? ", " : "") + quoted(table.columns[c]) + ": ";
      if (value.isEmpty()) text += "null";
      else if (table.types[c] == ExportTable::JsonType::Text) text += quoted(value);
      else text += value;  // numbers with "." and true/false are JSON as written
    }
    text += "}";
  }
  text += table.rows.isEmpty() ? "]\n" : "\n]\n";
  return text;
}

} // namespace quenda::cli
