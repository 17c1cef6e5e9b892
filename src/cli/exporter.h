#pragma once
#include <QString>
#include <QTextStream>
#include <functional>

namespace quenda::db {
class Connection;
}

namespace quenda::cli {

struct TransferKind;

enum class ExportFormat { Csv, Json };

// Writes the kind's rows that pass the filter (the program's expression language, on the
// table's own fields) in key order, references first, then the table's fields, as the files
// import reads. Rows go out one at a time as they are read: memory does not grow with them.
// Keys compare as numbers where both are numbers, else as text. progress, when given, receives
// the rows written and the share of all now and then. Returns the number of rows.
qint64 ExportRows(const TransferKind &kind, db::Connection &plant, db::Connection &ops, const QString &filter,
                  ExportFormat format, QTextStream &out,
                  const std::function<void(qint64 rows, double share)> &progress = {});

} // namespace quenda::cli
