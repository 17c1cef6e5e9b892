#pragma once
#include <QString>

namespace quenda::cli {

class CliSession;
struct TransferKind;

// Imports one CSV file of a kind into the open plant/unit (exam definitions: the data folder),
// through the data module's rules, in one transaction: every row or none. A bad row stops the
// import with CliFailure "FILE:LINE: field: reason". With dryRun everything is checked and
// then rolled back. Returns the number of rows.
int ImportFile(CliSession &session, const TransferKind &kind, const QString &path, bool dryRun);

} // namespace quenda::cli
