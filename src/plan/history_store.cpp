/*
 * Reads and writes the history rows that a status walk works on, through statements prepared once
 * on the plant connection. HistoryFields supplies the catalog's column definitions, so values are
 * decoded and encoded by their stored types. HistoryReader reads every test of an exam oldest
 * first, or reads newest first only as far as needed to place an unsaved test in the sequence.
 * TestWriter updates each walked test's status, its four limits when asked, and a modification
 * stamp bound once at construction.
 */
#include "plan/history_store.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/value_codec.h"
#include "plan/plan_codes.h"
#include <QDateTime>
#include <algorithm>
#include <limits>

namespace quenda::plan {

// The history's fields by name, read from the catalog once.
class HistoryFields {
public:
  explicit HistoryFields(db::Connection &plant) : fields_(plant.catalog().fields("HISTORY")) {}
  // Names match case-insensitively; an unknown name throws std::logic_error.
  db::FieldDef operator()(const QString &name) const {
    for (const db::FieldDef &f : fields_)
      if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f;
    throw std::logic_error(("The history has no field " + name).toStdString());
  }

private:
  QList<db::FieldDef> fields_;
};

namespace {


// The order text's %1 becomes the row id column, so tests of the same date stay in row order.
// Result columns: 0 row id, 1 date, 2 baseline flag, 3 value.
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

HistoryReader::HistoryReader(db::Connection &plant) : HistoryReader(plant, HistoryFields(plant)) {}

HistoryReader::HistoryReader(db::Connection &plant, const HistoryFields &field)
    : dateDef_(field("Test_Date")), baselineDef_(field("Reference_Test")), valueDef_(field("Measured_Value")),
      ascending_(selectTests(plant, "Test_Date, %1")),
      descending_(selectTests(plant, "Test_Date DESC, %1 DESC")) {}

template <class Keep>
void HistoryReader::read(db::Statement &select, const QVariant &examId, Keep keep) {
  // Reset before binding and again afterwards, because keep can stop the read midway and leave the
  // statement open.
  select.reset();
  select.bind(1, examId);
  while (select.step()) {
    WalkTest t;
    t.testDate = db::decodeValue(dateDef_, select.value(1)).toDate();
    t.referenceTest = db::decodeValue(baselineDef_, select.value(2)).toBool();
    const QVariant value = db::decodeValue(valueDef_, select.value(3));
    // A NULL value leaves t.value empty.
    if (!value.isNull()) t.value = value.value<Decimal>();
    // keep returns false to end the read early.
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

// Reads newest first, places the unsaved test (row id 0) by its date and stops once enough is
// read; index receives its position in the returned oldest-first order.
History HistoryReader::withNewTest(const QVariant &examId, const WalkTest &test, int testType, int referenceType,
                                   int &index) {
  // Tests without a date come first in the history, like empty values in every index.
  const auto day = [](const QDate &date) { return date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min(); };
  const qint64 newDay = day(test.testDate);
  History h;  // newest first while reading
  int at = -1;
  bool baselineSeen = false;  // at or before the new test
  const auto place = [&] {
    at = int(h.ids.size());
    h.ids.push_back(0);
    h.tests.push_back(test);
    baselineSeen = test.referenceTest;
  };
  // Whether the tests read so far suffice.
  const auto enough = [&] {
    // Enough means the new test and at least two older tests have been read.
    if (at < 0 || int(h.ids.size()) - at < 3) return false;  // the new test and the two before it
    // A walk starts at the new test unless a test follows it in a Baseline exam: then at the
    // nearest baseline test (the first test without one).
    const bool testFollows = at > 0;
    return !testFollows || testType == TestType::PassFail || referenceType != kReferenceBaseline || baselineSeen;
  };
  read(descending_, examId, [&](qint64 id, WalkTest &&stored) {
    // Placed before the first stored test on the same day or earlier, so the new test comes after
    // stored tests of its own date.
    if (at < 0 && day(stored.testDate) <= newDay) place();
    // baselineSeen covers the new test and the tests older than it.
    if (at >= 0) baselineSeen = baselineSeen || stored.referenceTest;
    h.ids.push_back(id);
    h.tests.push_back(std::move(stored));
    return !enough();
  });
  // When no stored test is on or before its day, or none exists, the new test goes to the oldest
  // end; an empty history gives index 0.
  if (at < 0) place();  // before every stored test
  std::reverse(h.ids.begin(), h.ids.end());
  std::reverse(h.tests.begin(), h.tests.end());
  // Read order [s3, new, s2, s1] gives at 1, reversed [s1, s2, new, s3], and index 4 - 1 - 1 = 2.
  index = int(h.ids.size()) - 1 - at;
  return h;
}

TestWriter::TestWriter(db::Connection &plant, const QString &user, bool withLimits)
    : TestWriter(plant, HistoryFields(plant), user, withLimits) {}

TestWriter::TestWriter(db::Connection &plant, const HistoryFields &field, const QString &user, bool withLimits)
    : update_(plant.prepare(QString("UPDATE HISTORY SET Status = ?, %1Modified = ?, ModifiedBy = ? WHERE %2 = ?")
                                .arg(withLimits ? "UR_Limit = ?, UA_Limit = ?, LA_Limit = ?, LR_Limit = ?, " : "",
                                     db::quoteIdentifier(db::kRowIdColumn)),
                            "recalculating the history of an exam")),
      withLimits_(withLimits),
      statusDef_(field("Status")),
      limitDef_(field("UR_Limit")) {
  // Parameter positions: with limits, status 1, limits 2 to 5, Modified 6, ModifiedBy 7 and row id
  // 8; without, status 1, Modified 2, ModifiedBy 3 and row id 4.
  const int stamp = withLimits ? 6 : 2;
  update_.bind(stamp, db::encodeValue(field("Modified"), QDateTime::currentDateTimeUtc()));
  update_.bind(stamp + 1, db::encodeValue(field("ModifiedBy"), user.isEmpty() ? QString("(unknown)") : user));
}

void TestWriter::write(qint64 rowId, const WalkTest &test) {
  int column = 1;
  update_.bind(column++, encodedStatus(test.status));
  if (withLimits_)
    for (LimitKind kind : kLimitKinds) update_.bind(column++, encodedLimit(test.limits[kind]));
  // column has passed status and limits (6 or 2), so +2 skips the two stamp parameters: 8 or 4.
  update_.bind(column + 2, rowId);  // the stamp keeps the values bound at the start
  update_.exec();
}

// Each distinct limit is encoded once and kept in encoded_; an empty limit binds a null value.
QVariant TestWriter::encodedLimit(const std::optional<Decimal> &limit) {
  if (!limit) return {};
  auto it = encoded_.find(*limit);
  if (it == encoded_.end()) it = encoded_.emplace(*limit, db::encodeValue(limitDef_, decimalValue(limit))).first;
  return it->second;
}

// Encoded statuses are cached in the same way, one entry per distinct letter.
QVariant TestWriter::encodedStatus(const QString &status) {
  auto it = statuses_.find(status);
  if (it == statuses_.end()) it = statuses_.emplace(status, db::encodeValue(statusDef_, status)).first;
  return it->second;
}

} // namespace quenda::plan
