// The command dispatch of the batch tool: finds the command, answers --help, checks the
// options and maps failures to exit codes.
#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/exit_codes.h"
#include "db/db_error.h"
#include "db/error_codes.h"

namespace quenda::cli {

namespace {

const char *kCommonHelp =
    "Common options:\n"
    "  --data DIR          the data folder (default: this workstation's, else the default one)\n"
    "  --plant CODE        the plant, with --unit UNIT (1 to 4, default 1)\n"
    "  --user NAME         log in as NAME; the password comes from QUENDA_PASSWORD or is asked\n"
    "  --timeout SECONDS   stop a query still running when the command has run that long\n"
    "  --reason TEXT       the reason for change written with every change the command makes\n"
    "  --help              what a command does\n"
    "Exit codes: 0 done, 1 bad input or refused by a rule, 2 usage error, 3 login or rights\n"
    "refused, 4 a record locked by another workstation.\n";

// This order is the order of the overview; dispatch goes by longest match, with the earlier entry
// winning a tie.
QList<Command> allCommands() {
  QList<Command> all;
  all << AdminCommands() << TransferCommands() << SheetCommands() << PlotCommands() << MaintenanceCommands() << BackupCommands() << ReportCommands() << UpdateCommands()
      << DemoCommands();
  return all;
}

void printOverview(QTextStream &out, const QList<Command> &commands) {
  out << "usage: quenda-cli COMMAND [options]\n\nCommands:\n";
  for (const Command &c : commands) out << "  " << c.usage << "\n";
  out << "\n" << kCommonHelp;
}

// The command whose words start the line; the longest match wins ("sheet new" over "sheet").
const Command *findCommand(const QList<Command> &commands, const QStringList &words) {
  const Command *found = nullptr;
  qsizetype foundLength = 0;
  for (const Command &c : commands) {
    const QStringList cw = c.words.split(' ');
    // Matches need the command's words to be a prefix of the line's: "sheet new x" matches "sheet"
    // (1 word) and "sheet new" (2), so "sheet new" wins.
    if (cw.size() <= words.size() && words.mid(0, cw.size()) == cw && cw.size() > foundLength) {
      found = &c;
      foundLength = cw.size();
    }
  }
  return found;
}

} // namespace

int RunCli(const QStringList &args, CliContext &context) {
  const QList<Command> commands = allCommands();
  try {
    const CommandLine line = ParseCommandLine(args);
    if (line.words.isEmpty()) {
      // Without a command, the overview goes to standard output with code 0 only when help was
      // asked for, else to standard error with the usage code.
      printOverview(line.has("help") ? context.out : context.err, commands);
      return line.has("help") ? kDone : kUsage;
    }
    const Command *command = findCommand(commands, line.words);
    if (!command) throw CliFailure(kUsage, QString("unknown command \"%1\"").arg(line.words.join(' ')));
    // Help is answered before the option and argument checks, so it works whatever else is on the
    // line.
    if (line.has("help")) {
      context.out << "usage: quenda-cli " << command->usage << "\n\n" << command->help << "\n\n" << kCommonHelp;
      return kDone;
    }
    RequireOptions(line, command->options);
    // The arguments are the words after the command's own: for "user add NAME", count(' ') + 1 = 2
    // words are skipped, leaving [NAME].
    const QStringList rest = line.words.mid(command->words.count(' ') + 1);
    if (rest.size() < command->minArgs || rest.size() > command->maxArgs)
      throw CliFailure(kUsage, "usage: quenda-cli " + command->usage);
    return command->run(context, line, rest);
  } catch (const CliFailure &failure) {
    // A failure with empty text prints nothing, since the program's own message has gone to
    // standard error already.
    if (!failure.text().isEmpty()) context.err << "quenda-cli: " << failure.text() << Qt::endl;
    return failure.code();
  } catch (const db::DbError &error) {
    // A query stopped by the --timeout check gives code 1 with its own text; a locked record gives
    // 4 and any other database error 1.
    if (error.code() == db::ErrorCode::Interrupted) {
      context.err << "quenda-cli: stopped: the command ran longer than --timeout allows" << Qt::endl;
      return kBadInput;
    }
    context.err << "quenda-cli: " << error.message() << Qt::endl;
    return error.code() == db::ErrorCode::RecordLocked ? kLocked : kBadInput;
  } catch (const std::exception &error) {
    context.err << "quenda-cli: " << QString::fromUtf8(error.what()) << Qt::endl;
    return kBadInput;
  }
}

} // namespace quenda::cli
