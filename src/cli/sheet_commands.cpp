// sheet new, fill, show, log: the data sheet window's work from the command line.
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/exit_codes.h"
#include "cli/value_text.h"
#include "datasheets/sheet_rows_table.h"
#include "db/db_error.h"
#include "db/field.h"
#include "db/transaction.h"
#include "shell/data_module.h"
#include <QFile>
#include <QFileInfo>

namespace quenda::cli {

namespace {

// Puts the open sheets' table on sheet N.
void onOpenSheet(TdmOps &dm, const QString &number) {
  // The view is switched to open sheets first, so a logged sheet is never found here; on success
  // the sheet table's cursor stays on sheet N for the caller.
  bool ok = false;
  const int sheetNo = number.toInt(&ok);
  if (!ok) throw CliFailure(kUsage, "N is a data sheet number");
  if (dm.TestSheetView != tvOpen) dm.SetTestSheetView(tvOpen);
  if (!dm.tblTestSheet.locate("SheetNo", sheetNo))
    throw CliFailure(kBadInput, QString("there is no open data sheet %1").arg(sheetNo));
}

int runNew(CliContext &context, const CommandLine &line, const QStringList &) {
  const std::optional<QString> procedure = line.value("surveillance");
  if (!procedure) throw CliFailure(kUsage, "sheet new needs --surveillance PROCEDURE");
  // Without --date the QDate stays invalid and is passed on as such.
  QDate date;
  if (const std::optional<QString> text = line.value("date")) {
    const std::optional<QDate> parsed = ParseIsoDate(*text);
    if (!parsed) throw CliFailure(kUsage, "--date is YYYY-MM-DD (1600 to 3999)");
    date = *parsed;
  }
  CliSession session(context, line);
  session.open(true);
  session.requireRight(tsTSIns);
  TdmOps &dm = session.dm();
  if (!dm.tblSurveillance.locate("Procedure", *procedure))
    throw CliFailure(kBadInput, "no surveillance " + *procedure);
  // The printed number is read from the sheet table's current row after NewTestSheet.
  dm.NewTestSheet(dm.tblSurveillance.fieldByName("SURV_ID").asString(), line.valueOr("remarks", QString()), date);
  context.out << dm.tblTestSheet.fieldByName("SheetNo").asInteger() << Qt::endl;
  return kDone;
}

int runFill(CliContext &context, const CommandLine &line, const QStringList &args) {
  // The file is opened before the session, so an unreadable file fails without a login.
  QFile file(args[1]);
  if (!file.open(QIODevice::ReadOnly)) throw CliFailure(kBadInput, args[1] + ": cannot be read");
  const QString name = QFileInfo(args[1]).fileName();
  CliSession session(context, line);
  session.open(true);
  session.requireRight(tsTSMod);
  TdmOps &dm = session.dm();
  onOpenSheet(dm, args[0]);
  db::Table &rows = dm.tblTestSheetData;

  // Builds, not throws, the failure: "results.csv:3: Test_MV: reason (nothing entered)".
  const auto fail = [&name](int lineNo, const QString &field, const QString &reason) {
    return CliFailure(kBadInput, QString("%1:%2: %3: %4 (nothing entered)").arg(name).arg(lineNo).arg(field, reason));
  };
  // Header columns must all be among these, in any order, and Step_Number and Test_MV must be
  // present; these checks run before the transaction begins.
  const QStringList known = {"Step_Number", "Test_MV", "Test_Date", "IsReferenceTest", "Remarks"};
  int count = 0;
  try {
    CsvReader reader(QString::fromUtf8(file.readAll()));
    CsvRecord header;
    if (!reader.next(header)) throw fail(1, "(file)", "the file is empty: a header row is needed");
    for (const QString &column : header.fields)
      if (!known.contains(column)) throw fail(1, column, "not a column of a sheet fill (" + known.join(", ") + ")");
    for (const QString &column : QStringList{"Step_Number", "Test_MV"})
      if (!header.fields.contains(column)) throw fail(1, column, "the column is missing");
    // commit is reached only after every row is posted, so any throw below leaves it undone.
    db::Transaction transaction(dm.adcPlant);
    // Found open above, but another workstation may have logged it since: inside the write
    // transaction the stored flag is the last word.
    RequireSheetOpen(dm.adcPlant, dm.tblTestSheet.fieldByName("SheetNo").asInteger());
    CsvRecord record;
    while (reader.next(record)) {
      // A blank line reads as one empty field and is skipped, not counted.
      if (record.fields.size() == 1 && record.fields[0].isEmpty()) continue;
      if (record.fields.size() != header.fields.size())
        throw fail(record.line, "(row)", QString("%1 fields, the header has %2").arg(record.fields.size()).arg(header.fields.size()));
      // The step is found by its trimmed text, which moves the rows cursor to that step.
      const QString step = record.fields[header.fields.indexOf("Step_Number")].trimmed();
      if (!rows.locate("Step_Number", step)) throw fail(record.line, "Step_Number", "the sheet has no step " + step);
      if (!dm.EditTestSheetRow()) session.refused(QString("%1:%2: the row could not be edited").arg(name).arg(record.line));
      for (qsizetype i = 0; i < header.fields.size(); ++i) {
        const QString &column = header.fields[i];
        // Step_Number is the key that found the row and is not written.
        if (column == "Step_Number") continue;
        try {
          // The typed result is judged at once, as typing it on the sheet does.
          if (column == "Test_MV") rows.fieldByName(column).setValue(record.fields[i]);
          else SetValueFromText(rows.fieldByName(column), record.fields[i]);
        } catch (const db::DbError &e) {
          // The half-edited row is cancelled so it is not posted.
          rows.cancel();
          throw fail(record.line, column, e.message());
        } catch (const std::invalid_argument &e) {
          rows.cancel();
          throw fail(record.line, column, QString::fromUtf8(e.what()));
        }
      }
      rows.post();
      ++count;
    }
    transaction.commit();
  } catch (const CsvError &e) {
    if (rows.isEditing()) rows.cancel();
    throw fail(e.line(), "(csv)", e.reason());
  } catch (const SheetNotOpen &e) {
    if (rows.isEditing()) rows.cancel();
    throw CliFailure(kBadInput, QString("%1 (nothing entered)").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    if (rows.isEditing()) rows.cancel();
    rows.refresh();
    throw;
  }
  // count holds only posted rows.
  context.out << count << " rows entered on data sheet " << args[0] << Qt::endl;
  return kDone;
}

int runShow(CliContext &context, const CommandLine &line, const QStringList &args) {
  CliSession session(context, line);
  session.open(true);
  // The right is checked before N is parsed, so a bad N still needs a login.
  session.requireRight(tsTSOpn);
  TdmOps &dm = session.dm();
  bool ok = false;
  const int sheetNo = args[0].toInt(&ok);
  if (!ok) throw CliFailure(kUsage, "N is a data sheet number");
  // Logged sheets are shown too.
  if (!dm.tblTestSheet.locate("SheetNo", sheetNo)) {
    dm.SetTestSheetView(tvLogged);
    if (!dm.tblTestSheet.locate("SheetNo", sheetNo)) throw CliFailure(kBadInput, QString("there is no data sheet %1").arg(sheetNo));
  }
  // Key and audit columns are left out; all other columns are printed, in table order, trimmed.
  const QStringList internal = {"SheetNo", "SURV_ID", "EXAM_ID", "EXAMDEF_ID", "COMP_ID", "Modified", "ModifiedBy"};
  db::Table &rows = dm.tblTestSheetData;
  QList<const db::Field *> fields;
  QStringList header;
  for (int i = 0; i < rows.fieldCount(); ++i)
    if (!internal.contains(rows.field(i).name())) {
      fields << &rows.field(i);
      header << rows.field(i).name();
    }
  context.out << CsvLine(header);
  for (rows.first(); !rows.eof(); rows.next()) {
    QStringList values;
    for (const db::Field *f : fields) values << ValueText(*f).trimmed();
    context.out << CsvLine(values);
  }
  return kDone;
}

int runLog(CliContext &context, const CommandLine &line, const QStringList &args) {
  CliSession session(context, line);
  session.open(true);
  session.requireRight(tsTSLog);
  TdmOps &dm = session.dm();
  // Only an open sheet can be logged, through onOpenSheet.
  onOpenSheet(dm, args[0]);
  if (!dm.LogTestSheet()) session.refused(QString("data sheet %1 was not logged").arg(args[0]));
  context.out << "Data sheet " << args[0] << " logged" << Qt::endl;
  return kDone;
}

} // namespace

QList<Command> SheetCommands() {
  return {
      {"sheet new", "sheet new --surveillance PROCEDURE [--date YYYY-MM-DD] [--remarks TEXT]",
       "Creates an open data sheet with one row per step of the surveillance and prints its number.",
       {"surveillance", "date", "remarks"}, 0, 0, runNew},
      {"sheet fill", "sheet fill N FILE",
       "Enters results on open data sheet N from a CSV file with the columns Step_Number and Test_MV,\n"
       "and optionally Test_Date, IsReferenceTest (true/false) and Remarks. A result is typed as on the\n"
       "sheet (pass/fail: P or F) and judged at once. All rows or none.",
       {}, 2, 2, runFill},
      {"sheet show", "sheet show N",
       "Prints the rows of data sheet N as CSV: values, statuses, limits and evaluation fields.", {}, 1, 1, runShow},
      {"sheet log", "sheet log N", "Logs open data sheet N into the history, as the data sheet window does.", {}, 1, 1,
       runLog},
  };
}

} // namespace quenda::cli
