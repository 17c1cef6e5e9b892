/*
 * Checks a password against the stored hash, or the factory hash while none is stored.
 */
#include "admin/user_admin_key.h"
#include "shell/password_hash.h"

namespace quenda::admin {

bool AdminKey::admits(const QString &password) const {
  return VerifyPassword(effectiveHash(), password);
}

} // namespace quenda::admin
