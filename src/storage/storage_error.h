#pragma once
#include <QString>
#include <stdexcept>

namespace quenda::storage {

// A failure of the structure files, the structure check or the table-file helpers. The text
// is shown to the user as it is.
class StorageError : public std::runtime_error {
public:
  explicit StorageError(const QString &message) : std::runtime_error(message.toStdString()) {}
  QString text() const { return QString::fromUtf8(what()); }
};

} // namespace quenda::storage
