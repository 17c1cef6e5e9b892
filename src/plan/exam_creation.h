#pragma once
#include "plan/exam_limits.h"
#include "plan/stored_rows.h"
#include <QHash>
#include <array>
#include <QVariantMap>

namespace quenda::plan {

// What an exam takes over from its definition, in the order the exam editor copies it.
const QStringList &ExamFieldsFromDefinition();

// Creates exams from their definitions straight into the stored table, inside the caller's
// transaction, for many exams at once: a Normal exam, not archived, with the definition's
// settings, then the values given, then the four limits worked out from the reference value
// and the next-due date from the last test, each unless given too; a new key, the place after
// the component's last exam and the record stamp. One INSERT per exam; the exam editor's
// creation stores the same row.
class ExamCreator {
public:
  ExamCreator(db::Connection &plant, db::Connection &ops, const QString &user);

  // The new exam's EXAM_ID. given: program values by field name; a SeqNo given takes the
  // place. std::runtime_error when no definition has the key, or when the limits of the
  // reference value are too large to store.
  QString create(const QString &compId, const QString &examDefId, const QVariantMap &given);

private:
  using Row = QVariantList;  // an exam's values, in the order of columns_
  const Row &definition(const QString &examDefId);
  int &lastPlace(const QString &compId);
  int at(const QString &column) const;
  void workOut(Row &exam, const QVariantMap &given) const;

  QString user_;
  RowSelect definitions_;
  db::Statement lastPlace_;
  QStringList columns_;
  QHash<QString, int> positions_;
  struct Places {  // of the columns the limits and the next-due date are worked out from
    PerLimit<std::array<int, 4>> limit;  // by LimitField
    int reference, lastTest, intervalCount, intervalUnit, nextDue;
    int modified, modifiedBy;  // the record stamp, bound once
  } places_;
  RowWrite insert_;
  QHash<QString, int> lastPlaces_;  // the highest SeqNo by COMP_ID, of the components met
  QHash<QString, Row> read_;  // definitions by key, each read once, as exam rows
};

} // namespace quenda::plan
