/*
 * Reads the service account and administration hashes from the program folder's settings file. If
 * any step fails, every field that was not yet read stays empty.
 */
#include "shell/program_config.h"
#include "base/ini_file.h"

namespace quenda {

ProgramConfig ProgramConfig::read(const QString &homeDir) {
  ProgramConfig config;
  try {
    const IniFile ini = IniFile::load(fileName(homeDir));
    // The user name is trimmed and upper-cased; a missing key gives an empty string.
    config.serviceUserName = ini.value("Security", "ServiceUserName").value_or(QString()).trimmed().toUpper();
    config.servicePasswordHash = ini.value("Security", "ServicePasswordHash").value_or(QString()).trimmed();
    config.factoryAdminPasswordHash = ini.value("Security", "AdminPasswordHash").value_or(QString()).trimmed();
  } catch (const std::exception &) {
    // An unreadable file leaves everything it guards disabled.
  }
  return config;
}

} // namespace quenda
