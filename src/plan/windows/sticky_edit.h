#pragma once

namespace quenda {

class TdmOps;

namespace db {
class Dataset;
}

namespace plan {

// How often the plan windows try a record another user has locked before giving up.
inline constexpr int kLockAttempts = 2;

// The plan windows' Edit command: the current row of a dataset in browse goes into edit under
// its record lock and stays there across scrolls until posted or cancelled. Nothing happens
// without a row, while the dataset is already editing, or when the user lacks `right`.
void EditCurrentRow(TdmOps &dm, db::Dataset &dataset, int right);

} // namespace plan
} // namespace quenda
