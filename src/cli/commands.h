#pragma once
#include "cli/cli_context.h"
#include "cli/command_line.h"
#include <QSet>
#include <QStringList>
#include <functional>

namespace quenda::cli {

// One command of the batch tool: its words ("user add"), what --help prints, the options it
// takes besides the common ones, and how many arguments follow its words.
struct Command {
  QString words;
  QString usage;
  QString help;
  QSet<QString> options;
  int minArgs = 0;
  int maxArgs = 0;
  std::function<int(CliContext &, const CommandLine &, const QStringList &args)> run;
};

// The commands of each area, registered in RunCli.
QList<Command> AdminCommands();
QList<Command> TransferCommands();
QList<Command> SheetCommands();
QList<Command> PlotCommands();
QList<Command> MaintenanceCommands();
QList<Command> DemoCommands();
QList<Command> BackupCommands();
QList<Command> ReportCommands();
QList<Command> UpdateCommands();

} // namespace quenda::cli
