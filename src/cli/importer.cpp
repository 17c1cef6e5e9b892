/*
 * Imports one CSV file into a database in a single transaction. run checks the header against the
 * target table's catalog fields, reads the existing keys, and hands each row to the kind's row
 * function. It feeds rows in file order or, for date-ordered kinds, first collects each row's
 * Test_Date and byte place, then rereads the rows in date order through FileWindow. The row
 * functions use cell, required, value, set and post, which turn failures into RowError naming line
 * and column. Any exception cancels open dataset edits, and the transaction is committed only when
 * every row went in and the run is not a dry run.
 */
#include "cli/importer.h"
#include "cli/cli_session.h"
#include "cli/exit_codes.h"
#include "cli/transfer_kinds.h"
#include "cli/transfer_progress.h"
#include "cli/value_text.h"
#include "db/catalog.h"
#include "db/controls_off.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/field.h"
#include "db/statement.h"
#include "db/table.h"
#include "db/transaction.h"
#include "db/value_codec.h"
#include "shell/data_module.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace quenda::cli {

namespace {

// A test's place in the file, all that is kept of it until the tests go in by date.
struct DatedRow {
  QDate date;
  int line;
  qint64 offset, size;
  // Equal dates fall back to the line number, so tests of one day keep their file order although
  // std::sort is not stable.
  bool operator<(const DatedRow &o) const { return date != o.date ? date < o.date : line < o.line; }
};

// Reads parts of a file by their places, a block at a time: tests read again in date order lie
// close together in the file, many in one block.
class FileWindow {
public:
  explicit FileWindow(QIODevice &file) : file_(file) {}
  QByteArray read(qint64 offset, qint64 size) {
    // The cached block covers [start_, start_ + block_.size()); a request reaching past it rereads
    // from its own offset. Example: a block at 0 holding 65536 bytes and read(65530, 20) ends at
    // 65550, so the file is read again from 65530.
    if (offset < start_ || offset + size > start_ + block_.size()) {
      // A failed seek gives an empty array, which the caller sees as a short read.
      if (!file_.seek(offset)) return {};
      // qMax lets a row longer than the block still come whole; near the end of the file fewer
      // bytes come back and mid returns a short result.
      block_ = file_.read(qMax(size, kBlock));
      start_ = offset;
    }
    return block_.mid(offset - start_, size);
  }

private:
  static constexpr qint64 kBlock = 64 * 1024;
  QIODevice &file_;
  QByteArray block_;
  qint64 start_ = 0;
};

} // namespace

Importer::Importer(CliSession &session, const TransferKind &kind, const QString &file, ImportOptions options)
    : s_(session), dm_(session.dm()), kind_(kind), file_(file), options_(options) {}

Importer::~Importer() = default;

// The header name must match exactly. An absent column gives a null string; the index is valid
// because checkRecord made the field count equal the header's.
QString Importer::cell(const CsvRecord &r, const QString &column) const {
  const qsizetype i = columns_.indexOf(column);
  return i < 0 ? QString() : r.fields[i];
}

QString Importer::required(const CsvRecord &r, const QString &column) const {
  const QString value = cell(r, column).trimmed();
  if (value.isEmpty()) throw RowError{r.line, column, "must not be empty"};
  return value;
}

// Upper-cased first, so "p" is taken as "P".
QString Importer::recordType(const CsvRecord &r) const {
  const QString type = required(r, "RECORD_TYPE").toUpper();
  if (type != "P" && type != "V") throw RowError{r.line, "RECORD_TYPE", ShownValue(type) + " is not P or V"};
  return type;
}

// A duplicate is found by the set's size not growing. seen_ is shared by every key of the import,
// so the row functions prefix keys like "P/CODE", and the message shows only the part after the
// last '/'.
void Importer::unique(const QString &key, const CsvRecord &r, const QString &column) {
  const qsizetype before = seen_.size();
  seen_.insert(key);
  if (seen_.size() == before) throw RowError{r.line, column, ShownValue(key.section('/', -1)) + " is there already"};
}

const ImportKeys::Component &Importer::component(const CsvRecord &r) const {
  const QString number = required(r, "Component_Number").toUpper();
  const auto it = keys_.components.constFind(number);
  if (it == keys_.components.cend()) throw RowError{r.line, "Component_Number", "no component " + ShownValue(number)};
  return *it;
}

// Returns a modifiable entry so the row functions can record the exam's newest test date in it.
ImportKeys::Exam &Importer::exam(const CsvRecord &r) {
  const ImportKeys::Component &c = component(r);
  const QString code = required(r, "EXAM_CODE").toUpper();
  const auto it = keys_.exams.find(c.id + "/" + code);
  if (it == keys_.exams.end())
    throw RowError{r.line, "EXAM_CODE",
                   QString("component %1 has no exam %2").arg(required(r, "Component_Number"), ShownValue(code))};
  return *it;
}

// Only called for field columns; fieldOf_ is -1 for reference columns. encodeValue's result is
// dropped: it is called only so that a value that does not fit throws, and both kinds of failure
// become RowError naming the column.
QVariant Importer::checked(const CsvRecord &r, qsizetype column) const {
  const db::FieldDef &def = fields_[fieldOf_[column]];
  try {
    const QVariant value = ValueFromText(def, r.fields[column]);
    db::encodeValue(def, value, kind_.table);  // refuses what does not fit the field
    return value;
  } catch (const db::DbError &e) {
    throw RowError{r.line, columns_[column], e.message()};
  } catch (const std::invalid_argument &e) {
    throw RowError{r.line, columns_[column], QString::fromUtf8(e.what())};
  }
}

// fieldColumns_ is keyed by the catalog's spelling, so the field name must be given as the table
// spells it.
QVariant Importer::value(const CsvRecord &r, const QString &field) const {
  const auto column = fieldColumns_.constFind(field);
  return column == fieldColumns_.cend() ? QVariant() : checked(r, *column);
}

// Every non-skipped cell is converted and checked before any is set; the first failure in QHash
// order stops it.
QVariantMap Importer::values(const CsvRecord &r, const QStringList &skip) const {
  QVariantMap values;
  for (auto it = fieldColumns_.cbegin(); it != fieldColumns_.cend(); ++it)
    if (!skip.contains(it.key())) values.insert(it.key(), checked(r, *it));
  return values;
}

// All cells are checked through values first, so a bad cell throws before the dataset is changed.
void Importer::setFields(db::Dataset &d, const CsvRecord &r, const QStringList &skip) const {
  const QVariantMap given = values(r, skip);
  for (auto it = given.cbegin(); it != given.cend(); ++it) set(d, r, it.key(), it.value());
}

void Importer::set(db::Dataset &d, const CsvRecord &r, const QString &field, const QVariant &value) const {
  try {
    db::Field &f = d.fieldByName(field);
    // Decimals go through setAsDecimal, every other type through setValue.
    if (value.metaType() == QMetaType::fromType<Decimal>()) f.setAsDecimal(value.value<Decimal>());
    else f.setValue(value);
  } catch (const db::DbError &e) {
    throw RowError{r.line, field, e.message()};
  }
}

void Importer::post(db::Dataset &d, const CsvRecord &r) const {
  try {
    d.post();
  } catch (const db::DbError &e) {
    // A locked record or an interruption is rethrown as DbError; run does not catch it, so it
    // leaves the import unchanged instead of becoming a row error.
    if (e.code() == db::ErrorCode::RecordLocked || e.code() == db::ErrorCode::Interrupted) throw;
    throw RowError{r.line, "(row)", e.message()};
  }
}

// Made on first use only.
plan::ExamCreator &Importer::exams() {
  if (!exams_) exams_.emplace(dm_.adcPlant, dm_.adcOps, dm_.UserName());
  return *exams_;
}

// Made on first use; run calls finish() only if this was made.
plan::TestLogger &Importer::tests() {
  // A plant's history holds tests of components removed from service since.
  if (!tests_) {
    tests_.emplace(dm_.adcPlant, dm_.UserName(), false);
    tests_->keepExams();
  }
  return *tests_;
}

// With columns_ still empty, checkRecord checks only the header's text, not its length or
// blankness. Fields match case-insensitively, skipping the kind's hidden ones. For example,
// "measured_value" maps to the field Measured_Value and is stored under that spelling.
void Importer::checkHeader(const CsvRecord &header) {
  checkRecord(header);
  db::Connection &connection = kind_.opsDatabase ? dm_.adcOps : dm_.adcPlant;
  fields_ = connection.catalog().fields(kind_.table);
  for (const QString &name : header.fields) {
    const auto field = std::find_if(fields_.cbegin(), fields_.cend(), [&](const db::FieldDef &f) {
      return f.name.compare(name, Qt::CaseInsensitive) == 0 && !kind_.hidden.contains(f.name, Qt::CaseInsensitive);
    });
    const bool reference = kind_.references.contains(name);
    // Reference columns, matched exactly, need no table field and get -1 in fieldOf_.
    if (!reference && field == fields_.cend()) throw RowError{header.line, name, "not a column of " + kind_.name};
    if (columns_.contains(name)) throw RowError{header.line, name, "the column is named twice"};
    if (!reference) fieldColumns_.insert(field->name, columns_.size());
    columns_ << name;
    // The field's index in fields_.
    fieldOf_ << (reference ? -1 : field - fields_.cbegin());
  }
  // Key and required columns must appear under their exact names.
  for (const QString &name : kind_.key + kind_.required)
    if (!columns_.contains(name)) throw RowError{header.line, name, "the column is missing"};
}

bool Importer::checkRecord(const CsvRecord &r) const {
  // After the header, a single empty field is a blank line and is skipped.
  if (r.fields.size() == 1 && r.fields[0].isEmpty() && !columns_.isEmpty()) return false;  // a blank line
  if (!columns_.isEmpty() && r.fields.size() != columns_.size())
    throw RowError{r.line, "(row)", QString("%1 fields, the header has %2").arg(r.fields.size()).arg(columns_.size())};
  for (qsizetype i = 0; i < r.fields.size(); ++i) {
    // The stream reads a byte that is no UTF-8 as the replacement character.
    if (r.fields[i].contains(QChar::ReplacementCharacter)) throw RowError{r.line, "(file)", "not UTF-8 text"};
    // A NUL character is no text: the program's files and fields would cut the value there.
    if (r.fields[i].contains(QChar(0)))
      throw RowError{r.line, i < columns_.size() ? columns_[i] : "(header)", "holds a NUL character, which text may not"};
  }
  return true;
}

void Importer::readKeys() {
  // Runs a query and passes each result row to take.
  const auto rows = [](db::Connection &c, const QString &sql, const std::function<void(db::Statement &)> &take) {
    db::Statement s = c.prepare(sql, "Reading keys");
    while (s.step()) take(s);
  };
  const auto text = [](db::Statement &s, int column) { return s.value(column).toString().trimmed(); };
  // Exam definitions always come from the ops database, keyed RECORD_TYPE/EXAM_CODE.
  rows(dm_.adcOps, "SELECT EXAMDEF_ID, RECORD_TYPE, EXAM_CODE FROM EXAMDEFINITION",
       [&](db::Statement &s) { keys_.definitions[text(s, 1) + "/" + text(s, 2)] = s.value(0).toString(); });
  // Without a plant connection the component, exam and surveillance maps stay empty.
  if (!dm_.adcPlant.isConnected()) return;
  rows(dm_.adcPlant, "SELECT COMP_ID, Component_Number, RECORD_TYPE FROM COMPONENTS", [&](db::Statement &s) {
    keys_.components[text(s, 1)] = {s.value(0).toString(), text(s, 2)};
  });
  rows(dm_.adcPlant, "SELECT EXAM_ID, COMP_ID, EXAM_CODE, Test_Type FROM EXAMS", [&](db::Statement &s) {
    // newestTest stays unset until refuseSameDay first looks it up.
    keys_.exams[s.value(1).toString() + "/" + text(s, 2)] = {s.value(0).toString(), s.value(1).toString(),
                                                              s.value(3).toInt(), {}};
  });
  rows(dm_.adcPlant, "SELECT SURV_ID, Procedure FROM SURVEILLANCE",
       [&](db::Statement &s) { keys_.surveillances[text(s, 1)] = s.value(0).toString(); });
}

void Importer::cancelEdits() {
  const std::initializer_list<db::Dataset *> edited = {&dm_.tblExamDefinition, &dm_.tblComponents,
                                                       &dm_.tblSurveillance, &dm_.tblSurvSteps};
  // Any exception from cancel is swallowed, so the exception run is already handling is the one
  // rethrown.
  for (db::Dataset *d : edited)
    try {
      if (d->isEditing()) d->cancel();
    } catch (...) {
      // Putting things back after the failure that is being reported.
    }
}

void Importer::importRow(const CsvRecord &record) {
  try {
    // CliFailure and RowError pass through unchanged; other DbErrors and runtime errors become a
    // RowError on this record's line.
    kind_.importRow(*this, record);
  } catch (const CliFailure &) {
    throw;
  } catch (const db::DbError &e) {
    if (e.code() == db::ErrorCode::RecordLocked || e.code() == db::ErrorCode::Interrupted) throw;
    throw RowError{record.line, "(row)", e.message()};
  } catch (const std::runtime_error &e) {
    throw RowError{record.line, "(row)", QString::fromUtf8(e.what())};
  }
}

int Importer::importInFileOrder(CsvReader &reader, qint64 fileSize) {
  int rows = 0;
  CsvRecord record;
  while (reader.next(record)) {
    if (!checkRecord(record)) continue;
    importRow(record);
    // The fraction is by bytes read: a record ending at byte 500 of 2000 gives 0.25. qMax avoids
    // dividing by zero.
    progress_->update(++rows, double(record.offset + record.size) / qMax<qint64>(fileSize, 1));
  }
  return rows;
}

// Tests are added in date order, as they were performed: a first pass finds each test's date
// and place in the file, the second reads them again in that order.
int Importer::importInDateOrder(CsvReader &reader, QIODevice &file) {
  std::vector<DatedRow> dated;
  CsvRecord record;
  const qsizetype dateColumn = columns_.indexOf("Test_Date");
  // The first pass checks every row's shape and date before any row is imported.
  while (reader.next(record)) {
    if (!checkRecord(record)) continue;
    const std::optional<QDate> date = ParseIsoDate(record.fields[dateColumn]);
    if (!date)
      throw RowError{record.line, "Test_Date",
                     ShownValue(record.fields[dateColumn]) + " is not a date YYYY-MM-DD between 1600 and 3999"};
    dated.push_back({*date, record.line, record.offset, record.size});
  }
  std::sort(dated.begin(), dated.end());
  FileWindow window(file);
  for (size_t i = 0; i < dated.size(); ++i) {
    const QByteArray bytes = window.read(dated[i].offset, dated[i].size);
    // A short read would otherwise parse a cut row.
    if (bytes.size() != dated[i].size) throw RowError{dated[i].line, "(file)", "cannot be read again"};
    // The reader starts at the row's own line number, so its errors name the line in the file.
    CsvReader again(QString::fromUtf8(bytes), dated[i].line);
    again.next(record);
    importRow(record);
    progress_->update(qint64(i + 1), double(i + 1) / double(dated.size()));
  }
  return int(dated.size());
}

int Importer::run(QIODevice &file, qint64 firstOffset) {
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  // Record offsets start after any byte order mark, so they are the rows' byte positions in the
  // file.
  CsvReader reader(in, 1, firstOffset);
  try {
    CsvRecord header;
    if (!reader.next(header)) throw RowError{1, "(file)", "the file is empty: a header row is needed"};
    checkHeader(header);
    // A new component tells nobody: no window shows it, and its exams (a detail of it) need
    // not follow every row.
    const db::ControlsOff quiet{&dm_.tblComponents};
    progress_ = std::make_unique<TransferProgress>(s_.context().err, s_.context().progress);
    // The transaction takes the write lock at once: the keys read now stay true to the end.
    db::Transaction transaction(kind_.opsDatabase ? dm_.adcOps : dm_.adcPlant);
    int rows = 0;
    try {
      readKeys();
      // The date-ordered pass needs the device itself to seek back to each row.
      rows = kind_.dateOrdered ? importInDateOrder(reader, file) : importInFileOrder(reader, file.size());
      if (tests_) tests_->finish();
    } catch (...) {
      // Edits are cancelled before rethrowing; the transaction is then destroyed uncommitted.
      cancelEdits();
      throw;
    }
    // A dry run imports and checks every row but never commits.
    if (!options_.dryRun) transaction.commit();
    return rows;
  } catch (const CsvError &e) {
    throw CliFailure(kBadInput, QString("%1:%2: (csv): %3 (nothing imported)").arg(file_).arg(e.line()).arg(e.reason()));
  } catch (const RowError &e) {
    throw CliFailure(kBadInput, QString("%1:%2: %3: %4 (nothing imported)").arg(file_).arg(e.line).arg(e.field, e.reason));
  }
}

int ImportFile(CliSession &session, const TransferKind &kind, const QString &path, ImportOptions options) {
  // Unbuffered: the tests are read again one by one, each from its own place.
  QFile file(path);
  // A failed open is a bad-input failure naming the path.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    throw CliFailure(kBadInput, QString("%1: cannot be read").arg(path));
  // The UTF-8 byte order mark is three bytes; passing 3 keeps the reader's offsets equal to file
  // positions.
  const qint64 mark = file.peek(3) == "\xEF\xBB\xBF" ? 3 : 0;  // the stream skips the byte order mark
  // Messages name only the file name, not the whole path.
  return Importer(session, kind, QFileInfo(path).fileName(), options).run(file, mark);
}

} // namespace quenda::cli
