// import and export: the plan and its history as CSV (or JSON) files.
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/exporter.h"
#include "cli/importer.h"
#include "cli/transfer_kinds.h"
#include "cli/transfer_progress.h"
#include "shell/data_module.h"
#include <QFile>
#include <QSaveFile>

namespace quenda::cli {

namespace {

const TransferKind &kindOf(const QString &name, bool importing) {
  const TransferKind *kind = FindTransferKind(name);
  // Unknown names, and kinds with no importRow when importing, are usage errors listing the names
  // valid for that direction.
  if (!kind || (importing && !kind->importRow))
    throw CliFailure(kUsage, QString("KIND is one of %1").arg(TransferKindNames(importing).join(", ")));
  return *kind;
}

int runImport(CliContext &context, const CommandLine &line, const QStringList &args) {
  const TransferKind &kind = kindOf(args[0], true);
  // Checked before the session, so a missing file needs no login.
  if (!QFile::exists(args[1])) throw CliFailure(kBadInput, args[1] + ": no such file");
  CliSession session(context, line);
  session.open(!kind.opsDatabase);
  session.requireRight(kind.importRight);
  const bool dryRun = line.has("dry-run");
  // With --dry-run the count is of rows checked; --allow-same-day is passed through to ImportFile.
  const int rows = ImportFile(session, kind, args[1], {.dryRun = dryRun, .allowSameDay = line.has("allow-same-day")});
  context.out << (dryRun ? QString("%1 %2 rows checked; nothing imported (dry run)")
                         : QString("%1 %2 rows imported"))
                     .arg(rows)
                     .arg(kind.name)
              << Qt::endl;
  return kDone;
}

int runExport(CliContext &context, const CommandLine &line, const QStringList &args) {
  const TransferKind &kind = kindOf(args[0], false);
  const QString format = line.valueOr("format", "csv");
  // The format is checked before the session opens.
  if (format != "csv" && format != "json") throw CliFailure(kUsage, "--format is csv or json");
  CliSession session(context, line);
  session.open(!kind.opsDatabase);
  session.requireRight(kind.exportRight);
  TdmOps &dm = session.dm();
  TransferProgress progress(context.err, context.progress);
  // One writer for both destinations; progress is reported only when context.progress is set,
  // otherwise an empty callback is passed.
  const auto exportTo = [&](QTextStream &out) {
    ExportRows(kind, dm.adcPlant, dm.adcOps, line.valueOr("filter", QString()),
               format == "json" ? ExportFormat::Json : ExportFormat::Csv, out,
               context.progress ? [&](qint64 rows, double share) { progress.update(rows, share); }
                                : std::function<void(qint64, double)>());
  };
  const QString path = line.valueOr("o", QString());
  // No -o, or "-", sends the rows to standard output with no QSaveFile.
  if (path.isEmpty() || path == "-") {
    exportTo(context.out);
    return kDone;
  }
  // The file appears whole or not at all.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw CliFailure(kBadInput, "cannot write " + path);
  QTextStream out(&file);
  exportTo(out);
  // The stream status is checked before commit; an uncommitted QSaveFile, also after a throw from
  // ExportRows, leaves any existing file untouched.
  if (out.status() != QTextStream::Ok || !file.commit()) throw CliFailure(kBadInput, "cannot write " + path);
  return kDone;
}

} // namespace

QList<Command> TransferCommands() {
  // The importable kinds, joined with '|', appear in both help texts; export adds "sheets".
  const QString importKinds = TransferKindNames(true).join('|');
  return {
      {"import", "import KIND FILE [--dry-run] [--allow-same-day]",
       "Imports a CSV file (RFC 4180, UTF-8) into the plant/unit (exam definitions: into the data folder).\n"
       "KIND: " + importKinds + ". The header names the table's fields; rows refer to other rows by\n"
       "their keys: Component_Number, EXAM_CODE, Procedure, Step_Number. Dates YYYY-MM-DD, decimals\n"
       "with \".\", booleans true/false. Tests (history) are added in date order and every exam is\n"
       "recalculated as logging a data sheet does. One transaction: a bad row stops the import with\n"
       "FILE:LINE: field: reason and nothing is imported. --dry-run checks only. A test on a day its\n"
       "exam has one already is refused (most often the same file imported twice) unless\n"
       "--allow-same-day is given.",
       {"dry-run", "allow-same-day"}, 2, 2, runImport},
      {"export", "export KIND [--filter EXPR] [--format csv|json] [-o FILE]",
       "Writes the rows of a kind (" + importKinds + "|sheets) in key order, in the files import\n"
       "reads. --filter takes the program's filter expressions on the table's fields, e.g.\n"
       "--filter 'System = \"RHR\"'. Without -o the rows go to standard output.",
       {"filter", "format", "o"}, 1, 1, runExport},
  };
}

} // namespace quenda::cli
