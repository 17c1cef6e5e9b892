/*
 * Builds new EXAMS rows from exam definitions and inserts them. create() copies a cached
 * definition row and lays the given values over it. It works out the limits and the next-due date
 * that were not given, and sets a new key, the component and a place in the component's sequence.
 * Column positions are looked up once in the constructor. Definition rows and each component's
 * highest SeqNo are cached per id across calls.
 */
#include "plan/exam_creation.h"
#include "base/record_key.h"
#include "db/catalog.h"
#include "db/connection.h"
#include <stdexcept>

namespace quenda::plan {

namespace {

// Null maps to nullopt rather than to a default Decimal.
std::optional<Decimal> decimalOf(const QVariant &v) { return v.isNull() ? std::nullopt : std::optional(v.value<Decimal>()); }

QStringList columnsOf(db::Connection &plant) {
  QStringList columns;
  // In the catalog's order, which fixes each column's index in a Row.
  for (const db::FieldDef &f : plant.catalog().fields("EXAMS")) columns << f.name;
  return columns;
}

} // namespace

const QStringList &ExamFieldsFromDefinition() {
  // Built on first use: the three type fields, then flag, multiplier and constant of each limit
  // kind, then the interval fields; with k limit kinds that makes 5 + 3k names.
  static const QStringList fields = [] {
    QStringList names{"EXAM_CODE", "Test_Type", "Reference_Type"};
    for (LimitKind kind : kLimitKinds)
      for (LimitField field : {LimitField::Flag, LimitField::Multiplier, LimitField::Constant})
        names << limitFieldName(kind, field);
    return names << "TF_Count" << "TF_DM";
  }();
  return fields;
}

ExamCreator::ExamCreator(db::Connection &plant, db::Connection &ops, const QString &user)
    : user_(user), definitions_(ops, "EXAMDEFINITION", ExamFieldsFromDefinition(), "EXAMDEF_ID = ?"),
      lastPlace_(plant.prepare("SELECT MAX(SeqNo) FROM EXAMS WHERE COMP_ID = ?", "numbering an exam")),
      columns_(columnsOf(plant)), insert_(plant, "EXAMS", columns_, RowWrite::Insert) {
  // positions_ maps each column name to its index in columns_ and in every Row.
  for (int i = 0; i < columns_.size(); ++i) positions_.insert(columns_[i], i);
  // at() throws logic_error for any of these columns that EXAMS lacks, so such a schema fails at
  // construction.
  for (LimitKind kind : kLimitKinds) {
    for (LimitField field : {LimitField::Flag, LimitField::Multiplier, LimitField::Constant, LimitField::Limit})
      places_.limit[kind][int(field)] = at(limitFieldName(kind, field));
  }
  places_.reference = at("Reference_Value");
  places_.lastTest = at("LastTest_Date");
  places_.intervalCount = at("TF_Count");
  places_.intervalUnit = at("TF_DM");
  places_.nextDue = at("NextTestDue");
  // One stamp for every exam made together, as the test logger has.
  places_.modified = at("Modified");
  places_.modifiedBy = at("ModifiedBy");
  // create never sets Modified or ModifiedBy, leaving those columns to this stamp on insert_.
  setRecordStamp(insert_, user_);
}

int ExamCreator::at(const QString &column) const {
  const auto it = positions_.constFind(column);
  if (it == positions_.cend()) throw std::logic_error(("The exams have no field " + column).toStdString());
  return *it;
}

// A new exam as the exam editor makes it from the definition, before the values given.
const ExamCreator::Row &ExamCreator::definition(const QString &examDefId) {
  // Cached under the id as given, while the definition is looked up with the id trimmed.
  auto it = read_.find(examDefId);
  if (it != read_.end()) return *it;
  if (!definitions_.read({examDefId.trimmed()}))
    throw std::runtime_error(QString("Exam definition [%1] not found.").arg(examDefId).toStdString());
  // Columns set neither here nor by the definition start null.
  Row exam(columns_.size());
  exam[at("Archived")] = false;
  exam[at("Status")] = QString("N");
  for (const QString &name : ExamFieldsFromDefinition()) exam[at(name)] = definitions_.value(name);
  // A reference into read_; create copies it at once.
  return *read_.insert(examDefId, exam);
}

// The highest place among the component's exams, read once and followed from then on.
int &ExamCreator::lastPlace(const QString &compId) {
  auto last = lastPlaces_.find(compId);
  if (last == lastPlaces_.end()) {
    lastPlace_.bind(1, compId);
    // MAX over no exams gives null, and toInt turns it into 0, so a component's first exam gets
    // place 1.
    last = lastPlaces_.insert(compId, lastPlace_.step() ? lastPlace_.value(0).toInt() : 0);
    lastPlace_.reset();
  }
  return *last;
}

// The limits and the next-due date, from the values in hand.
void ExamCreator::workOut(Row &exam, const QVariantMap &given) const {
  const auto &limit = places_.limit;
  LimitRules rules;
  for (LimitKind kind : kLimitKinds) {
    // Rules are read after the given values were laid over, so a given flag, multiplier or
    // constant takes part.
    rules[kind].flag = exam[limit[kind][int(LimitField::Flag)]].toBool();
    rules[kind].multiplier = decimalOf(exam[limit[kind][int(LimitField::Multiplier)]]);
    rules[kind].constant = decimalOf(exam[limit[kind][int(LimitField::Constant)]]);
  }
  LimitValues limits;
  try {
    limits = CalcLimits(rules, decimalOf(exam[places_.reference]));
  } catch (const std::overflow_error &) {
    throw std::runtime_error("The acceptance limits of this reference value are too large to store.");
  }
  for (LimitKind kind : kLimitKinds)
    if (!given.contains(limitFieldName(kind, LimitField::Limit)))
      exam[limit[kind][int(LimitField::Limit)]] = limits[kind] ? QVariant::fromValue(*limits[kind]) : QVariant();
  if (!given.contains("NextTestDue")) {
    const QDate due = NextTestDue(exam[places_.lastTest].toDate(), exam[places_.intervalCount].toInt(),
                                  exam[places_.intervalUnit].toString());
    // An invalid due date is stored as null.
    exam[places_.nextDue] = due.isValid() ? QVariant(due) : QVariant();
  }
}

QString ExamCreator::create(const QString &compId, const QString &examDefId, const QVariantMap &given) {
  Row exam = definition(examDefId);
  // A given key that is no EXAMS column throws logic_error through at().
  for (auto it = given.cbegin(); it != given.cend(); ++it) exam[at(it.key())] = it.value();
  workOut(exam, given);
  const QString examId = NewRecordKey();
  // EXAM_ID, COMP_ID and EXAMDEF_ID are set after the given values, so they always win over them.
  exam[at("EXAM_ID")] = examId;
  exam[at("COMP_ID")] = compId;
  exam[at("EXAMDEF_ID")] = examDefId;
  int &last = lastPlace(compId);
  // Example: with last at 4, an exam without SeqNo gets 5 and last becomes 5; a given SeqNo of 2
  // is kept and last stays 4.
  if (!given.contains("SeqNo")) exam[at("SeqNo")] = last + 1;
  last = qMax(last, exam[at("SeqNo")].toInt());
  for (int i = 0; i < columns_.size(); ++i)
    if (i != places_.modified && i != places_.modifiedBy) insert_.set(columns_[i], exam[i]);
  insert_.exec();
  return examId;
}

} // namespace quenda::plan
