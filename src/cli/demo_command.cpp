// demo: a sample plant/unit made through the tool's own commands, so it holds exactly what
// an import and a data sheet would give.
#include "cli/commands.h"
#include "cli/demo_plant.h"
#include "cli/exit_codes.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quenda::cli {

namespace {

constexpr const char *kDemoUser = "DEMO";
constexpr const char *kDemoPlant = "DEM";
constexpr const char *kReviewer = "REVIEWER";

// Writes the generated files to a temporary folder. It then replays the whole setup through
// RunCli, one command at a time, in the order the commands depend on.
int runDemo(CliContext &context, const CommandLine &line, const QStringList &) {
  bool seedOk = true;
  // Without --seed the seed is 1. Text that is not an unsigned whole number fails toUInt and ends
  // the command with kUsage.
  const unsigned seed = line.valueOr("seed", "1").toUInt(&seedOk);
  if (!seedOk) throw CliFailure(kUsage, "--seed is a whole number");
  const DemoPlant demo = MakeDemoPlant(seed);
  // QTemporaryDir deletes the folder when files goes out of scope, whether at the return or at a
  // throw. Every import step must therefore run inside this function.
  QTemporaryDir files;
  if (!files.isValid()) throw CliFailure(kBadInput, "cannot make a folder for the sample files");
  // Each file is named after its kind, so "history" becomes history.csv. This is the path the
  // import step for that kind reads.
  for (auto it = demo.files.cbegin(); it != demo.files.cend(); ++it) {
    QFile file(files.filePath(it.key() + ".csv"));
    if (!file.open(QIODevice::WriteOnly) || file.write(it.value().toUtf8()) < 0)
      throw CliFailure(kBadInput, "cannot write " + file.fileName());
  }

  // The steps run as separate commands; what they print goes to standard error, so that
  // standard output keeps only the summary.
  QString password;
  QString quiet;
  QTextStream sink(&quiet);
  // The inner context sends each step's standard output into quiet. Errors still reach the
  // caller's err, and progress and secret reading are passed through unchanged.
  CliContext inner{context.programDir, sink, context.err,
                   [&](const char *name) {
                     // Once the DEMO account exists, each step logs in through QUENDA_PASSWORD,
                     // which is answered with the captured password. Every other variable comes
                     // from the caller's environment.
                     if (QByteArray(name) == "QUENDA_PASSWORD" && !password.isEmpty()) return password;
                     return context.env(name);
                   },
                   context.readSecret, context.progress};
  QStringList common;
  if (const std::optional<QString> data = line.value("data")) common << "--data" << *data;
  // --user is added only after password has been set, so init and the first user add run without a
  // login.
  const auto step = [&](QStringList args, bool inPlant) {
    args << common;
    if (!password.isEmpty()) args << "--user" << kDemoUser;
    if (inPlant) args << "--plant" << kDemoPlant << "--unit" << "1";
    quiet.clear();
    const int code = RunCli(args, inner);
    sink.flush();
    // Any exit code other than kDone stops the whole demo with that same code and shows the
    // command line that failed.
    if (code != kDone) throw CliFailure(ExitCode(code), "the sample plant stopped at: quenda-cli " + args.join(' '));
    // A step's result is what it printed, trimmed. For user add this is the new account's
    // password, and for sheet new it is the sheet that the following fill and log steps name.
    return quiet.trimmed();
  };

  step({"init"}, false);
  // Before this step password is empty. The plant and every later step therefore run as DEMO.
  password = step({"user", "add", kDemoUser, "--rights", "all"}, false);
  step({"plant", "add", kDemoPlant, "1", "Demo Station"}, false);
  // Each import runs inside plant DEM unit 1 and reads the file written above under the same name.
  for (const QString kind : {"examdefs", "components", "exams", "surveillances", "steps", "history"}) {
    if (context.progress) context.err << "Importing " << kind << "..." << Qt::endl;
    step({"import", kind, files.filePath(kind + ".csv")}, true);
  }
  const QString reviewerPassword =
      step({"user", "add", kReviewer, "--rights", "tsTSOpn,tsTSRev,itCOOpn,itRPRun,tsRPRun"}, false);
  const auto filledSheet = [&](const QString &date) {
    const QString sheet =
        step({"sheet", "new", "--surveillance", demo.sheetProcedure, "--date", date, "--remarks", "Quarterly test"}, true);
    step({"sheet", "fill", sheet, files.filePath("sheet.csv")}, true);
    return sheet;
  };
  // The day before's run is logged and awaits review by somebody else than its logger.
  const QString logged = filledSheet(QDate::fromString(demo.sheetDate, Qt::ISODate).addDays(-1).toString(Qt::ISODate));
  // The sheet is logged as DEMO, because step adds --user DEMO. Only REVIEWER, a different
  // account, is left to review it.
  step({"sheet", "log", logged}, true);
  const QString sheet = filledSheet(demo.sheetDate);

  // Only this summary reaches standard output. It includes both passwords, because no other step
  // shows them.
  context.out << "Sample plant " << kDemoPlant << " unit 1 (Demo Station) is ready.\n"
              << "Log in as " << kDemoUser << " with the password " << password << ".\n"
              << "Open data sheet: " << sheet << " (" << demo.sheetProcedure << ").\n"
              << "Awaiting review: data sheet " << logged << ", logged by " << kDemoUser << "; log in as " << kReviewer
              << " with the password " << reviewerPassword << " to review it." << Qt::endl;
  return kDone;
}

} // namespace

QList<Command> DemoCommands() {
  return {
      {"demo", "demo [--data DIR] [--seed N]",
       "Creates a sample plant DEM unit 1 (\"Demo Station\") in the data folder: 20 pumps and 20 valves\n"
       "with their exams, years of quarterly tests with alerts, a new baseline after an overhaul, a\n"
       "pump wearing out (P-101B), two surveillances, one open data sheet and one logged that awaits\n"
       "review, the account DEMO with every right and REVIEWER who reviews; prints their passwords. The administrator password of the data folder comes\n"
       "from QUENDA_ADMIN_PASSWORD (a new data folder: the factory password). The same seed gives the\n"
       "same plant.",
       {"seed"}, 0, 0, runDemo},
  };
}

} // namespace quenda::cli
