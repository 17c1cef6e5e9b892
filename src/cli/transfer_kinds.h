#pragma once
#include <QString>
#include <QStringList>

namespace quenda::cli {

class Importer;
struct CsvRecord;

// What the files of one kind hold: the table, the columns that stand for internal keys (the
// user-visible keys of the rows referred to), the internal fields left out, and the columns
// that identify a row of the file; and how its rows are imported.
struct TransferKind {
  QString name = {};          // "components", ...
  QString table = {};         // table base name
  bool opsDatabase = false;
  QStringList references = {};  // leading columns that name other rows by their keys
  QStringList hidden = {};      // fields not in the files: internal keys and change stamps
  QStringList key = {};         // the columns that identify a row (also the export order)
  int importRight = 0;     // the rights an import and an export need
  int exportRight = 0;
  QStringList referenceSql = {};  // for each reference, the SQL giving it for a row t of the table
  QString joins = {};             // the joins those need
  QStringList required = {};    // columns an import needs besides the key
  bool dateOrdered = false;  // rows go in by Test_Date, then by line, not in the file's order
  void (*importRow)(Importer &, const CsvRecord &) = nullptr;  // see importer_rows.h
};

// The kinds, by name; nullptr for an unknown name.
const TransferKind *FindTransferKind(const QString &name);
QStringList TransferKindNames(bool importable);

} // namespace quenda::cli
