/*
 * Puts the current row into edit through TryEdit with kLockAttempts tries, and tags it sticky only
 * when that edit succeeded.
 */
#include "plan/windows/sticky_edit.h"
#include "db/dataset.h"
#include "shell/data_module.h"
#include "shell/try_edit.h"

namespace quenda::plan {

void EditCurrentRow(TdmOps &dm, db::Dataset &dataset, int right) {
  if (dataset.state() != db::DatasetState::Browse || dataset.isEmpty() || !dm.HasRight(right)) return;
  if (TryEdit(dataset, kLockAttempts, true)) dm.SetStickyTag(dataset, true);
}

} // namespace quenda::plan
