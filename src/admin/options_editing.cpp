#include "admin/options_editing.h"
#include "base/prompts.h"
#include "shell/data_module.h"
#include "shell/try_edit.h"

namespace quenda {

OptionsEditing::OptionsEditing(TdmOps &dm, int right) : dm_(dm), right_(right) {}

bool OptionsEditing::editing() const {
  const db::DatasetState state = dm_.tblOptions.state();
  return state != db::DatasetState::Browse && state != db::DatasetState::Inactive;
}

bool OptionsEditing::locked() const { return dm_.OptionsLocked(); }

void OptionsEditing::primary() {
  db::Table &options = dm_.tblOptions;
  if (editing()) {
    dm_.PostAndClearTag(options);
    return;
  }
  if (locked() || !options.isActive() || options.isEmpty()) return;
  if (!dm_.HasRight(right_)) return;
  if (TryEdit(options, 2, true)) dm_.SetStickyTag(options, true);
}

bool OptionsEditing::saveAndClose() {
  if (!editing() || locked()) return false;
  dm_.PostAndClearTag(dm_.tblOptions);
  return true;
}

bool OptionsEditing::closeOrCancel() {
  if (!editing()) return true;
  if (!ConfirmCancelChanges()) return false;
  dm_.SetStickyTag(dm_.tblOptions, false);
  dm_.tblOptions.cancel();
  return false;
}

void OptionsEditing::closeForLogout() { dm_.PostPending(dm_.tblOptions); }

} // namespace quenda
