#pragma once

namespace quenda::db {
class Dataset;
}

namespace quenda {

// Tells who changed the current record last and when, for datasets that keep the stamp
// fields "ModifiedBy" and "Modified"; does nothing for others or an empty dataset.
void ShowRecordStamp(db::Dataset &dataset);

} // namespace quenda
