/*
 * Shows a message box with the last editor's name and the modification date of the current record.
 */
#include "shell/record_stamp.h"
#include "base/prompts.h"
#include "db/dataset.h"

namespace quenda {

void ShowRecordStamp(db::Dataset &dataset) {
  const db::Field *by = dataset.findField("ModifiedBy");
  const db::Field *when = dataset.findField("Modified");
  // Both stamp fields and a current record are needed; otherwise nothing is shown.
  if (by == nullptr || when == nullptr || dataset.isEmpty()) return;
  InformationBox("Record last modified by " + by->asString().trimmed() + " on " +
                 when->asDate().toString("yyyy-MM-dd"));
}

} // namespace quenda
