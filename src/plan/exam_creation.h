#pragma once
#include "plan/stored_rows.h"
#include <QHash>
#include <QVariantMap>

namespace quenda::plan {

// What an exam takes over from its definition, in the order the exam editor copies it.
const QStringList &ExamFieldsFromDefinition();

// The stored values of a new exam (without its keys and place): a Normal exam, not archived,
// with the definition's settings (ExamFieldsFromDefinition, program values by name), then the
// given values, then the four limits worked out from the reference value and the next-due
// date from the last test, each unless given too. std::runtime_error when the limits of the
// reference value are too large to store.
QVariantMap NewExamValues(const QVariantMap &definition, const QVariantMap &given);

// Creates exams from their definitions straight into the stored table, inside the caller's
// transaction, for many exams at once: the values NewExamValues gives, a new key, the place
// after the component's last exam and the record stamp, written with one INSERT. The exam
// editor's creation stores the same row.
class ExamCreator {
public:
  ExamCreator(db::Connection &plant, db::Connection &ops, const QString &user);

  // The new exam's EXAM_ID. given: program values by field name; a SeqNo given takes the
  // place. std::runtime_error when no definition has the key.
  QString create(const QString &compId, const QString &examDefId, const QVariantMap &given);

private:
  const QVariantMap &definition(const QString &examDefId);
  int nextPlace(const QString &compId);

  QString user_;
  RowSelect definitions_;
  db::Statement lastPlace_;
  QStringList columns_;
  RowWrite insert_;
  QHash<QString, QVariantMap> read_;  // definitions by key, each read once
};

} // namespace quenda::plan
