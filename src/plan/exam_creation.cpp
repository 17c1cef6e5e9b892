#include "plan/exam_creation.h"
#include "base/record_key.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "plan/plan_fields.h"
#include <stdexcept>

namespace quenda::plan {

namespace {

// Typed reads of values by field name, as limitRulesFrom reads a record.
class MapValues {
public:
  explicit MapValues(const QVariantMap &values) : values_(values) {}
  std::optional<Decimal> decimal(const QString &name) const {
    const QVariant v = values_.value(name);
    return v.isNull() ? std::nullopt : std::optional(v.value<Decimal>());
  }
  bool boolean(const QString &name) const { return values_.value(name).toBool(); }
  int integer(const QString &name) const { return values_.value(name).toInt(); }
  QString text(const QString &name) const { return values_.value(name).toString(); }
  QDate date(const QString &name) const { return values_.value(name).toDate(); }

private:
  const QVariantMap &values_;
};

QVariant decimalValue(const std::optional<Decimal> &value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}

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

QVariantMap NewExamValues(const QVariantMap &definition, const QVariantMap &given) {
  QVariantMap exam{{"Archived", false}, {"Status", QString("N")}};
  for (const QString &name : ExamFieldsFromDefinition()) exam[name] = definition.value(name);
  for (auto it = given.cbegin(); it != given.cend(); ++it) exam[it.key()] = it.value();
  const MapValues values(exam);
  Limits limits;
  try {
    limits = CalcLimits(limitRulesFrom(values), values.decimal("Reference_Value"));
  } catch (const std::overflow_error &) {
    throw std::runtime_error("The acceptance limits of this reference value are too large to store.");
  }
  for (LimitKind kind : kLimitKinds) {
    const QString &name = limitFieldName(kind, LimitField::Limit);
    if (!given.contains(name)) exam[name] = decimalValue(limits[kind]);
  }
  if (!given.contains("NextTestDue")) {
    const QDate due = NextTestDue(values.date("LastTest_Date"), values.integer("TF_Count"), values.text("TF_DM"));
    exam["NextTestDue"] = due.isValid() ? QVariant(due) : QVariant();
  }
  return exam;
}

ExamCreator::ExamCreator(db::Connection &plant, db::Connection &ops, const QString &user)
    : user_(user), definitions_(ops, "EXAMDEFINITION", ExamFieldsFromDefinition(), "EXAMDEF_ID = ?"),
      lastPlace_(plant.prepare("SELECT MAX(SeqNo) FROM EXAMS WHERE COMP_ID = ?", "numbering an exam")),
      columns_(columnsOf(plant)), insert_(plant, "EXAMS", columns_, RowWrite::Insert) {}

const QVariantMap &ExamCreator::definition(const QString &examDefId) {
  auto it = read_.find(examDefId);
  if (it != read_.end()) return *it;
  if (!definitions_.read({examDefId.trimmed()}))
    throw std::runtime_error(QString("Exam definition [%1] not found.").arg(examDefId).toStdString());
  QVariantMap values;
  for (const QString &name : ExamFieldsFromDefinition()) values[name] = definitions_.value(name);
  return *read_.insert(examDefId, values);
}

int ExamCreator::nextPlace(const QString &compId) {
  lastPlace_.bind(1, compId);
  const int last = lastPlace_.step() ? lastPlace_.value(0).toInt() : 0;
  lastPlace_.reset();
  return last + 1;
}

QString ExamCreator::create(const QString &compId, const QString &examDefId, const QVariantMap &given) {
  QVariantMap exam = NewExamValues(definition(examDefId), given);
  const QString examId = NewRecordKey();
  exam["EXAM_ID"] = examId;
  exam["COMP_ID"] = compId;
  exam["EXAMDEF_ID"] = examDefId;
  if (!given.contains("SeqNo")) exam["SeqNo"] = nextPlace(compId);
  for (const QString &column : columns_) insert_.set(column, exam.value(column));
  setRecordStamp(insert_, user_);
  insert_.exec();
  return examId;
}

} // namespace quenda::plan
