/*
 * Sets up one batch-tool command's session on a data folder and opens it step by step. The
 * constructor checks --timeout and --reason, resolves the folder (--data, else the user's QUENDA
 * alias, else the default), recovers an interrupted restore, writes an alias of its own in a
 * temporary folder and installs the terminal prompter and UI before building the data module.
 * Commands then call open, openUnchecked or initialise, which run openDataFolder, login, openOps
 * and openPlant in that order; each failure throws CliFailure. The destructor puts back the
 * plant's component view, closes the databases and clears the reason, UI and prompter.
 */
#include "cli/cli_session.h"
#include "base/data_folder_lock.h"
#include "base/path_helpers.h"
#include "base/prompts.h"
#include "cli/exit_codes.h"
#include "db/audit_trail.h"
#include "shell/data_module.h"
#include "shell/messages.h"
#include "shell/session_folders.h"
#include "storage/alias_file.h"
#include <QDir>
#include <QFileInfo>

namespace quenda::cli {

namespace {
// The folder the user's own alias names, else the installation's default.
QString workstationDataPath(const SessionFolders &folders) {
  QString path;
  // ReadAlias needs type as an out-parameter; its value is not used here.
  int type = storage::kTypeAdt;
  if (storage::ReadAlias(storage::AliasFiles{folders.configDir, folders.homeDir}, "QUENDA", path, type) &&
      !path.isEmpty())
    return path;
  return DefaultDataPath();
}
} // namespace

CliSession::CliSession(CliContext &context, const CommandLine &line)
    : context_(context), line_(line), prompter_(context.err), ui_(context.err, context.progress) {
  if (const std::optional<QString> text = line.value("timeout")) {
    bool ok = false;
    const double seconds = text->toDouble(&ok);
    // Seconds must lie in (0, 1e6] and are rounded to milliseconds: 2.5 gives 2500 ms.
    if (!ok || seconds <= 0 || seconds > 1e6) throw CliFailure(kUsage, "--timeout is a number of seconds above 0");
    deadline_ = QDeadlineTimer(qint64(seconds * 1000 + 0.5));
  }
  if (const std::optional<QString> text = line.value("reason")) {
    // A reason of blanks alone gives nullopt; an accepted reason is set in both places, and the
    // destructor clears both.
    const std::optional<QString> reason = db::auditReasonText(*text);
    if (!reason) throw CliFailure(kUsage, "--reason must say why: blanks alone are refused");
    SetGivenChangeReason(*reason);
    db::setAuditReason(*reason);
  }
  SessionFolders folders = SessionFolders::forExecutable(context.programDir);
  // --data wins over the alias; the path is made absolute and ends in a separator, so file names
  // can be appended.
  dataFolder_ = IncludeBackslash(QFileInfo(line.valueOr("data", workstationDataPath(folders))).absoluteFilePath());
  // A restore killed between its renames leaves the folder aside: every command puts it back
  // before it looks for it.
  RecoverInterruptedMaintenance(dataFolder_);
  if (!CreatePrivateFolder(folders.privateDir))
    throw CliFailure(kBadInput, "cannot create the session folder " + folders.privateDir);
  // The tool works on the folder it was given without changing which folder this user's
  // program opens: its aliases live in a folder of its own for the run.
  config_ = std::make_unique<QTemporaryDir>(folders.privateDir + "cli-XXXXXX");
  if (!config_->isValid()) throw CliFailure(kBadInput, "cannot create a folder in " + folders.privateDir);
  folders.configDir = IncludeBackslash(config_->path());
  storage::WriteAlias(storage::AliasFiles{folders.configDir, folders.homeDir}, "QUENDA", dataFolder_,
                      storage::kTypeAdt);
  // Prompter and UI are installed before the data module is built, so it meets them from
  // construction on.
  setPrompter(&prompter_);
  setShellUi(&ui_);
  dm_ = std::make_unique<TdmOps>(folders);
}

CliSession::~CliSession() {
  try {
    // The plant keeps the component view its windows last showed, not the ones the tool
    // passed through.
    if (dm_->PlantConnected() && dm_->ComponentsView != componentsView_) dm_->SetComponentsView(componentsView_);
    dm_->CloseDatabases();
  } catch (...) {
    // Closing after a failure: the failure is what the user hears about.
  }
  // The data module goes before the prompter and UI it may use are uninstalled, and nothing thrown
  // while closing leaves the destructor.
  dm_.reset();
  SetGivenChangeReason({});
  db::setAuditReason({});
  setShellUi(nullptr);
  setPrompter(nullptr);
}

void CliSession::openDataFolder(bool create) {
  if (!create && !QFileInfo(dataFolder_).isDir())
    throw CliFailure(kBadInput, QString("data folder %1 does not exist (prepare it with \"quenda-cli init\")")
                                    .arg(dataFolder_));
  // When creating, Yes is the answer given to any question SetupDataPath asks.
  if (create) prompter_.answer(MsgButton::Yes);
  if (!dm_->SetupDataPath()) throw CliFailure(kBadInput, "cannot use data folder " + dataFolder_);
}

void CliSession::openOps() {
  dm_->OpenOpsDatabase();
  if (!dm_->OpsConnected()) throw CliFailure(kBadInput, "cannot open data folder " + dataFolder_);
  if (!dm_->SetOpsTablesActive(true)) throw CliFailure(kBadInput, "cannot open data folder " + dataFolder_);
}

void CliSession::initialise() {
  openDataFolder(true);
  openOps();
}

QString CliSession::password(const QString &user) {
  const QString fromEnvironment = context_.env("QUENDA_PASSWORD");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  // Environment first, then the terminal; with neither, or no typed answer, the command is refused
  // with code 3.
  if (context_.readSecret)
    if (std::optional<QString> typed = context_.readSecret(QString("Password for %1: ").arg(user))) return *typed;
  throw CliFailure(kRefused, "no password: set QUENDA_PASSWORD or run the command on a terminal");
}

void CliSession::login() {
  const std::optional<QString> user = line_.value("user");
  if (!user || user->trimmed().isEmpty()) throw CliFailure(kUsage, "this command needs --user NAME");
  ui_.setCredentials(*user, password(*user));
  // The refused name is reported trimmed and upper-cased.
  if (!dm_->Login()) throw CliFailure(kRefused, "login refused for " + user->trimmed().toUpper());
}

void CliSession::openPlant() {
  const std::optional<QString> code = line_.value("plant");
  if (!code) throw CliFailure(kUsage, "this command needs --plant CODE (and --unit UNIT)");
  const QString unit = line_.valueOr("unit", "1");
  // Codes are looked up upper-cased, so "abc" finds ABC; the unit defaults to "1", and its folder
  // must exist before the plant database is opened.
  if (!dm_->tblPlant.findKey({code->toUpper()}))
    throw CliFailure(kBadInput, QString("plant %1 does not exist").arg(code->toUpper()));
  dm_->SetPlant(code->toUpper(), unit, dm_->tblPlant.fieldByName("PLANT_NAME").asString());
  if (!QFileInfo(dm_->PlantPath()).isDir())
    throw CliFailure(kBadInput, QString("plant %1 has no unit %2 (add it with \"quenda-cli plant add\")")
                                    .arg(code->toUpper(), unit));
  dm_->OpenPlantDatabase();
  if (!dm_->PlantConnected()) throw CliFailure(kBadInput, "cannot open plant/unit folder " + dm_->PlantPath());
  // Recorded so the destructor can undo view changes made during the command.
  componentsView_ = dm_->ComponentsView;
}

void CliSession::open(bool withPlant) {
  openDataFolder(false);
  login();
  openOps();
  if (withPlant) openPlant();
  limitQueries();
}

void CliSession::openUnchecked() {
  openDataFolder(false);
  login();
  limitQueries();
}

// The command's own queries, not the login, stop at --timeout: their failure reads as such.
void CliSession::limitQueries() {
  if (!deadline_) return;
  // Each connection gets its own copy of the deadline and answers true once it has expired; RunCli
  // reports the resulting Interrupted error as a timeout.
  for (db::Connection *c : {&dm_->adcOps, &dm_->adcPlant, &dm_->adcSession, &dm_->adcHome})
    c->setInterruptCheck([deadline = *deadline_] { return deadline.hasExpired(); });
}

void CliSession::requireRight(int right) {
  if (!dm_->HasRight(right)) throw CliFailure(kRefused, QString());
}

void CliSession::refused(const QString &fallback) {
  // The permission message k2002 is checked first, so it wins when a lock message was shown too.
  if (prompter_.said(msg::k2002)) throw CliFailure(kRefused, QString());
  if (prompter_.said("locked by another user") || prompter_.said("being edited by another user"))
    throw CliFailure(kLocked, QString());
  throw CliFailure(kBadInput, fallback);
}

} // namespace quenda::cli
