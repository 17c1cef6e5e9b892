// init, user add, plant add: what the first start, the user accounts window and the plant
// selection do, driven from the command line.
#include "admin/plant_code.h"
#include "admin/plant_selection.h"
#include "admin/user_accounts.h"
#include "admin/user_names.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "shell/data_module.h"
#include "shell/program_config.h"
#include "shell/rights.h"

namespace quenda::cli {

namespace {

// Creates the data folder when missing and opens its operations database without any login; any
// failure leaves as a thrown CliFailure, so reaching the print means success.
int runInit(CliContext &context, const CommandLine &line, const QStringList &) {
  CliSession session(context, line);
  session.initialise();
  context.out << "Data folder ready: " << session.dataFolder() << Qt::endl;
  return kDone;
}

// "all", or right names such as "itCOOpn,itCOIns" (any case).
QList<int> parseRights(const QString &list) {
  // Rights are numbered 1 to kRightFieldCount; "all" gives every number in order, e.g. with 3
  // fields the list [1, 2, 3].
  QList<int> rights;
  if (list.trimmed().compare("all", Qt::CaseInsensitive) == 0) {
    for (int n = 1; n <= kRightFieldCount; ++n) rights << n;
    return rights;
  }
  // Empty pieces such as the middle of "a,,b" are skipped, and an unknown name stops the command
  // with a usage error.
  for (const QString &part : list.split(',', Qt::SkipEmptyParts)) {
    int found = 0;
    // The loop ends at the first match, so found stays 0 only when no field name matches.
    for (int n = 1; n <= kRightFieldCount && !found; ++n)
      if (RightFieldName(n).compare(part.trimmed(), Qt::CaseInsensitive) == 0) found = n;
    if (!found) throw CliFailure(kUsage, QString("unknown right \"%1\"").arg(part.trimmed()));
    rights << found;
  }
  return rights;
}

int runUserAdd(CliContext &context, const CommandLine &line, const QStringList &args) {
  // Rights are parsed before any session exists, so a misspelt right fails without touching the
  // data folder; without --rights the list is empty and no second edit happens.
  const QList<int> rights = parseRights(line.valueOr("rights", QString()));
  CliSession session(context, line);
  if (!QFileInfo(session.dataFolder()).isDir())
    throw CliFailure(kBadInput, QString("data folder %1 does not exist (prepare it with \"quenda-cli init\")")
                                    .arg(session.dataFolder()));
  admin::UserAccounts accounts;
  accounts.setDataFolder(session.dataFolder());
  accounts.setFactoryAdminHash(ProgramConfig::read(context.programDir.endsWith('/') ? context.programDir
                                                                                    : context.programDir + '/')
                                   .factoryAdminPasswordHash);
  // asked limits the callback to one answer; any further request gets nullopt.
  bool asked = false;
  accounts.setPasswordQuestion([&]() -> std::optional<QString> {
    if (asked) return std::nullopt;  // one attempt: a wrong password is not tried again
    asked = true;
    // The environment variable wins over the terminal; with neither, nullopt is returned.
    const QString fromEnvironment = context.env("QUENDA_ADMIN_PASSWORD");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return context.readSecret ? context.readSecret("Administrator password: ") : std::nullopt;
  });
  if (!accounts.OpenUserAdmin())
    throw CliFailure(kRefused, "the administrator password was not accepted (QUENDA_ADMIN_PASSWORD)");
  // The normalised name only labels the error; the raw argument is the input answer given to
  // NewUser.
  const QString name = admin::NormalizeUserName(args[0]);
  session.prompter().answerInput(args[0]);
  accounts.NewUser();
  // Success is judged by whether the program said "has been created"; the accounts are closed
  // before throwing.
  if (!session.prompter().said("has been created")) {
    accounts.Close();
    throw CliFailure(kBadInput, QString("user %1 was not created").arg(name));
  }
  // Each listed right field of the new user is set true in one edit and stored by PostUser;
  // refused turns a permission or lock message into its exit code.
  if (!rights.isEmpty()) {
    accounts.EditUser();
    if (!accounts.UserEditing()) session.refused("the new user could not be given rights");
    for (int right : rights) accounts.tblUsers.fieldByName(RightFieldName(right)).setValue(true);
    if (!accounts.PostUser()) session.refused("the new user's rights were not stored");
  }
  // The printed initial password is derived from the USERNAME as stored, read before Close, not
  // from the typed argument.
  const QString stored = accounts.tblUsers.fieldByName("USERNAME").asString();
  accounts.Close();
  context.out << admin::InitialPassword(stored) << Qt::endl;
  return kDone;
}

int runPlantAdd(CliContext &context, const CommandLine &line, const QStringList &args) {
  const QString code = NormalisePlantCode(args[0]);
  if (code.size() > kPlantCodeLength)
    throw CliFailure(kBadInput, QString("Plant Code [%1] is longer than %2 characters.").arg(code).arg(kPlantCodeLength));
  bool unitIsNumber = false;
  const int unit = args[1].toInt(&unitIsNumber);
  // The valid units run from 1 to one less than the number of unit items, e.g. with 5 items units
  // 1 to 4.
  if (!unitIsNumber || unit < 1 || unit >= PlantSelection::unitItems().size())
    throw CliFailure(kUsage, QString("the unit is a number from 1 to %1").arg(PlantSelection::unitItems().size() - 1));

  CliSession session(context, line);
  // No plant is opened here, since the plant may not exist yet.
  session.open(false);
  TdmOps &dm = session.dm();
  PlantSelection selection(dm);
  // An existing plant is reused; only a missing code is inserted, named from the third argument,
  // checked by beforePost and posted, then looked up again so the table is on it before
  // choosePlant.
  if (!dm.tblPlant.findKey({code})) {
    session.prompter().answerInput(code);
    if (!selection.insertPlant()) session.refused(QString("plant %1 was not added").arg(code));
    dm.tblPlant.fieldByName("PLANT_NAME").setValue(args[2]);
    selection.beforePost();
    dm.tblPlant.post();
    dm.tblPlant.findKey({code});
  }
  selection.choosePlant();
  selection.setUnit(unit);
  // An existing unit folder is an error rather than a reuse; Yes is then the answer given to any
  // question createFolder asks.
  if (selection.folderExists())
    throw CliFailure(kBadInput, QString("plant %1 unit %2 already exists").arg(code).arg(unit));
  session.prompter().answer(MsgButton::Yes);
  if (!selection.createFolder()) session.refused(QString("the folder of plant %1 unit %2 was not made").arg(code).arg(unit));
  selection.accept();
  // Opening the new plant/unit once gives it its tables, as choosing it in the program does.
  dm.OpenPlantDatabase();
  if (!dm.PlantConnected()) throw CliFailure(kBadInput, "cannot open " + dm.PlantPath());
  context.out << "Plant " << code << " unit " << unit << ": " << dm.PlantPath() << Qt::endl;
  return kDone;
}

} // namespace

// Each entry gives the words, usage, help, allowed options, minimum and maximum argument counts
// and handler; RunCli checks the options and counts before calling the handler.
QList<Command> AdminCommands() {
  return {
      {"init", "init", "Prepares the data folder as the program's first start does: the folder, its core data, "
                       "checked table structures and revision. Asks nothing.",
       {}, 0, 0, runInit},
      {"user add", "user add NAME [--rights LIST]",
       "Creates an account as the user accounts window does and prints its initial password.\n"
       "The administrator password comes from QUENDA_ADMIN_PASSWORD (else it is asked).\n"
       "--rights: \"all\" or right names separated by commas (e.g. itCOOpn,itCOIns,tsTSOpn).",
       {"rights"}, 1, 1, runUserAdd},
      {"plant add", "plant add CODE UNIT NAME",
       "Adds a plant (a 3-character code) and the folder of one of its units (1 to 4), as the plant "
       "selection does; needs the right to add plants.",
       {}, 3, 3, runPlantAdd},
  };
}

} // namespace quenda::cli
