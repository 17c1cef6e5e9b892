#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace quenda::db {
class Connection;
}

namespace quenda::cli {

struct TransferKind;

// The rows of one kind as text, in key order: references first, then the table's fields.
struct ExportTable {
  enum class JsonType { Text, Number, Boolean };
  QStringList columns;
  QList<JsonType> types;
  QList<QStringList> rows;
};

// Reads the kind's rows that pass the filter (the program's expression language, on the
// table's own fields). progress receives the count now and then.
ExportTable ReadExport(const TransferKind &kind, db::Connection &plant, db::Connection &ops, const QString &filter,
                       const std::function<void(int)> &progress = {});

QString ExportCsv(const ExportTable &table);
QString ExportJson(const ExportTable &table);

} // namespace quenda::cli
