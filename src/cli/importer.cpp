#include "cli/importer.h"
#include "cli/cli_session.h"
#include "cli/csv.h"
#include "cli/exit_codes.h"
#include "cli/transfer_kinds.h"
#include "cli/value_text.h"
#include "db/controls_off.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/field.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "shell/data_module.h"
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace quenda::cli {

namespace {

constexpr qint64 kLargestFile = 512LL * 1024 * 1024;

struct RowError {
  int line;
  QString field;
  QString reason;
};

// The fields the recalculation writes into a test: what a file says of them is not taken.
const QStringList kJudgedHistoryFields = {"Status", "UR_Limit", "UA_Limit", "LA_Limit", "LR_Limit"};

struct ComponentRow {
  QString id;
  QString type;
  bool removed = false;
};

class Importer {
public:
  Importer(CliSession &session, const TransferKind &kind, const QString &path, ImportOptions options)
      : s_(session), dm_(session.dm()), kind_(kind), file_(QFileInfo(path).fileName()), options_(options) {}

  int run(const QString &text) {
    CsvReader reader(text);
    CsvRecord header;
    try {
      if (!reader.next(header)) throw RowError{1, "(file)", "the file is empty: a header row is needed"};
      refuseNul(header);
      checkHeader(header);
      QList<CsvRecord> records;
      CsvRecord record;
      while (reader.next(record)) {
        if (record.fields.size() == 1 && record.fields[0].isEmpty()) continue;  // a blank line
        if (record.fields.size() != columns_.size())
          throw RowError{record.line, "(row)",
                         QString("%1 fields, the header has %2").arg(record.fields.size()).arg(columns_.size())};
        refuseNul(record);
        records << record;
      }
      db::Connection &connection = kind_.opsDatabase ? dm_.adcOps : dm_.adcPlant;
      // The transaction takes the write lock at once: the keys read now stay true to the end.
      db::Transaction transaction(connection);
      try {
        readKeys();
        importRecords(records);
      } catch (...) {
        cancelEdits();
        throw;
      }
      if (!options_.dryRun) transaction.commit();
      return int(records.size());
    } catch (const CsvError &e) {
      fail(RowError{e.line(), "(csv)", e.reason()});
    } catch (const RowError &e) {
      fail(e);
    }
  }

private:
  [[noreturn]] void fail(const RowError &e) {
    throw CliFailure(kBadInput, QString("%1:%2: %3: %4 (nothing imported)").arg(file_).arg(e.line).arg(e.field, e.reason));
  }

  db::Table &table() {
    if (kind_.name == "examdefs") return dm_.tblExamDefinition;
    if (kind_.name == "components") return dm_.tblComponents;
    if (kind_.name == "exams") return dm_.tblExams;
    if (kind_.name == "surveillances") return dm_.tblSurveillance;
    if (kind_.name == "steps") return dm_.tblSurvSteps;
    return dm_.tblHistory;
  }

  void checkHeader(const CsvRecord &header) {
    db::Table &t = table();
    for (const QString &name : header.fields) {
      const db::Field *field = t.findField(name);
      const bool known = kind_.references.contains(name) ||
                         (field && !field->isCalculated() && !kind_.hidden.contains(name, Qt::CaseInsensitive));
      if (!known) throw RowError{header.line, name, "not a column of " + kind_.name};
      if (columns_.contains(name)) throw RowError{header.line, name, "the column is named twice"};
      columns_ << name;
    }
    QStringList required = kind_.key;
    if (kind_.name == "examdefs" || kind_.name == "components") required << "RECORD_TYPE";
    if (kind_.name == "steps") required << "Component_Number" << "EXAM_CODE";
    for (const QString &name : required)
      if (!columns_.contains(name)) throw RowError{header.line, name, "the column is missing"};
  }

  // A NUL character is no text: the program's files and fields would cut the value there.
  void refuseNul(const CsvRecord &r) const {
    for (qsizetype i = 0; i < r.fields.size(); ++i)
      if (r.fields[i].contains(QChar(0)))
        throw RowError{r.line, i < columns_.size() ? columns_[i] : "(header)", "holds a NUL character, which text may not"};
  }

  QString cell(const CsvRecord &r, const QString &column) const {
    const qsizetype i = columns_.indexOf(column);
    return i < 0 ? QString() : r.fields[i];
  }

  // Sets every field column of the row except skip; a refused value names its column.
  void setFields(db::Dataset &d, const CsvRecord &r, const QStringList &skip) {
    for (qsizetype i = 0; i < columns_.size(); ++i) {
      const QString &name = columns_[i];
      if (kind_.references.contains(name) || skip.contains(name)) continue;
      setField(d, name, r, [&](db::Field &f) { SetValueFromText(f, r.fields[i]); });
    }
  }

  // Sets one field; a value it refuses is the row's error, on its line.
  template <class Set> void setField(db::Dataset &d, const QString &name, const CsvRecord &r, const Set &set) {
    try {
      set(d.fieldByName(name));
    } catch (const db::DbError &e) {
      throw RowError{r.line, name, e.message()};
    } catch (const std::exception &e) {
      throw RowError{r.line, name, QString::fromUtf8(e.what())};
    }
  }

  void post(db::Dataset &d, const CsvRecord &r) {
    try {
      d.post();
    } catch (const db::DbError &e) {
      if (e.code() == db::ErrorCode::RecordLocked || e.code() == db::ErrorCode::Interrupted) throw;
      throw RowError{r.line, "(row)", e.message()};
    }
  }

  void readKeys() {
    if (!dm_.adcPlant.isConnected()) {
      db::Statement s = dm_.adcOps.prepare("SELECT RECORD_TYPE, EXAM_CODE FROM EXAMDEFINITION");
      while (s.step()) definitions_.insert(s.value(0).toString().trimmed() + "/" + s.value(1).toString().trimmed());
      return;
    }
    keys_.read(dm_.adcPlant, &dm_.adcOps);
    db::Statement s = dm_.adcPlant.prepare("SELECT COMP_ID, Component_Number, RECORD_TYPE, Removed FROM COMPONENTS");
    while (s.step())
      components_[s.value(1).toString().trimmed()] = {s.value(0).toString(), s.value(2).toString(), s.value(3).toBool()};
    for (auto it = keys_.exams.cbegin(); it != keys_.exams.cend(); ++it)
      exams_[it->componentId + "/" + it->examCode] = it.key();
    definitions_ = QSet<QString>(keys_.examDefinition.cbegin(), keys_.examDefinition.cend());
    for (auto it = keys_.procedure.cbegin(); it != keys_.procedure.cend(); ++it) surveillances_[it.value()] = it.key();
  }

  void cancelEdits() {
    for (db::Dataset *d : {static_cast<db::Dataset *>(&table()), static_cast<db::Dataset *>(&dm_.tblExams),
                           static_cast<db::Dataset *>(&dm_.tblHistory)})
      try {
        if (d->isEditing()) d->cancel();
      } catch (...) {
        // Putting things back after the failure that is being reported.
      }
  }

  // A key text the row must have.
  QString required(const CsvRecord &r, const QString &column) {
    const QString value = cell(r, column).trimmed();
    if (value.isEmpty()) throw RowError{r.line, column, "must not be empty"};
    return value;
  }

  QString recordType(const CsvRecord &r) {
    const QString type = required(r, "RECORD_TYPE").toUpper();
    if (type != "P" && type != "V") throw RowError{r.line, "RECORD_TYPE", QString("%1 is not P or V").arg(ShownValue(type))};
    return type;
  }

  // Puts the component table on the component with the number, in the view that shows it.
  ComponentRow onComponent(const CsvRecord &r) {
    const QString number = required(r, "Component_Number").toUpper();
    const auto it = components_.constFind(number);
    if (it == components_.cend()) throw RowError{r.line, "Component_Number", "no component " + ShownValue(number)};
    const TComponentView view = it->removed ? cvRemoved : it->type == "V" ? cvValve : cvPump;
    if (dm_.ComponentsView != view) dm_.SetComponentsView(view);
    if (!dm_.tblComponents.locate("COMP_ID", it->id))
      throw RowError{r.line, "Component_Number", QString("component %1 cannot be reached").arg(number)};
    return *it;
  }

  QString examOf(const CsvRecord &r, const ComponentRow &component) {
    const QString code = required(r, "EXAM_CODE").toUpper();
    const QString id = exams_.value(component.id + "/" + code);
    if (id.isEmpty())
      throw RowError{r.line, "EXAM_CODE",
                     QString("component %1 has no exam %2").arg(cell(r, "Component_Number"), ShownValue(code))};
    return id;
  }

  void unique(QSet<QString> &seen, const QString &key, const CsvRecord &r, const QString &column) {
    const qsizetype before = seen.size();
    seen.insert(key);
    if (seen.size() == before) throw RowError{r.line, column, ShownValue(key.section('/', -1)) + " is there already"};
  }

  void importRecords(QList<CsvRecord> &records) {
    // A new component tells nobody: no window shows it, and its exams (a detail of it) need
    // not follow every row.
    const db::ControlsOff quiet(kind_.name == "components" ? std::vector<db::Dataset *>{&dm_.tblComponents}
                                                           : std::vector<db::Dataset *>{});
    seen_.reserve(records.size());
    if (kind_.name == "history") {
      // Tests are appended in date order, as they were performed.
      for (const CsvRecord &r : records)
        if (!ParseIsoDate(cell(r, "Test_Date")))
          throw RowError{r.line, "Test_Date", QString("%1 is not a date YYYY-MM-DD between 1600 and 3999")
                                                  .arg(ShownValue(cell(r, "Test_Date")))};
      std::stable_sort(records.begin(), records.end(), [this](const CsvRecord &a, const CsvRecord &b) {
        return cell(a, "Test_Date") < cell(b, "Test_Date");
      });
    }
    int done = 0;
    for (const CsvRecord &r : records) {
      importRecord(r);
      if (s_.context().progress && ++done % 1000 == 0)
        s_.context().err << QString("%1 rows...").arg(done) << Qt::endl;
    }
  }

  void importRecord(const CsvRecord &r) {
    if (kind_.name == "examdefs") {
      const QString type = recordType(r);
      const QString code = required(r, "EXAM_CODE").toUpper();
      if (definitions_.contains(type + "/" + code))
        throw RowError{r.line, "EXAM_CODE", ShownValue(code) + " is there already"};
      unique(seen_, type + "/" + code, r, "EXAM_CODE");
      dm_.SetExamDefinitionView(type == "P" ? evPump : evValve);
      dm_.InsertExamDefinition();
      setFields(dm_.tblExamDefinition, r, {"RECORD_TYPE"});
      post(dm_.tblExamDefinition, r);
    } else if (kind_.name == "components") {
      const QString type = recordType(r);
      // The number takes upper case only, as its entry in the component editor does.
      const QString number = required(r, "Component_Number").toUpper();
      // Pumps and valves go in through the view of both types, which leaves the type to the
      // caller: the view stays put for the whole file.
      if (dm_.ComponentsView != cvAll) dm_.SetComponentsView(cvAll);
      unique(seen_, number, r, "Component_Number");
      // The numbers of all components, removed ones too, were read under the write lock.
      if (components_.contains(number))
        throw RowError{r.line, "Component_Number", QString("Key value [%1] is not unique. Please choose another.").arg(number)};
      dm_.tblComponents.append();
      setFields(dm_.tblComponents, r, {"RECORD_TYPE", "Component_Number"});
      setField(dm_.tblComponents, "RECORD_TYPE", r, [&](db::Field &f) { f.setValue(type); });
      setField(dm_.tblComponents, "Component_Number", r, [&](db::Field &f) { f.setValue(number); });
      post(dm_.tblComponents, r);
    } else if (kind_.name == "exams") {
      const ComponentRow component = onComponent(r);
      const QString code = required(r, "EXAM_CODE").toUpper();
      const QString definition = keys_.examDefinition.key(component.type + "/" + code);
      if (definition.isEmpty())
        throw RowError{r.line, "EXAM_CODE",
                       QString("no exam code %1 for a %2").arg(ShownValue(code), component.type == "P" ? "pump" : "valve")};
      if (exams_.contains(component.id + "/" + code))
        throw RowError{r.line, "EXAM_CODE", QString("component %1 has exam %2 already").arg(cell(r, "Component_Number"), code)};
      unique(seen_, component.id + "/" + code, r, "EXAM_CODE");
      dm_.AddExamFromDefinition(definition);
      if (columns_.size() > 2) {
        dm_.tblExams.edit();
        setFields(dm_.tblExams, r, {"EXAM_CODE"});
        post(dm_.tblExams, r);
      }
    } else if (kind_.name == "surveillances") {
      const QString procedure = required(r, "Procedure");
      if (surveillances_.contains(procedure))
        throw RowError{r.line, "Procedure", ShownValue(procedure) + " is there already"};
      unique(seen_, procedure, r, "Procedure");
      dm_.tblSurveillance.append();
      setFields(dm_.tblSurveillance, r, {});
      post(dm_.tblSurveillance, r);
    } else if (kind_.name == "steps") {
      const QString procedure = required(r, "Procedure");
      const QString survId = surveillances_.value(procedure);
      if (survId.isEmpty()) throw RowError{r.line, "Procedure", "no surveillance " + ShownValue(procedure)};
      const QString step = required(r, "Step_Number");
      unique(seen_, procedure + "/" + step, r, "Step_Number");
      if (!steps_.contains(survId)) steps_[survId] = existingSteps(survId);
      if (steps_[survId].contains(step)) throw RowError{r.line, "Step_Number", ShownValue(step) + " is there already"};
      const QString examId = examOf(r, onComponent(r));
      if (!dm_.tblSurveillance.locate("SURV_ID", survId))
        throw RowError{r.line, "Procedure", "surveillance " + ShownValue(procedure) + " cannot be reached"};
      dm_.InsertSurvStep();
      setFields(dm_.tblSurvSteps, r, {});
      dm_.tblSurvSteps.fieldByName("EXAM_ID").setValue(examId);
      post(dm_.tblSurvSteps, r);
    } else {
      const QString examId = examOf(r, onComponent(r));
      if (!options_.allowSameDay) refuseSameDay(r, examId);
      if (!dm_.tblExams.locate("EXAM_ID", examId))
        throw RowError{r.line, "EXAM_CODE", "the exam cannot be reached"};
      dm_.InsertHistory();
      setFields(dm_.tblHistory, r, kJudgedHistoryFields);
      db::Field &testType = dm_.tblHistory.fieldByName("Test_Type");
      const db::Field &examTestType = dm_.tblExams.fieldByName("Test_Type");
      if (dm_.tblHistory.fieldByName("Reference_Test").isNull()) dm_.tblHistory.fieldByName("Reference_Test").setValue(false);
      // The exam's type judges the test: a test of another type would be judged wrongly.
      if (!testType.isNull() && testType.asInteger() != examTestType.asInteger())
        throw RowError{r.line, "Test_Type",
                       QString("%1 is not the exam's test type %2").arg(testType.asInteger()).arg(examTestType.asInteger())};
      testType.setValue(examTestType.value());
      post(dm_.tblHistory, r);
      // Judged as logging a sheet judges it: the exam recalculated from the new test on.
      if (!dm_.RecalcExamStatus(false)) s_.refused(QString("%1:%2: the exam could not be recalculated").arg(file_).arg(r.line));
    }
  }

  // A second test of an exam on one day is most often the same test imported twice.
  void refuseSameDay(const CsvRecord &r, const QString &examId) {
    db::Statement s = dm_.adcPlant.prepare("SELECT 1 FROM HISTORY WHERE EXAM_ID = ? AND Test_Date = ?", "Import");
    s.bindAll({examId, *ParseIsoDate(cell(r, "Test_Date"))});
    if (s.step())
      throw RowError{r.line, "Test_Date",
                     QString("%1 %2 has a test on %3 already (--allow-same-day takes a retest of the same day)")
                         .arg(cell(r, "Component_Number").trimmed().toUpper(), cell(r, "EXAM_CODE").trimmed().toUpper(),
                              cell(r, "Test_Date"))};
  }

  QSet<QString> existingSteps(const QString &survId) {
    QSet<QString> steps;
    db::Statement s = dm_.adcPlant.prepare("SELECT Step_Number FROM SURVEILLANCE_STEPS WHERE SURV_ID = ?");
    s.bindAll({survId});
    while (s.step()) steps.insert(s.value(0).toString().trimmed());
    return steps;
  }

  CliSession &s_;
  TdmOps &dm_;
  const TransferKind &kind_;
  QString file_;
  ImportOptions options_;
  QStringList columns_;
  PlantKeys keys_;
  QHash<QString, ComponentRow> components_;  // by number
  QHash<QString, QString> exams_;            // COMP_ID/EXAM_CODE -> EXAM_ID
  QHash<QString, QString> surveillances_;    // Procedure -> SURV_ID
  QHash<QString, QSet<QString>> steps_;      // SURV_ID -> its step numbers
  QSet<QString> definitions_;               // RECORD_TYPE/EXAM_CODE of the stored definitions
  QSet<QString> seen_;
};

} // namespace

int ImportFile(CliSession &session, const TransferKind &kind, const QString &path, ImportOptions options) {
  QFile file(path);
  const QString name = QFileInfo(path).fileName();
  if (!file.open(QIODevice::ReadOnly)) throw CliFailure(kBadInput, QString("%1: cannot be read").arg(path));
  if (file.size() > kLargestFile)
    throw CliFailure(kBadInput, QString("%1:1: (file): larger than %2 MB; split it (nothing imported)")
                                    .arg(name).arg(kLargestFile / 1024 / 1024));
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(bytes);
  if (decoder.hasError()) {
    // Name the line of the first byte that is not UTF-8.
    int line = 0;
    for (const QByteArray &lineBytes : bytes.split('\n')) {
      ++line;
      QStringDecoder probe(QStringDecoder::Utf8);
      const QString decoded = probe(lineBytes + "\n");  // the line end shows up a sequence cut short
      if (probe.hasError()) break;
    }
    throw CliFailure(kBadInput, QString("%1:%2: (file): not UTF-8 text (nothing imported)").arg(name).arg(line));
  }
  return Importer(session, kind, path, options).run(text);
}

} // namespace quenda::cli
