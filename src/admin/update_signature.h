#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace quenda {

// Detached Ed25519 signatures of update files. A file "NAME" on the update server comes with
// "NAME.sig"; it is accepted only when that signature verifies with one of the keys the
// installation trusts. The signature covers the file's name and its bytes (hashed as they are
// read, so an installer of any size needs no more memory than a buffer), so a signed file
// cannot be offered under another file's name.
//
// Key and signature files are short text files: '#' lines are comments, the one other line
// is the key or signature in base64 (a public key of 32 bytes, a secret key of 64 bytes, a
// signature of 64 bytes).

class SignatureError : public std::runtime_error {
public:
  explicit SignatureError(const QString &text) : std::runtime_error(text.toStdString()) {}
  QString text() const { return QString::fromUtf8(what()); }
};

constexpr char kSignatureSuffix[] = ".sig";

struct UpdateKeyPair {
  QByteArray publicKey;
  QByteArray secretKey;
};

UpdateKeyPair GenerateUpdateKeys();

// The key or signature text of a file as described above; SignatureError when the file
// cannot be read or holds no base64 line of the expected size.
QByteArray ReadKeyFile(const QString &path, int expectedSize);
QString KeyFileText(const QString &comment, const QByteArray &key);

// The signature of the file's bytes under the name; SignatureError when it cannot be read.
QByteArray SignUpdateFile(const QString &path, const QString &name, const QByteArray &secretKey);
// True when the signature verifies with one of the keys.
bool VerifyUpdateFile(const QString &path, const QString &name, const QByteArray &signature,
                      const QList<QByteArray> &publicKeys);

// Verifies "path" with "path.sig" beside it under the file's own name; false when either is
// missing, unreadable or the signature does not verify.
bool VerifySignedFile(const QString &path, const QList<QByteArray> &publicKeys);
// Writes "path.sig" for the file; SignatureError when it cannot.
void WriteSignatureFile(const QString &path, const QByteArray &secretKey);

} // namespace quenda
