// check: the structure check of the data folder and a plant/unit, as the database manager
// and the connect sequence run it.
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "shell/data_module.h"
#include "storage/structure_check.h"
#include <QFileInfo>

namespace quenda::cli {

namespace {

int runCheck(CliContext &context, const CommandLine &line, const QStringList &) {
  CliSession session(context, line);
  session.openUnchecked();
  session.requireRight(apDMOpn);
  TdmOps &dm = session.dm();
  const bool repair = line.has("repair");
  QList<QPair<QString, QString>> folders = {{dm.DataPath(), dm.HomeDir() + "Quenda.ads"}};
  if (const std::optional<QString> plant = line.value("plant")) {
    const QString folder = dm.BuildPlantPath(plant->toUpper(), line.valueOr("unit", "1"));
    if (!QFileInfo(folder).isDir()) throw CliFailure(kBadInput, "no plant/unit folder " + folder);
    folders.append({folder, dm.HomeDir() + "QuendaPlant.ads"});
  }
  bool allGood = true;
  for (const auto &[folder, structure] : folders) {
    context.out << "Checking " << folder << Qt::endl;
    const bool good = storage::VerifyStructure(folder, structure, repair, "Local",
                                               [&context](const QString &text) { context.out << text << Qt::endl; });
    context.out << (good ? (repair ? "Structure matches (repaired where needed)." : "Structure matches.")
                         : "Structure differs: run \"quenda-cli check --repair\".")
                << Qt::endl;
    allGood = allGood && good;
  }
  return allGood ? kDone : kBadInput;
}

} // namespace

QList<Command> MaintenanceCommands() {
  return {
      {"check", "check [--repair] [--plant CODE --unit UNIT]",
       "Checks the tables of the data folder (and of the plant/unit when given) against the program's\n"
       "structure files, printing the progress texts; --repair creates missing tables and rebuilds\n"
       "differing ones, keeping a copy of each in the folder's Backup. Exit code 1 when a table differs.",
       {"repair"}, 0, 0, runCheck},
  };
}

} // namespace quenda::cli
