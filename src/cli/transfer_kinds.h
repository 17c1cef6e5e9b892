#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace quenda::db {
class Connection;
}

namespace quenda::cli {

// What the files of one kind hold: the table, the columns that stand for internal keys (the
// user-visible keys of the rows referred to), the internal fields left out, and the columns
// that identify a row of the file.
struct TransferKind {
  QString name;          // "components", ...
  QString table;         // table base name
  bool opsDatabase = false;
  QStringList references;  // leading columns that name other rows by their keys
  QStringList hidden;      // fields not in the files: internal keys and change stamps
  QStringList key;         // the columns that identify a row (also the export order)
  int importRight = 0;     // 0: not importable
  int exportRight = 0;
};

// The kinds, by name; nullptr for an unknown name.
const TransferKind *FindTransferKind(const QString &name);
QStringList TransferKindNames(bool importable);

// The user-visible keys of the plant's rows, read once for an import or export.
struct PlantKeys {
  struct Exam {
    QString componentId, componentNumber, examCode;
  };
  QHash<QString, QString> componentNumber;  // COMP_ID -> Component_Number
  QHash<QString, Exam> exams;               // EXAM_ID -> its component and code
  QHash<QString, QString> procedure;        // SURV_ID -> Procedure
  QHash<QString, QString> examDefinition;   // EXAMDEF_ID -> RECORD_TYPE + "/" + EXAM_CODE

  void read(db::Connection &plant, db::Connection *ops);
};

} // namespace quenda::cli
