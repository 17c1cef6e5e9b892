#pragma once
#include <QString>

namespace quenda {

// Settings of the program folder that must not live in code: the service account and the
// factory administration password. Only hashes are stored ("QuendaProgram.ini", section
// "Security"). A missing entry disables what it guards.
struct ProgramConfig {
  QString serviceUserName;
  QString servicePasswordHash;
  QString factoryAdminPasswordHash;

  static QString fileName(const QString &homeDir) { return homeDir + "QuendaProgram.ini"; }
  static ProgramConfig read(const QString &homeDir);
};

} // namespace quenda
