/*
 * Signs and verifies update files with detached Ed25519 signatures in libsodium's prehashed mode.
 * Each file is streamed through a 64 KiB buffer after a header made of a fixed domain line and the
 * file's name. hashFile builds that message for both signing and verifying, so a signature only
 * verifies when the same name and bytes are hashed again. Keys and signatures travel as text files
 * that KeyFileText writes and ReadKeyFile reads back. Every entry point that touches the library
 * first calls ensureSodium.
 */
#include "admin/update_signature.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sodium.h>

namespace quenda {

namespace {

// Separates this use of the keys from any other, and the name from the bytes.
constexpr char kDomain[] = "Quenda update file\n";

// The function-local static runs sodium_init only on the first call, and the language makes that
// first run thread-safe. A failed start is remembered, so every later call throws as well.
void ensureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw SignatureError("The signature library cannot be started.");
}

// Feeds the name and the file's bytes to the prehashed signature state.
void hashFile(crypto_sign_state &state, const QString &path, const QString &name) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SignatureError(QString("Unable to read [%1].").arg(path));
  crypto_sign_init(&state);
  // The newline ends the name, marking where the name stops and the file's bytes begin.
  const QByteArray head = QByteArray(kDomain) + name.toUtf8() + '\n';
  crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(head.constData()), quint64(head.size()));
  char buffer[1 << 16];
  for (;;) {
    const qint64 n = file.read(buffer, sizeof buffer);
    if (n < 0) throw SignatureError(QString("Unable to read [%1].").arg(path));
    // read returns 0 at end of file, so an empty file still yields a signature over the header
    // alone.
    if (n == 0) break;
    crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(buffer), quint64(n));
  }
}

} // namespace

UpdateKeyPair GenerateUpdateKeys() {
  ensureSodium();
  UpdateKeyPair keys;
  keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
  keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(reinterpret_cast<unsigned char *>(keys.publicKey.data()),
                      reinterpret_cast<unsigned char *>(keys.secretKey.data()));
  return keys;
}

QByteArray ReadKeyFile(const QString &path, int expectedSize) {
  QFile file(path);
  // Key and signature files are a few lines; anything larger is not one.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 4096) throw SignatureError(QString("Unable to read [%1].").arg(path));
  // Only the first line that is neither blank nor a '#' comment counts. If it is not strict base64
  // of exactly expectedSize bytes, the loop stops and the function throws rather than trying later
  // lines. Trimming also drops a trailing carriage return.
  for (const QByteArray &raw : file.readAll().split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == expectedSize) return decoded.decoded;
    break;
  }
  throw SignatureError(QString("[%1] holds no valid key or signature.").arg(path));
}

QString KeyFileText(const QString &comment, const QByteArray &key) {
  return "# " + comment + "\n" + QString::fromLatin1(key.toBase64()) + "\n";
}

QByteArray SignUpdateFile(const QString &path, const QString &name, const QByteArray &secretKey) {
  ensureSodium();
  if (secretKey.size() != crypto_sign_SECRETKEYBYTES) throw SignatureError("The signing key is not an Ed25519 secret key.");
  crypto_sign_state state;
  hashFile(state, path, name);
  QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
  crypto_sign_final_create(&state, reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                           reinterpret_cast<const unsigned char *>(secretKey.constData()));
  return signature;
}

bool VerifyUpdateFile(const QString &path, const QString &name, const QByteArray &signature,
                      const QList<QByteArray> &publicKeys) {
  ensureSodium();
  if (signature.size() != crypto_sign_BYTES) return false;
  // Each key gets a fresh state and a fresh pass over the file, because the final verify step uses
  // up the state. Keys of the wrong size are skipped, a read failure ends the search with false,
  // and an empty key list yields false.
  for (const QByteArray &key : publicKeys) {
    if (key.size() != crypto_sign_PUBLICKEYBYTES) continue;
    crypto_sign_state state;
    try {
      hashFile(state, path, name);
    } catch (const SignatureError &) {
      return false;
    }
    if (crypto_sign_final_verify(&state, reinterpret_cast<const unsigned char *>(signature.constData()),
                                 reinterpret_cast<const unsigned char *>(key.constData())) == 0)
      return true;
  }
  return false;
}

bool VerifySignedFile(const QString &path, const QList<QByteArray> &publicKeys) {
  try {
    const QByteArray signature = ReadKeyFile(path + kSignatureSuffix, crypto_sign_BYTES);
    // Only the base file name is signed, so the file verifies in any folder but not after being
    // renamed.
    return VerifyUpdateFile(path, QFileInfo(path).fileName(), signature, publicKeys);
  } catch (const SignatureError &) {
    return false;
  }
}

void WriteSignatureFile(const QString &path, const QByteArray &secretKey) {
  const QString name = QFileInfo(path).fileName();
  const QByteArray signature = SignUpdateFile(path, name, secretKey);
  // QSaveFile writes to a temporary file and replaces the .sig only on commit, so a failed write
  // leaves any earlier signature as it was.
  QSaveFile out(path + kSignatureSuffix);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(KeyFileText("Signature of " + name, signature).toUtf8()) < 0 || !out.commit())
    throw SignatureError(QString("Unable to write [%1].").arg(path + kSignatureSuffix));
}

} // namespace quenda
