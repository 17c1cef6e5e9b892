#include "plan/exam_creation.h"
#include "base/record_key.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "plan/plan_fields.h"
#include <stdexcept>

namespace quenda::plan {

namespace {

// Typed reads of an exam's values by name, as limitRulesFrom reads a record.
class RowValues {
public:
  RowValues(const QVariantList &row, const std::function<int(const QString &)> &at) : row_(row), at_(at) {}
  QVariant value(const QString &name) const { return row_[at_(name)]; }
  std::optional<Decimal> decimal(const QString &name) const {
    const QVariant v = value(name);
    return v.isNull() ? std::nullopt : std::optional(v.value<Decimal>());
  }
  bool boolean(const QString &name) const { return value(name).toBool(); }
  int integer(const QString &name) const { return value(name).toInt(); }
  QString text(const QString &name) const { return value(name).toString(); }
  QDate date(const QString &name) const { return value(name).toDate(); }

private:
  const QVariantList &row_;
  const std::function<int(const QString &)> &at_;
};

QStringList columnsOf(db::Connection &plant) {
  QStringList columns;
  for (const db::FieldDef &f : plant.catalog().fields("EXAMS")) columns << f.name;
  return columns;
}

} // namespace

const QStringList &ExamFieldsFromDefinition() {
  static const QStringList fields = {"EXAM_CODE",     "Test_Type",   "Reference_Type", "UR_Flag",
                                     "UR_Multiplier", "UR_Constant", "UA_Flag",        "UA_Multiplier",
                                     "UA_Constant",   "LA_Flag",     "LA_Multiplier",  "LA_Constant",
                                     "LR_Flag",       "LR_Multiplier", "LR_Constant",  "TF_Count",
                                     "TF_DM"};
  return fields;
}

ExamCreator::ExamCreator(db::Connection &plant, db::Connection &ops, const QString &user)
    : user_(user), definitions_(ops, "EXAMDEFINITION", ExamFieldsFromDefinition(), "EXAMDEF_ID = ?"),
      lastPlace_(plant.prepare("SELECT MAX(SeqNo) FROM EXAMS WHERE COMP_ID = ?", "numbering an exam")),
      columns_(columnsOf(plant)), insert_(plant, "EXAMS", columns_, RowWrite::Insert) {
  for (int i = 0; i < columns_.size(); ++i) positions_.insert(columns_[i], i);
}

int ExamCreator::at(const QString &column) const {
  const auto it = positions_.constFind(column);
  if (it == positions_.cend()) throw std::logic_error(("The exams have no field " + column).toStdString());
  return *it;
}

// A new exam as the exam editor makes it from the definition, before the values given.
const ExamCreator::Row &ExamCreator::definition(const QString &examDefId) {
  auto it = read_.find(examDefId);
  if (it != read_.end()) return *it;
  if (!definitions_.read({examDefId.trimmed()}))
    throw std::runtime_error(QString("Exam definition [%1] not found.").arg(examDefId).toStdString());
  Row exam(columns_.size());
  exam[at("Archived")] = false;
  exam[at("Status")] = QString("N");
  for (const QString &name : ExamFieldsFromDefinition()) exam[at(name)] = definitions_.value(name);
  return *read_.insert(examDefId, exam);
}

int ExamCreator::nextPlace(const QString &compId) {
  lastPlace_.bind(1, compId);
  const int last = lastPlace_.step() ? lastPlace_.value(0).toInt() : 0;
  lastPlace_.reset();
  return last + 1;
}

// The limits and the next-due date, from the values in hand.
void ExamCreator::workOut(Row &exam, const QVariantMap &given) const {
  const std::function<int(const QString &)> position = [this](const QString &name) { return at(name); };
  const RowValues values(exam, position);
  Limits limits;
  try {
    limits = CalcLimits(limitRulesFrom(values), values.decimal("Reference_Value"));
  } catch (const std::overflow_error &) {
    throw std::runtime_error("The acceptance limits of this reference value are too large to store.");
  }
  for (LimitKind kind : kLimitKinds) {
    const QString &name = limitFieldName(kind, LimitField::Limit);
    if (!given.contains(name)) exam[at(name)] = limits[kind] ? QVariant::fromValue(*limits[kind]) : QVariant();
  }
  if (!given.contains("NextTestDue")) {
    const QDate due = NextTestDue(values.date("LastTest_Date"), values.integer("TF_Count"), values.text("TF_DM"));
    exam[at("NextTestDue")] = due.isValid() ? QVariant(due) : QVariant();
  }
}

QString ExamCreator::create(const QString &compId, const QString &examDefId, const QVariantMap &given) {
  Row exam = definition(examDefId);
  for (auto it = given.cbegin(); it != given.cend(); ++it) exam[at(it.key())] = it.value();
  workOut(exam, given);
  const QString examId = NewRecordKey();
  exam[at("EXAM_ID")] = examId;
  exam[at("COMP_ID")] = compId;
  exam[at("EXAMDEF_ID")] = examDefId;
  if (!given.contains("SeqNo")) exam[at("SeqNo")] = nextPlace(compId);
  for (int i = 0; i < columns_.size(); ++i) insert_.set(columns_[i], exam[i]);
  setRecordStamp(insert_, user_);
  insert_.exec();
  return examId;
}

} // namespace quenda::plan
