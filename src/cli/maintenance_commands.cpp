// check: the structure check of the data folder and a plant/unit, as the database manager
// and the connect sequence run it.
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "shell/data_module.h"
#include "cli/csv.h"
#include "storage/audit_check.h"
#include "storage/audit_rows.h"
#include "storage/structure_check.h"
#include <QFileInfo>

namespace quenda::cli {

namespace {

// Checks the data folder, and the plant/unit folder when --plant is given, each against its
// structure file, then checks each folder's audit trail.
int runCheck(CliContext &context, const CommandLine &line, const QStringList &) {
  CliSession session(context, line);
  session.openUnchecked();
  session.requireRight(apDMOpn);
  TdmOps &dm = session.dm();
  const bool repair = line.has("repair");
  // Each folder is paired with the structure file under the home directory that describes it.
  QList<QPair<QString, QString>> folders = {{dm.DataPath(), dm.HomeDir() + "Quenda.ads"}};
  if (const std::optional<QString> plant = line.value("plant")) {
    // The plant code is upper-cased and the unit defaults to "1".
    const QString folder = dm.BuildPlantPath(plant->toUpper(), line.valueOr("unit", "1"));
    if (!QFileInfo(folder).isDir()) throw CliFailure(kBadInput, "no plant/unit folder " + folder);
    folders.append({folder, dm.HomeDir() + "QuendaPlant.ads"});
  }
  bool allGood = true;
  for (const auto &[folder, structure] : folders) {
    context.out << "Checking " << folder << Qt::endl;
    // Progress texts are printed as they come; with --repair, differing tables are repaired.
    const bool good = storage::VerifyStructure(folder, structure, repair, "Local",
                                               [&context](const QString &text) { context.out << text << Qt::endl; });
    context.out << (good ? (repair ? "Structure matches (repaired where needed)." : "Structure matches.")
                         : "Structure differs: run \"quenda-cli check --repair\".")
                << Qt::endl;
    const storage::AuditTrailCheck audit = storage::CheckAuditTrail(folder);
    context.out << audit.text << Qt::endl;
    // Every folder is checked even after one fails. A folder counts as good only when both its
    // structure matches and its audit trail is intact.
    allGood = allGood && good && audit.intact;
  }
  // A difference or a broken trail gives the bad-input exit code.
  return allGood ? kDone : kBadInput;
}

// The audit trail of the plant/unit (or, without --plant, of the data folder) as CSV.
int runAudit(CliContext &context, const CommandLine &line, const QStringList &) {
  storage::AuditRowFilter filter;
  if (const std::optional<QString> since = line.value("since")) {
    // A date that does not parse as YYYY-MM-DD is a usage error.
    filter.since = QDate::fromString(*since, Qt::ISODate);
    if (!filter.since.isValid()) throw CliFailure(kUsage, "--since is a date YYYY-MM-DD");
  }
  filter.component = line.valueOr("component", QString()).trimmed();
  const bool plant = line.value("plant").has_value();
  // The component filter applies only to a plant/unit trail.
  if (!filter.component.isEmpty() && !plant) throw CliFailure(kUsage, "--component needs --plant");
  CliSession session(context, line);
  // A plant/unit is opened only when --plant was given.
  session.open(plant);
  session.requireRight(apDMOpn);
  db::Connection &connection = plant ? session.dm().adcPlant : session.dm().adcOps;
  // The header line comes first, then one CSV line for each audit row the filter lets through.
  context.out << CsvLine(storage::AuditColumnTitles());
  for (const QStringList &row : storage::ReadAuditRows(connection, filter)) context.out << CsvLine(row);
  return kDone;
}

} // namespace

// Each entry gives the name, usage line, help text, the command's own option names and the
// function that runs it.
QList<Command> MaintenanceCommands() {
  return {
      {"check", "check [--repair] [--plant CODE --unit UNIT]",
       "Checks the tables of the data folder (and of the plant/unit when given) against the program's\n"
       "structure files, printing the progress texts; --repair creates missing tables and rebuilds\n"
       "differing ones, keeping a copy of each in the folder's Backup. Exit code 1 when a table differs.",
       {"repair"}, 0, 0, runCheck},
      {"audit", "audit [--plant CODE --unit UNIT] [--since YYYY-MM-DD] [--component NUMBER]",
       "Writes the audit trail as CSV: every change with its time (UTC), user, workstation, record, field,\n"
       "old and new value, reason and the change that caused it. The plant/unit's when --plant is given,\n"
       "else the data folder's (users, plants, exam definitions, reports, options).",
       {"since", "component"}, 0, 0, runAudit},
  };
}

} // namespace quenda::cli
