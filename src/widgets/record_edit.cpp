/*
 * Holds one program-wide edit starter in a function-local static that setRecordEditStarter
 * replaces. editRecord calls the starter when one is set and otherwise the dataset's own edit.
 * startRecordEdit edits only an enabled, open, auto-editing source that is browsing, then reports
 * the dataset's editing state.
 */
#include "widgets/record_edit.h"
#include "db/data_source.h"
#include "db/dataset.h"

namespace quenda::widgets {

namespace {
RecordEditStarter &starter() {
  static RecordEditStarter installed;
  return installed;
}
} // namespace

void setRecordEditStarter(RecordEditStarter editStarter) { starter() = std::move(editStarter); }

bool editRecord(db::Dataset &dataset) {
  if (starter())
    return starter()(dataset);
  dataset.edit();
  return dataset.isEditing();
}

bool startRecordEdit(db::DataSource &source) {
  db::Dataset *dataset = source.isEnabled() ? source.dataset() : nullptr;
  if (!dataset || !dataset->isActive())
    return false;
  if (source.autoEdit() && dataset->state() == db::DatasetState::Browse)
    editRecord(*dataset);
  return dataset->isEditing();
}

} // namespace quenda::widgets
