#pragma once
#include <QString>

namespace quenda::cli {

class CliSession;
struct TransferKind;

struct ImportOptions {
  bool dryRun = false;        // check everything, then roll back
  bool allowSameDay = false;  // take a test on a day its exam has one already (a retest)
};

// Imports one CSV file of a kind into the open plant/unit (exam definitions: the data folder),
// through the data module's rules, in one transaction: every row or none. A bad row stops the
// import with CliFailure "FILE:LINE: field: reason". Returns the number of rows.
int ImportFile(CliSession &session, const TransferKind &kind, const QString &path, ImportOptions options);

} // namespace quenda::cli
