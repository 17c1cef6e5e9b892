/*
 * Hashes and checks passwords with libsodium's Argon2id string functions, using the interactive
 * cost limits. The library is started once, on the first call to either function.
 */
#include "shell/password_hash.h"
#include <sodium.h>
#include <stdexcept>

namespace quenda {

namespace {
void ensureSodium() {
  // A function-local static runs sodium_init only once; a failed start is remembered, so every
  // later call throws too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("The password library could not be initialised.");
}
} // namespace

QString HashPassword(const QString &password) {
  ensureSodium();
  QByteArray utf8 = password.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  const int rc = crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()),
                                   crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                   crypto_pwhash_MEMLIMIT_INTERACTIVE);
  // The UTF-8 copy of the clear password is wiped as soon as hashing is done, whether or not it
  // succeeded.
  sodium_memzero(utf8.data(), std::size_t(utf8.size()));
  if (rc != 0) throw std::runtime_error("Not enough memory to protect the password.");
  return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString &storedHash, const QString &password) {
  ensureSodium();
  const QByteArray hash = storedHash.trimmed().toLatin1();
  // A valid hash string is shorter than crypto_pwhash_STRBYTES; anything that long or longer is
  // refused before it reaches the library.
  if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  QByteArray utf8 = password.toUtf8();
  const bool ok = crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                           quint64(utf8.size())) == 0;
  sodium_memzero(utf8.data(), std::size_t(utf8.size()));
  return ok;
}

} // namespace quenda
