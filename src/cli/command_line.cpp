/*
 * Splits the batch tool's arguments into command words, flags and valued options, then checks
 * options against what one command allows. The parser knows every option name of every command, so
 * an unknown one fails before any command is looked up. RequireOptions, called after lookup,
 * rejects any option that is neither common nor the command's own.
 */
#include "cli/command_line.h"
#include "cli/exit_codes.h"

namespace quenda::cli {

namespace {
const QSet<QString> kValueOptions = {"data", "plant", "unit", "user", "rights", "filter", "format", "o",
                                     "surveillance", "date", "remarks", "exam", "last", "size", "seed", "timeout",
                                     "proxy", "key", "public", "reason", "since", "component"};
const QSet<QString> kFlags = {"help", "dry-run", "repair", "force", "allow-same-day", "reports", "replace"};
const QSet<QString> kCommon = {"data", "plant", "unit", "user", "help", "timeout", "reason"};
} // namespace

CommandLine ParseCommandLine(const QStringList &args) {
  CommandLine line;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args[i];
    // A lone "-" counts as a word, and after "--" every argument does, so words starting with "-"
    // can still be passed.
    if (optionsEnded || !arg.startsWith('-') || arg == "-") {
      line.words << arg;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    QString name = arg.startsWith("--") ? arg.mid(2) : arg.mid(1);
    if (arg == "-h") name = "help";
    std::optional<QString> inlineValue;
    // eq > 0 leaves "--=x" as the unknown option "=x".
    if (const qsizetype eq = name.indexOf('='); eq > 0) {
      inlineValue = name.mid(eq + 1);
      name = name.left(eq);
    }
    if (name == "output") name = "o";
    // A flag written with "=value" falls through to the error unless it is also a value option, so
    // "--force=1" is unknown.
    if (kFlags.contains(name) && !inlineValue) {
      line.flags << name;
    } else if (kValueOptions.contains(name)) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) throw CliFailure(kUsage, QString("option %1 needs a value").arg(arg));
        // The next argument is taken even when it starts with "-"; a repeated option keeps its
        // last value.
        inlineValue = args[++i];
      }
      line.values[name] = *inlineValue;
    } else {
      throw CliFailure(kUsage, QString("unknown option %1").arg(arg));
    }
  }
  return line;
}

void RequireOptions(const CommandLine &line, const QSet<QString> &allowed) {
  const auto check = [&](const QString &name) {
    if (!kCommon.contains(name) && !allowed.contains(name))
      throw CliFailure(kUsage, QString("option --%1 does not apply to this command").arg(name == "o" ? "o" : name));
  };
  for (auto it = line.values.keyBegin(); it != line.values.keyEnd(); ++it) check(*it);
  for (const QString &flag : line.flags) check(flag);
}

} // namespace quenda::cli
