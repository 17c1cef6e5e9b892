#pragma once
#include <QString>

namespace quenda {

// Passwords are kept only as salted Argon2id hashes (libsodium's self-describing string
// format, at most 127 characters), never in clear.
QString HashPassword(const QString &password);

// True when password matches the stored hash. An empty or malformed hash matches nothing.
bool VerifyPassword(const QString &storedHash, const QString &password);

} // namespace quenda
