#pragma once
#include "cli/cli_context.h"
#include "cli/command_line.h"
#include "cli/terminal_ui.h"
#include "plan/plan_codes.h"
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <memory>

namespace quenda {
class TdmOps;
}

namespace quenda::cli {

// One command's session on a data folder: the same data module as the program, with the
// batch tool's prompter and dialogs installed for as long as it lives. Every step that fails
// throws CliFailure with its exit code; the program's own message has gone to standard error.
class CliSession {
public:
  CliSession(CliContext &context, const CommandLine &line);
  ~CliSession();
  CliSession(const CliSession &) = delete;
  CliSession &operator=(const CliSession &) = delete;

  TdmOps &dm() { return *dm_; }
  TerminalPrompter &prompter() { return prompter_; }
  CliContext &context() { return context_; }
  const CommandLine &line() const { return line_; }
  QString dataFolder() const { return dataFolder_; }

  // Data folder (created when asked), login, the checked operations database and, when
  // withPlant, the plant/unit of --plant and --unit.
  void open(bool withPlant);
  // The data folder and the login alone: its structures are left as they are (for checking).
  void openUnchecked();
  // Prepares the data folder as a first start does: the folder (created without asking), its
  // core data, checked structures and revision. No login: a new folder has no users yet.
  void initialise();
  // Stops with the program's permission message and exit code 3 unless the user has the right.
  void requireRight(int right);
  // Whether the command has run longer than --timeout allows (never without it).
  bool pastDeadline() const { return deadline_ && deadline_->hasExpired(); }
  // After a rule said no: exit code 3 when it was the permission message, 4 when a record was
  // locked elsewhere, else 1.
  [[noreturn]] void refused(const QString &fallback);

private:
  void openDataFolder(bool create);
  void login();
  void openOps();
  void openPlant();
  QString password(const QString &user);
  void limitQueries();

  CliContext &context_;
  const CommandLine &line_;
  TerminalPrompter prompter_;
  TerminalShellUi ui_;
  std::unique_ptr<QTemporaryDir> config_;
  QString dataFolder_;
  std::unique_ptr<TdmOps> dm_;
  TComponentView componentsView_ = cvPump;  // the view the plant was opened with
  std::optional<QDeadlineTimer> deadline_;  // --timeout, counted from the start
};

} // namespace quenda::cli
