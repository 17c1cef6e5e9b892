#pragma once
#include <QString>
#include <utility>

namespace quenda::admin {

// The password that guards the user accounts window. The data folder keeps its hash with the
// default rights; while it keeps none, the factory password of the program folder's settings
// applies, so a fresh data folder can still be administered.
class AdminKey {
public:
  AdminKey(QString storedHash, QString factoryHash)
      : stored_(std::move(storedHash).trimmed()), factory_(std::move(factoryHash).trimmed()) {}

  // The hash in force: the stored one, else the factory one (empty when neither exists, and
  // then no password is admitted).
  QString effectiveHash() const { return stored_.isEmpty() ? factory_ : stored_; }
  bool usesFactoryPassword() const { return stored_.isEmpty(); }
  bool admits(const QString &password) const;

private:
  QString stored_;
  QString factory_;
};

} // namespace quenda::admin
