#pragma once
#include "cli/csv.h"
#include "plan/exam_creation.h"
#include "plan/test_logger.h"
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quenda {
class TdmOps;
}
namespace quenda::db {
class Dataset;
struct FieldDef;
} // namespace quenda::db

namespace quenda::cli {

class CliSession;
class TransferProgress;
struct TransferKind;

struct ImportOptions {
  bool dryRun = false;        // check everything, then roll back
  bool allowSameDay = false;  // take a test on a day its exam has one already (a retest)
};

// Imports one CSV file of a kind into the open plant/unit (exam definitions: the data folder)
// in one transaction: every row or none. The file is read as a stream and each row written as
// it comes (tests in date order, their places found first). A bad row stops the import with
// CliFailure "FILE:LINE: field: reason". Returns the number of rows.
int ImportFile(CliSession &session, const TransferKind &kind, const QString &path, ImportOptions options);

// A bad row: what the import stops with.
struct RowError {
  int line;
  QString field;
  QString reason;
};

// The rows of the plant an import refers to by their keys, read under its write lock.
struct ImportKeys {
  struct Component {
    QString id, type;
  };
  struct Exam {
    QString id, compId;
    int testType = 0;
    std::optional<QDate> newestTest;  // of its stored and imported tests, once looked at
  };
  QHash<QString, Component> components;  // by Component_Number
  QHash<QString, Exam> exams;            // by COMP_ID/EXAM_CODE
  QHash<QString, QString> definitions;   // EXAMDEF_ID by RECORD_TYPE/EXAM_CODE
  QHash<QString, QString> surveillances; // SURV_ID by Procedure
  QHash<QString, QSet<QString>> steps;   // step numbers by SURV_ID, read when first needed
};

// One import under way, as the kinds' row functions (importer_rows.h) see it. Every check that
// fails throws RowError naming the row's line and the column.
class Importer {
public:
  Importer(CliSession &session, const TransferKind &kind, const QString &file, ImportOptions options);
  ~Importer();

  TdmOps &dm() { return dm_; }
  const ImportOptions &options() const { return options_; }
  ImportKeys &keys() { return keys_; }

  // The text of a column ("" when the file has no such column).
  QString cell(const CsvRecord &r, const QString &column) const;
  // A key text the row must have, trimmed.
  QString required(const CsvRecord &r, const QString &column) const;
  // RECORD_TYPE: P or V.
  QString recordType(const CsvRecord &r) const;
  // Refuses a key met before in the file.
  void unique(const QString &key, const CsvRecord &r, const QString &column);
  // The component of Component_Number, and its exam of EXAM_CODE.
  const ImportKeys::Component &component(const CsvRecord &r) const;
  ImportKeys::Exam &exam(const CsvRecord &r);

  // The program value of a field's column, checked to fit the field (null when the file has
  // no such column; the name as the table spells it).
  QVariant value(const CsvRecord &r, const QString &field) const;
  // Those of every field column but skip, by field name.
  QVariantMap values(const CsvRecord &r, const QStringList &skip) const;
  // The fields the file has columns for.
  QList<QString> fields() const { return fieldColumns_.keys(); }
  // Sets a dataset's fields from the row's table columns but skip, or one field; posts the
  // row. What the dataset refuses is the row's error.
  void setFields(db::Dataset &d, const CsvRecord &r, const QStringList &skip) const;
  void set(db::Dataset &d, const CsvRecord &r, const QString &field, const QVariant &value) const;
  void post(db::Dataset &d, const CsvRecord &r) const;

  // What writes exams and tests straight into their tables, made when first needed.
  plan::ExamCreator &exams();
  plan::TestLogger &tests();

  // Reads the file and imports its rows; the number of rows.
  int run(QIODevice &file, qint64 firstOffset);

private:
  void checkHeader(const CsvRecord &header);
  bool checkRecord(const CsvRecord &record) const;  // false: a blank line
  QVariant checked(const CsvRecord &r, qsizetype column) const;
  void readKeys();
  int importInFileOrder(CsvReader &reader, qint64 fileSize);
  int importInDateOrder(CsvReader &reader, QIODevice &file);
  void importRow(const CsvRecord &record);
  void cancelEdits();

  CliSession &s_;
  TdmOps &dm_;
  const TransferKind &kind_;
  QString file_;
  ImportOptions options_;
  QStringList columns_;             // as the header names them
  QList<db::FieldDef> fields_;      // the table's; columns_ refer to them by index, -1 a reference
  QList<qsizetype> fieldOf_;
  QHash<QString, qsizetype> fieldColumns_;  // column by field name, of the field columns
  ImportKeys keys_;
  QSet<QString> seen_;
  std::optional<plan::ExamCreator> exams_;
  std::optional<plan::TestLogger> tests_;
  std::unique_ptr<TransferProgress> progress_;
};

} // namespace quenda::cli
