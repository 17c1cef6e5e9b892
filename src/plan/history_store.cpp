#include "plan/history_store.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/value_codec.h"
#include "plan/plan_codes.h"
#include <QDateTime>
#include <algorithm>

namespace quenda::plan {

namespace {

db::FieldDef historyField(db::Connection &plant, const QString &name) { return plant.catalog().field("HISTORY", name).value(); }

db::Statement selectTests(db::Connection &plant, const char *order) {
  return plant.prepare(
      QString("SELECT %1, Test_Date, Reference_Test, Measured_Value FROM HISTORY WHERE EXAM_ID = ? ORDER BY %2")
          .arg(db::quoteIdentifier(db::kRowIdColumn), QString(order).arg(db::quoteIdentifier(db::kRowIdColumn))),
      "reading the history of an exam");
}

QVariant decimalValue(const std::optional<Decimal> &value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

HistoryReader::HistoryReader(db::Connection &plant)
    : dateDef_(historyField(plant, "Test_Date")), baselineDef_(historyField(plant, "Reference_Test")),
      valueDef_(historyField(plant, "Measured_Value")), ascending_(selectTests(plant, "Test_Date, %1")),
      descending_(selectTests(plant, "Test_Date DESC, %1 DESC")) {}

template <class Keep>
void HistoryReader::read(db::Statement &select, const QVariant &examId, Keep keep) {
  select.reset();
  select.bind(1, examId);
  while (select.step()) {
    WalkTest t;
    t.testDate = db::decodeValue(dateDef_, select.value(1)).toDate();
    t.referenceTest = db::decodeValue(baselineDef_, select.value(2)).toBool();
    const QVariant value = db::decodeValue(valueDef_, select.value(3));
    if (!value.isNull()) t.value = value.value<Decimal>();
    if (!keep(select.value(0).toLongLong(), std::move(t))) break;
  }
  select.reset();
}

History HistoryReader::all(const QVariant &examId) {
  History h;
  read(ascending_, examId, [&](qint64 id, WalkTest &&test) {
    h.ids.push_back(id);
    h.tests.push_back(std::move(test));
    return true;
  });
  return h;
}

History HistoryReader::from(const QVariant &examId, qint64 rowId, int testType, int referenceType, int &index) {
  History h;  // newest first while reading
  int at = -1;
  bool baselineSeen = false;  // at or before rowId
  read(descending_, examId, [&](qint64 id, WalkTest &&test) {
    if (id == rowId) at = int(h.ids.size());
    if (at >= 0) baselineSeen = baselineSeen || test.referenceTest;
    h.ids.push_back(id);
    h.tests.push_back(std::move(test));
    if (at < 0 || int(h.ids.size()) - at < 3) return true;  // rowId and the two tests before it
    // A walk starts at rowId unless a test follows it in a Baseline exam: then at the nearest
    // baseline test (the first test without one).
    const bool testFollows = at > 0;
    return testFollows && testType != kTestPassFail && referenceType == kReferenceBaseline && !baselineSeen;
  });
  std::reverse(h.ids.begin(), h.ids.end());
  std::reverse(h.tests.begin(), h.tests.end());
  index = at < 0 ? -1 : int(h.ids.size()) - 1 - at;
  return h;
}

TestWriter::TestWriter(db::Connection &plant, const QString &user, bool withLimits)
    : update_(plant.prepare(QString("UPDATE HISTORY SET Status = ?, %1Modified = ?, ModifiedBy = ? WHERE %2 = ?")
                                .arg(withLimits ? "UR_Limit = ?, UA_Limit = ?, LA_Limit = ?, LR_Limit = ?, " : "",
                                     db::quoteIdentifier(db::kRowIdColumn)),
                            "recalculating the history of an exam")),
      withLimits_(withLimits),
      statusDef_(historyField(plant, "Status")),
      limitDef_(historyField(plant, "UR_Limit")) {
  const int stamp = withLimits ? 6 : 2;
  update_.bind(stamp, db::encodeValue(historyField(plant, "Modified"), QDateTime::currentDateTimeUtc()));
  update_.bind(stamp + 1,
               db::encodeValue(historyField(plant, "ModifiedBy"), user.isEmpty() ? QString("(unknown)") : user));
}

void TestWriter::write(qint64 rowId, const WalkTest &test) {
  int column = 1;
  update_.bind(column++, encodedStatus(test.status));
  if (withLimits_)
    for (LimitKind kind : kLimitKinds) update_.bind(column++, encodedLimit(test.limits[kind]));
  update_.bind(column + 2, rowId);  // the stamp keeps the values bound at the start
  update_.exec();
}

QVariant TestWriter::encodedLimit(const std::optional<Decimal> &limit) {
  if (!limit) return {};
  auto it = encoded_.find(*limit);
  if (it == encoded_.end()) it = encoded_.emplace(*limit, db::encodeValue(limitDef_, decimalValue(limit))).first;
  return it->second;
}

QVariant TestWriter::encodedStatus(const QString &status) {
  auto it = statuses_.find(status);
  if (it == statuses_.end()) it = statuses_.emplace(status, db::encodeValue(statusDef_, status)).first;
  return it->second;
}

} // namespace quenda::plan
