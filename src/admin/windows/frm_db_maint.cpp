/*
 * Builds the database maintenance window in code and hands the work to maintenance_, created for
 * the data folder given. The buttons call its check, pack, backup and restore commands under
 * RunGuarded. It reports back through callbacks set here for log lines, running state, restore
 * confirmation and progress windows. While a command runs, setRunning disables the commands, Close
 * and the folder change, and reject ignores closing. Event processing in the callbacks keeps the
 * window painted during long operations.
 */
#include "admin/windows/frm_db_maint.h"
#include "admin/windows/dlg_restore_data.h"
#include "admin/windows/frm_zip_status.h"
#include "base/path_helpers.h"
#include "shell/data_module.h"
#include "shell/windows/user_guide.h"
#include "widgets/run_guarded.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quenda {

TfrmDBMaint::TfrmDBMaint(TdmOps &dm, const QString &dataPath, const QString &aliasName, QWidget *parent)
    : QDialog(parent), dm_(dm), maintenance_(dm, dataPath) {
  (void)aliasName;  // the folder is always written as the data folder alias
  setObjectName("frmDBMaint");
  setWindowTitle("Quenda Database Manager");

  // Starts from the folder maintenance_ holds, not from the raw dataPath argument.
  edtDataPath = new QLineEdit(maintenance_.DataFolder(), this);
  edtDataPath->setObjectName("edtDataPath");
  edtDataPath->setMaxLength(255);
  btnBrowseFolder = new QToolButton(this);
  btnBrowseFolder->setObjectName("btnBrowseFolder");
  btnBrowseFolder->setText("...");
  const auto button = [this](const QString &text, const char *name) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    // With autoDefault off, none of these buttons becomes the default that Enter in the path field
    // would press.
    b->setAutoDefault(false);
    return b;
  };
  btnCheckTables = button("Check Files", "btnCheckTables");
  // The doubled ampersand shows a literal "&" instead of marking a shortcut key.
  btnIndexTables = button("Reindex && Pack Files", "btnIndexTables");
  btnBackupTables = button("Backup Files", "btnBackupTables");
  btnRestoreTables = button("Restore From Backup", "btnRestoreTables");
  btnHelp = button("Help", "btnHelp");
  btnClose = button("Close", "btnClose");
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMinimumSize(460, 260);

  auto *path = new QHBoxLayout;
  path->addWidget(new QLabel("Data Path:", this));
  path->addWidget(edtDataPath, 1);
  path->addWidget(btnBrowseFolder);
  auto *buttons = new QVBoxLayout;
  for (QPushButton *b : {btnCheckTables, btnIndexTables, btnBackupTables, btnRestoreTables}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnHelp);
  buttons->addWidget(btnClose);
  auto *body = new QHBoxLayout;
  body->addWidget(Memo1, 1);
  body->addLayout(buttons);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(path);
  layout->addLayout(body);

  maintenance_.onLog = [this](const QString &line, bool clear) { addLine(line, clear); };
  maintenance_.onRunning = [this](bool running) { setRunning(running); };
  // Confirms a restore only when the warning dialog is accepted with OK.
  maintenance_.confirmRestore = [this] { return TdlgRestoreData(dm_.HomeDir(), this).exec() == QDialog::Accepted; };
  // The window is returned as an owned pointer, so the caller decides how long it lives;
  // processEvents paints it before the work begins.
  maintenance_.showProgress = [this](const QString &caption) -> std::unique_ptr<ArchiveProgress> {
    auto window = std::make_unique<TfrmZipStatus>(this);
    window->setWindowTitle(caption);
    window->show();
    QApplication::processEvents();
    return window;
  };

  connect(edtDataPath, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { dataPathEdited(); }); });
  connect(btnBrowseFolder, &QToolButton::clicked, this, [this] { RunGuarded([this] { browseFolder(); }); });
  connect(btnCheckTables, &QPushButton::clicked, this, [this] { RunGuarded([this] { maintenance_.CheckFiles(); }); });
  connect(btnIndexTables, &QPushButton::clicked, this, [this] { RunGuarded([this] { maintenance_.PackFiles(); }); });
  connect(btnBackupTables, &QPushButton::clicked, this, [this] { RunGuarded([this] { maintenance_.BackupFiles(); }); });
  connect(btnRestoreTables, &QPushButton::clicked, this,
          [this] { RunGuarded([this] { maintenance_.RestoreFromBackup(); }); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { OpenUserGuide(dm_.HomeDir()); });
  connect(btnClose, &QPushButton::clicked, this, &TfrmDBMaint::reject);
}

void TfrmDBMaint::dataPathEdited() {
  // editingFinished also fires on focus loss: nothing changes while a command runs or when the
  // text, backslash-terminated, already names the current folder.
  if (running_ || IncludeBackslash(edtDataPath->text().trimmed()) == maintenance_.DataFolder()) return;
  maintenance_.ChangeDataFolder(edtDataPath->text());
  // Shows the folder maintenance_ actually took, which may differ from the text typed.
  edtDataPath->setText(maintenance_.DataFolder());
}

void TfrmDBMaint::browseFolder() {
  QString folder = maintenance_.DataFolder();
  // A cancelled browse leaves the folder as it was; the field is refreshed either way.
  if (BrowseForFolder("Select the Quenda data folder", folder)) maintenance_.ChangeDataFolder(folder);
  edtDataPath->setText(maintenance_.DataFolder());
}

void TfrmDBMaint::reject() {
  // Close and Escape are ignored while a command runs.
  if (!running_) QDialog::reject();
}

void TfrmDBMaint::setRunning(bool running) {
  running_ = running;
  // Help stays enabled during a run.
  for (QWidget *w : std::initializer_list<QWidget *>{btnClose, btnBrowseFolder, btnCheckTables, btnIndexTables,
                                                     btnBackupTables, btnRestoreTables})
    w->setEnabled(!running);
  edtDataPath->setReadOnly(running);
  // Lets the disabled buttons repaint before the long work starts.
  QApplication::processEvents();
}

void TfrmDBMaint::addLine(const QString &line, bool clear) {
  if (clear) Memo1->clear();
  Memo1->appendPlainText(line);
  Memo1->repaint();
  // Log lines repaint, but user input waits, so no second command can start mid-run.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ExecuteDBMaint(TdmOps &dm, QWidget *parent) {
  TfrmDBMaint window(dm, dm.DataPath(), "QUENDA", parent);
  window.exec();
}

} // namespace quenda
