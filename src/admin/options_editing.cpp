/*
 * Drives the options window's Edit, Save and Cancel on the data module's options table. Whether it
 * is editing is read from the table's state each time, so the object keeps only the data module
 * and the right. Entering edit sets the sticky tag. Every save goes through rangeProblem before
 * PostAndClearTag, and every cancel clears the sticky tag before cancelling the record.
 */
#include "admin/options_editing.h"
#include "base/prompts.h"
#include "db/field.h"
#include "shell/data_module.h"
#include "shell/try_edit.h"

namespace quenda {

OptionsEditing::OptionsEditing(TdmOps &dm, int right) : dm_(dm), right_(right) {}

bool OptionsEditing::editing() const {
  const db::DatasetState state = dm_.tblOptions.state();
  // Edit, Insert and similar states count as editing; Browse and Inactive do not.
  return state != db::DatasetState::Browse && state != db::DatasetState::Inactive;
}

bool OptionsEditing::locked() const { return dm_.OptionsLocked(); }

QString OptionsEditing::rangeProblem() const {
  const db::Table &options = dm_.tblOptions;
  // A missing or null field passes. A DBIDLEMINS of 0 is outside 1..9999 and so is broken.
  const auto outside = [&](const char *field, int low, int high) {
    const db::Field *f = options.findField(field);
    return f && !f->isNull() && (f->asInteger() < low || f->asInteger() > high);
  };
  // The checks run in this order and stop at the first broken one, so the company name is reported
  // before any range.
  if (const db::Field *name = options.findField("CONAME"); name && name->asString().trimmed().isEmpty())
    return "Enter the company name.";
  if (outside("DBIDLEMINS", kMinRecordIdleMinutes, kMaxMinutes))
    return QString("Post open records after %1 to %2 minutes.").arg(kMinRecordIdleMinutes).arg(kMaxMinutes);
  if (outside("APIDLEMINS", kMinAppIdleMinutes, kMaxMinutes))
    return QString("Close windows and Logout after %1 to %2 minutes.").arg(kMinAppIdleMinutes).arg(kMaxMinutes);
  if (outside("P_PlotLastN", kMinPlotLastN, kMaxPlotLastN))
    return QString("Plot last %1 to %2 points.").arg(kMinPlotLastN).arg(kMaxPlotLastN);
  return {};
}

bool OptionsEditing::postChecked() {
  const QString problem = rangeProblem();
  if (!problem.isEmpty()) {
    ErrorBox(problem);
    return false;
  }
  dm_.PostAndClearTag(dm_.tblOptions);
  return true;
}

void OptionsEditing::primary() {
  db::Table &options = dm_.tblOptions;
  if (editing()) {
    postChecked();
    return;
  }
  if (locked() || !options.isActive() || options.isEmpty()) return;
  if (!dm_.HasRight(right_)) return;
  // The sticky tag is set only once TryEdit has put the record into edit state.
  if (TryEdit(options, 2, true)) dm_.SetStickyTag(options, true);
}

bool OptionsEditing::saveAndClose() {
  if (!editing() || locked()) return false;
  return postChecked();
}

bool OptionsEditing::closeOrCancel() {
  if (!editing()) return true;
  if (!ConfirmCancelChanges()) return false;
  dm_.SetStickyTag(dm_.tblOptions, false);
  dm_.tblOptions.cancel();
  // After a cancel the window stays open, showing the record in browse.
  return false;
}

void OptionsEditing::closeForLogout() {
  // Nobody is there to correct a value out of range: such an edit is dropped.
  if (editing() && !rangeProblem().isEmpty()) {
    dm_.SetStickyTag(dm_.tblOptions, false);
    dm_.tblOptions.cancel();
    return;
  }
  // Values that keep their ranges are left to the data module to settle.
  dm_.SettlePending(dm_.tblOptions);
}

} // namespace quenda
