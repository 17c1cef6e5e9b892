#pragma once
#include <stdexcept>
#include <QString>

namespace quenda::cli {

// What the batch tool returns to the shell.
enum ExitCode : int {
  kDone = 0,
  kBadInput = 1,   // bad input, or refused by a rule
  kUsage = 2,      // the command line itself is wrong
  kRefused = 3,    // login or rights refused
  kLocked = 4,     // a record locked by another workstation
};

// Ends a command with an exit code; the text (when any) goes to standard error.
class CliFailure : public std::runtime_error {
public:
  CliFailure(ExitCode code, const QString &text)
      : std::runtime_error(text.toStdString()), code_(code), text_(text) {}
  ExitCode code() const { return code_; }
  QString text() const { return text_; }

private:
  ExitCode code_;
  QString text_;
};

} // namespace quenda::cli
