/*
 * Drives the update dialog. Showing the dialog or switching tab resets the tab and reuses a
 * description already in the update folder, but only if its signature holds, then evaluates it
 * into an offer. Check fetches the description and Download fetches the offered file through
 * UpdateTransfer, whose finished signal ends in fetched. setState maps each state number to labels
 * and enabled buttons, and every failure goes through fail, which resets. A program package is
 * installed from a verified copy; a reports update is merged with a progress window. Proxy
 * settings are read at construction and written back in the destructor.
 */
#include "admin/windows/dlg_patch.h"
#include "admin/report_update.h"
#include "admin/update_channel.h"
#include "admin/update_transfer.h"
#include "admin/windows/dlg_socks.h"
#include "admin/windows/frm_zip_status.h"
#include "base/date_format.h"
#include "base/ini_file.h"
#include "base/prompts.h"
#include "shell/data_module.h"
#include "shell/shell_ui.h"
#include "shell/windows/application_title.h"
#include "shell/windows/search_animation.h"
#include "shell/windows/user_guide.h"
#include "ui_dlg_patch.h"
#include "widgets/run_guarded.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quenda {

TdlgPatch::TdlgPatch(TdmOps &dm, ProxyPasswords &passwords, QWidget *parent)
    : QDialog(parent), dm_(dm), passwords_(passwords), ui_(std::make_unique<Ui::TdlgPatch>()) {
  ui_->setupUi(this);
  setWindowTitle("Update " + ApplicationTitle());
  ui_->TabSet1->setExpanding(false);
  ui_->TabSet1->addTab("Program Updates");
  ui_->TabSet1->addTab("Standard Report Updates");
  aniCheck_ = new SearchAnimation(this);
  aniCheck_->setObjectName("aniCheck");
  ui_->layCheck->replaceWidget(ui_->aniCheckPlace, aniCheck_);
  // replaceWidget only takes the placeholder out of the layout, so it is deleted here to keep it
  // from staying on the form.
  delete ui_->aniCheckPlace;

  transfer_ = new UpdateTransfer(this);
  connect(transfer_, &UpdateTransfer::serverReply, this, &TdlgPatch::status);
  connect(transfer_, &UpdateTransfer::transferStarted, this, &TdlgPatch::transferStarted);
  connect(transfer_, &UpdateTransfer::received, this, &TdlgPatch::received);
  // fetched tells a description from an update file only by state_, so check and download set the
  // state before they start the fetch.
  connect(transfer_, &UpdateTransfer::finished, this, [this](const FetchResult &r) { RunGuarded([&] { fetched(r); }); });

  server_ = UpdateServerConfig::read(dm.HomeDir());
  proxy_ = ReadProxySettings(dm.WorkstationSettings(), passwords_);
  // The default editor runs the SOCKS dialog modally on the settings it is given; setup passes it
  // a copy, so Cancel leaves proxy_ as it was.
  editProxy = [this](ProxySettings &settings) { return TdlgSOCKS(settings, this).exec() == QDialog::Accepted; };

  // Wraps each button's member command in RunGuarded, so every command runs under the same guard.
  const auto bind = [this](QPushButton *button, void (TdlgPatch::*command)()) {
    connect(button, &QPushButton::clicked, this, [this, command] { RunGuarded([this, command] { (this->*command)(); }); });
  };
  bind(ui_->btnCheck, &TdlgPatch::check);
  bind(ui_->btnGet, &TdlgPatch::download);
  bind(ui_->btnInstallNow, &TdlgPatch::installNow);
  bind(ui_->btnInstallLater, &TdlgPatch::installLater);
  bind(ui_->btnAbort, &TdlgPatch::abort);
  bind(ui_->btnReset, &TdlgPatch::reset);
  bind(ui_->btnSetup, &TdlgPatch::setup);
  connect(ui_->btnClose, &QPushButton::clicked, this, &TdlgPatch::reject);
  connect(ui_->btnHelp, &QPushButton::clicked, this, [this] { OpenUserGuide(dm_.HomeDir(), "updates.html"); });
  connect(ui_->TabSet1, &QTabBar::currentChanged, this, [this] { RunGuarded([this] { showTab(); }); });
  // Fills the labels and idle state at once; showEvent calls showTab again when the dialog
  // appears.
  reset();
}

TdlgPatch::~TdlgPatch() {
  RunGuarded([this] { WriteProxySettings(dm_.WorkstationSettings(), passwords_, proxy_); });
}

// Any index other than 1 counts as the program tab, including -1 when there is no current tab.
TdlgPatch::Tab TdlgPatch::tab() const { return ui_->TabSet1->currentIndex() == 1 ? ReportsTab : ProgramTab; }

void TdlgPatch::setTab(Tab tab) { ui_->TabSet1->setCurrentIndex(tab == ReportsTab ? 1 : 0); }

QString TdlgPatch::descriptionName() const { return tab() == ProgramTab ? kProgramDescription : kReportsDescription; }

void TdlgPatch::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  RunGuarded([this] { showTab(); });
}

void TdlgPatch::reject() {
  if (state_ == 6) return;  // a report update is being merged
  // A check or download still running is reset (which aborts the transfer) before the dialog
  // closes.
  if (state_ == 1 || state_ == 4) abort();
  QDialog::reject();
}

// --- states ---

void TdlgPatch::setState(int state) {
  state_ = state;
  const bool program = tab() == ProgramTab;
  // In states 1, 4 and 6 Close, Reset, Setup, Help and the tabs are disabled, so the tab cannot
  // change under a transfer or a merge.
  const bool settled = state == 0 || state == 2 || state == 3 || state == 5;
  ui_->btnCheck->setEnabled(state == 0);
  aniCheck_->setVisible(state == 1);
  if (state == 0) ui_->lblCheck->clear();
  if (state == 1) ui_->lblCheck->setText("Checking for updates...");
  if (state == 2) ui_->lblCheck->setText(program ? offer_.programText() : offer_.reportsText());
  if (state == 3) ui_->lblCheck->setText(update_text::kMostRecent);
  ui_->btnGet->setEnabled(state == 2);
  if (state < 4) ui_->lblDownload->clear();
  // States 5 and 6 both show the received file and where it lies.
  ui_->lblPatchLocation->setVisible(state >= 5);
  if (state == 4) ui_->lblDownload->setText("Downloading update...");
  if (state >= 5) {
    ui_->lblDownload->setText("Update file received: " + offer_.fileName);
    ui_->lblPatchLocation->setText("This file is located at: " + dm_.UpdatePath());
  }
  // Only transferStarted shows the bar, and only in state 4; every other state hides it.
  if (state != 4) ui_->pbDownload->hide();
  ui_->btnInstallNow->setText(program ? "Install the update for me." : "Install Reports update.");
  ui_->btnInstallLater->setVisible(program);
  ui_->btnInstallNow->setEnabled(state == 5);
  ui_->btnInstallLater->setEnabled(state == 5);
  ui_->btnAbort->setVisible(state == 1 || state == 4);
  ui_->btnClose->setEnabled(settled);
  ui_->btnReset->setEnabled(settled && state != 0);
  ui_->btnSetup->setEnabled(settled);
  ui_->btnHelp->setEnabled(settled);
  ui_->TabSet1->setEnabled(settled);
}

void TdlgPatch::status(const QString &text) {
  if (isVisible()) ui_->StatusBar1->showMessage(text);
  else shellUi().setWorkingStatus(text);
}

void TdlgPatch::fail(const QString &text) {
  // An empty text resets without a message, and so does a hidden dialog.
  if (!text.isEmpty() && isVisible()) ErrorBox(text);
  reset();
}

void TdlgPatch::reset() {
  // Re-read on each reset, so after a reports install the label shows the new date.
  installedDate_ = InstalledReportDate(dm_);
  running_ = UpdateVersion::running();
  transfer_->abort();
  setState(0);
  if (tab() == ProgramTab)
    ui_->lblCurrent->setText(QString("You are currently running version %1").arg(running_.text()));
  else
    ui_->lblCurrent->setText("Most recent Reports update: " +
                             (installedDate_.isValid() ? FormatShortDate(installedDate_) : QString("(unknown)")));
}

void TdlgPatch::showTab() {
  reset();
  const QString description = dm_.UpdatePath() + descriptionName();
  // With no description left from an earlier check, the tab stays idle.
  if (!QFile::exists(description)) return;
  const QList<QByteArray> keys = server_.publicKeys();
  // A stored description is used only if its signature checks against the server's keys; otherwise
  // the failure is shown and the tab reset.
  if (!KeepIfSigned(description, keys)) {
    fail(FetchFailureText({FetchOutcome::BadSignature, 0, descriptionName()}, descriptionName(), true, 0));
    return;
  }
  // Only when an update is offered does it look for an update file already downloaded; a verified
  // one goes straight to state 5, so it can be installed without downloading it again.
  if (!evaluate() || state_ != 2) return;
  const QString file = dm_.UpdatePath() + offer_.fileName;
  if (!QFile::exists(file)) return;
  if (KeepIfSigned(file, keys)) setState(5);
  else fail(FetchFailureText({FetchOutcome::BadSignature, 0, offer_.fileName}, offer_.fileName, false, 0));
}

bool TdlgPatch::evaluate() {
  try {
    // Errors thrown while loading or evaluating become a fail (state 0) and false; success leaves
    // state 2 or 3.
    const IniFile description = IniFile::load(dm_.UpdatePath() + descriptionName());
    offer_ = tab() == ProgramTab ? EvaluateProgramDescription(description, running_)
                                 : EvaluateReportDescription(description, server_.installation, installedDate_,
                                                             QDate::currentDate(), running_);
  } catch (const std::exception &e) {
    fail(QString::fromUtf8(e.what()));
    return false;
  }
  setState(offer_.available ? 2 : 3);
  return true;
}

// --- transfers ---

bool TdlgPatch::proxyReady() {
  // Without a keyring the proxy password is asked once in each run.
  if (!proxy_.withLogin() || !proxy_.password.isEmpty()) return true;
  // Opens the proxy editor; if it is cancelled or the password is left empty, the caller starts no
  // transfer.
  setup();
  return !proxy_.withLogin() || !proxy_.password.isEmpty();
}

void TdlgPatch::startFetch(const QString &name) {
  status(update_text::kLoggingOn);
  transfer_->start(server_, proxy_, dm_.UpdatePath(), name);
}

void TdlgPatch::check() {
  if (!proxyReady()) return;
  setState(1);
  startFetch(descriptionName());
}

void TdlgPatch::download() {
  // A reports update can require a newer program: when the running version is older than the
  // offer's version, only the required-version message is shown.
  if (tab() == ReportsTab && running_.olderThan(offer_.version)) {
    InformationBox(QString(update_text::kRequiredVersion).arg(offer_.version.text()));
    return;
  }
  if (!proxyReady()) return;
  setState(4);
  startFetch(offer_.fileName);
}

void TdlgPatch::fetched(const FetchResult &result) {
  // State 1 means the description was being fetched; any other state means the update file.
  const bool description = state_ == 1;
  if (result.outcome != FetchOutcome::Done) {
    const QString name = description ? descriptionName() : offer_.fileName;
    fail(FetchFailureText(result, name, description, server_.timeoutSeconds));
  } else if (description) {
    evaluate();
  } else {
    setState(5);
  }
}

void TdlgPatch::transferStarted(qint64 size) {
  // A negative size means the size is unknown: the bar stays hidden and only the label counts.
  if (state_ != 4 || size < 0) return;
  // QProgressBar takes an int, so sizes above INT_MAX are clamped: a 3 GB file gets INT_MAX as its
  // maximum.
  ui_->pbDownload->setRange(0, int(qMin<qint64>(size, INT_MAX)));
  ui_->pbDownload->setValue(0);
  ui_->pbDownload->show();
}

void TdlgPatch::received(qint64 bytes) {
  if (state_ != 4) return;
  if (ui_->pbDownload->isVisible()) ui_->pbDownload->setValue(int(qMin<qint64>(bytes, ui_->pbDownload->maximum())));
  // E.g. 524288 bytes shows 512KB; the total is offer_.sizeKB from the description, not from the
  // transfer.
  ui_->lblDownload->setText(QString("Downloading update... (%1KB of %2KB)").arg(bytes / 1024).arg(offer_.sizeKB));
}

void TdlgPatch::abort() { reset(); }

void TdlgPatch::setup() {
  ProxySettings edited = proxy_;
  // Nothing changes when no editor is set or it is cancelled.
  if (!editProxy || !editProxy(edited)) return;
  proxy_ = edited;
  // The password is kept in the password store only when the proxy uses a login and a password was
  // given.
  if (proxy_.withLogin() && !proxy_.password.isEmpty()) passwords_.store(proxy_.address, proxy_.userCode, proxy_.password);
}

// --- installing ---

void TdlgPatch::installNow() {
  if (tab() == ReportsTab) {
    installReports();
    return;
  }
  // Declining does not cancel: it falls through to installLater, which still copies the package
  // and explains the manual install.
  if (!ConfirmYesNo(ApplicationTitle() + " will be shut down while the udpate is being installed. Ok to proceed?")) {
    installLater();
    return;
  }
  const std::optional<QString> package =
      VerifiedPackageCopy(dm_.UpdatePath() + offer_.fileName, dm_.PrivateDir(), server_.publicKeys());
  // No verified copy: the tab is reset and the dialog stays open.
  if (!package) {
    reset();
    return;
  }
  const InstallCommand command = PackageInstallCommand(*package);
  // The installer starts in the package's folder; if it cannot start, the dialog stays open in
  // state 5.
  if (!startProgram(command.program, command.arguments, QFileInfo(*package).absolutePath())) {
    ErrorBox(QString("Unable to start the package installer (%1).").arg(command.program));
    return;
  }
  // Accepting makes ExecuteUpdate return true, the caller's sign that the program closes for the
  // install.
  accept();
}

void TdlgPatch::installLater() {
  const std::optional<QString> package =
      VerifiedPackageCopy(dm_.UpdatePath() + offer_.fileName, dm_.PrivateDir(), server_.publicKeys());
  if (!package) {
    reset();
    return;
  }
  InformationBox(ManualInstallText(ApplicationTitle(), *package));
  // Rejecting makes ExecuteUpdate return false, so the program keeps running.
  QDialog::reject();
}

void TdlgPatch::installReports() {
  if (!ConfirmYesNo("Install reports update?")) return;
  // Both questions are asked before state 6, while the dialog is still settled.
  const bool replace = ConfirmYesNo("Do you want replace existing reports that have been revised?");
  // State 6 disables Close and the tabs, and reject ignores closing until the reset below.
  setState(6);
  TfrmZipStatus progress(this);
  progress.setWindowTitle("Upacking report update...");
  progress.show();
  InstallReportUpdate(dm_, {dm_.UpdatePath() + offer_.fileName, server_.publicKeys(), offer_.date, replace, &progress,
                            [this](const QString &text) { status(text); }});
  progress.close();
  // The reset re-reads the installed report date, so the label shows the merged update.
  reset();
}

bool ExecuteUpdate(TdmOps &dm, QWidget *parent) {
  // Updates land in the data folder: without one there is nowhere to put them.
  if (dm.DataPath().isEmpty() || !QDir().mkpath(dm.UpdatePath())) {
    // mkpath also succeeds when the folder already exists, so this is reached only for a missing
    // data folder or a folder that cannot be created.
    ErrorBox(QString("Unable to create Updates folder [%1].").arg(dm.UpdatePath()));
    return false;
  }
  // The dialog's destructor writes the proxy settings back when exec returns.
  TdlgPatch dialog(dm, desktopProxyPasswords(), parent);
  return dialog.exec() == QDialog::Accepted;
}

} // namespace quenda
