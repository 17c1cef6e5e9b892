#pragma once
#include <functional>

namespace quenda::db {
class DataSource;
class Dataset;
} // namespace quenda::db

namespace quenda::widgets {

// How controls, grids and navigators put a record into edit state when the user starts
// changing it. The program installs the lock retry its Edit commands use, so typing,
// double-clicking and the Edit button meet another workstation's lock alike. A starter
// returns whether the record is being edited afterwards; without one the dataset's own edit
// runs and a lock error travels to the caller.
using RecordEditStarter = std::function<bool(db::Dataset &)>;
void setRecordEditStarter(RecordEditStarter starter);

// Puts the dataset into edit state through the installed starter.
bool editRecord(db::Dataset &dataset);
// For a change the user makes in a control: edits the source's record when the source is
// enabled, open, browsing and edits automatically. True when the record is being edited or
// inserted afterwards.
bool startRecordEdit(db::DataSource &source);

} // namespace quenda::widgets
