#pragma once
#include <QString>
#include <QTextStream>
#include <functional>
#include <optional>

namespace quenda::cli {

// What a run of the batch tool is given by the process around it; tests give their own.
struct CliContext {
  QString programDir;  // where the structure files, scripts and CoreData lie
  QTextStream &out;
  QTextStream &err;
  // An environment variable; empty when unset.
  std::function<QString(const char *name)> env;
  // Asks for a secret on the terminal without echo; nullopt when there is no terminal.
  std::function<std::optional<QString>(const QString &prompt)> readSecret;
  // Standard error is a terminal: long work shows progress there.
  bool progress = false;
};

// Runs one command line (without the program name) and returns its exit code.
int RunCli(const QStringList &args, CliContext &context);

} // namespace quenda::cli
