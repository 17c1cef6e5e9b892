/*
 * Builds an UpdateServerConfig from the "Updates" section of the program folder's configuration
 * file, trimming values and turning relative file names into paths in the program folder. If the
 * file cannot be read, the defaults stand with only the maker's key. publicKeys then loads each
 * named key file at libsodium's signing public-key length and leaves out files that fail.
 */
#include "admin/update_config.h"
#include "admin/update_signature.h"
#include "base/ini_file.h"
#include "shell/program_config.h"
#include <QDir>
#include <sodium.h>

namespace quenda {

namespace {
constexpr char kSection[] = "Updates";
constexpr char kMakerKey[] = "QuendaUpdate.pub";

QString inProgramFolder(const QString &homeDir, const QString &name) {
  return name.isEmpty() ? QString() : QDir(homeDir).absoluteFilePath(name);
}
} // namespace

UpdateServerConfig UpdateServerConfig::read(const QString &homeDir) {
  UpdateServerConfig config;
  // Set before loading, so an unreadable file still leaves the maker's key to verify with.
  config.keyFiles = {inProgramFolder(homeDir, kMakerKey)};
  IniFile ini;
  try {
    ini = IniFile::load(ProgramConfig::fileName(homeDir));
  } catch (const IniFileError &) {
    return config;  // unreadable: no server to reach
  }
  const auto text = [&](const char *key, const QString &fallback) {
    return ini.value(kSection, key).value_or(fallback).trimmed();
  };
  config.host = text("Host", QString());
  bool ok = false;
  // Only a number from 1 to 65535 is taken; "0", "70000" or "abc" leave port 21.
  const int port = text("Port", "21").toInt(&ok);
  if (ok && port > 0 && port < 65536) config.port = port;
  config.user = text("User", QString());
  // Kept as written: blanks may belong to a password.
  config.password = ini.value(kSection, "Password").value_or(QString());
  config.folder = text("Folder", config.folder);
  // An empty CAFile stays empty through inProgramFolder, which selects the system's certificate
  // store.
  config.caFile = inProgramFolder(homeDir, text("CAFile", QString()));
  // "a.pub, b.pub" gives two key paths; only a missing Keys entry falls back to the maker's key,
  // so a present but blank one leaves no key files.
  const QStringList keys = text("Keys", kMakerKey).split(',', Qt::SkipEmptyParts);
  config.keyFiles.clear();
  for (const QString &key : keys) config.keyFiles << inProgramFolder(homeDir, key.trimmed());
  config.installation = text("Installation", QString());
  return config;
}

QList<QByteArray> UpdateServerConfig::publicKeys() const {
  QList<QByteArray> keys;
  for (const QString &file : keyFiles) {
    try {
      // ReadKeyFile is asked for a key of crypto_sign_PUBLICKEYBYTES, the size of a libsodium
      // signing public key.
      keys << ReadKeyFile(file, crypto_sign_PUBLICKEYBYTES);
    } catch (const SignatureError &) {
      // A key that cannot be read verifies nothing; the others still may.
    }
  }
  return keys;
}

} // namespace quenda
