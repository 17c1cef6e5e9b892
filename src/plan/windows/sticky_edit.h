#pragma once

namespace quenda {

class TdmOps;

namespace db {
class Dataset;
}

namespace plan {

// The plan windows' Edit command: the current row of a dataset in browse goes into edit under
// its record lock and stays there across scrolls until posted or cancelled. Nothing happens
// without a row, while the dataset is already editing, or when the user lacks `right`.
void EditCurrentRow(TdmOps &dm, db::Dataset &dataset, int right);

} // namespace plan
} // namespace quenda
