/*
 * Makes an exam change wait for a reason from the user, and tells when an edit alters what judged
 * already logged tests.
 */
#include "plan/change_reasons.h"
#include "base/prompts.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/table.h"
#include "plan/exam_limits.h"
#include <algorithm>

namespace quenda::plan {

void RequireChangeReason(db::Table &table) {
  const std::optional<QString> reason = AskChangeReason();
  if (!reason) throw db::Abort();
  table.setChangeReason(*reason);
}

bool ChangesJudgementOfLoggedTests(db::Table &exams) {
  if (exams.state() != db::DatasetState::Edit) return false;
  QStringList fields{"Reference_Value"};
  for (LimitKind kind : kLimitKinds) fields << limitFieldName(kind, LimitField::Limit);
  // Only an exam in Edit state whose reference value or a limit field was changed goes on to the
  // history query.
  if (std::none_of(fields.cbegin(), fields.cend(), [&](const QString &f) { return exams.isChanged(exams.fieldByName(f)); }))
    return false;
  db::Statement tests = exams.connection().prepare("SELECT 1 FROM HISTORY WHERE EXAM_ID = ? LIMIT 1");
  tests.bind(1, exams.fieldByName("EXAM_ID").value());
  // One HISTORY row with the exam's EXAM_ID is enough; LIMIT 1 stops at it.
  const bool any = tests.step();
  tests.reset();
  return any;
}

} // namespace quenda::plan
