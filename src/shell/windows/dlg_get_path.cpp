/*
 * Shows the data folder dialog: the edit's text always passes through withSeparator, so what OK
 * checks and ask returns is trimmed with a final separator. OK refuses an empty path and the
 * program folder, comparing both after resolving links and "..", and keeps the dialog open with
 * the cursor in the edit.
 */
#include "shell/windows/dlg_get_path.h"
#include "base/path_helpers.h"
#include "base/prompts.h"
#include "shell/windows/application_title.h"
#include "ui_dlg_get_path.h"
#include "widgets/field_look.h"
#include <QDir>
#include <QFileInfo>

namespace quenda {

namespace {

// An empty or blank text stays empty, so OK can tell that nothing was entered; "  /data " becomes
// "/data" with a final separator.
QString withSeparator(const QString &text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? trimmed : IncludeBackslash(trimmed);
}

// "/data/../opt/quenda/" and a link to the program folder are the program folder too.
QString comparable(const QString &path) {
  // canonicalFilePath is empty for a folder that does not exist yet, so the typed text is then
  // cleaned and compared as it stands.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return QDir::cleanPath(canonical.isEmpty() ? path : canonical);
}

} // namespace

TdlgGetPath::TdlgGetPath(const QString &prompt, const QString &path, const QString &programFolder,
                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_(new Ui::TdlgGetPath), programFolder_(programFolder) {
  ui_->setupUi(this);
  setWindowTitle(QString());
  ui_->lblPrompt->setText(prompt.isEmpty() ? defaultPrompt() : prompt);
  // The proposal is shown in the same form that path() returns.
  ui_->edtPath->setText(withSeparator(path));
  // The proposal is selected, so a typed path replaces it instead of being appended to it.
  ui_->edtPath->selectAll();
  widgets::applyFieldLook(ui_->edtPath, widgets::FieldLook::Browsing);
  // Only the height is fitted to the contents; the width from the form is kept.
  resize(width(), sizeHint().height());
  connect(ui_->edtPath, &QLineEdit::editingFinished, this, &TdlgGetPath::applySeparator);
  connect(ui_->btnBrowse, &QToolButton::clicked, this, &TdlgGetPath::browseClicked);
  connect(ui_->btnOK, &QPushButton::clicked, this, &TdlgGetPath::okClicked);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgGetPath::~TdlgGetPath() = default;

bool TdlgGetPath::ask(QString &path, const QString &prompt, const QString &programFolder,
                      QWidget *parent) {
  TdlgGetPath dialog(prompt, path, programFolder, parent);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  path = dialog.path();
  return !path.isEmpty();
}

QString TdlgGetPath::defaultPrompt() {
  return "Enter or select the Data Folder path for " + ApplicationTitle() + ".";
}

QString TdlgGetPath::prompt() const { return ui_->lblPrompt->text(); }

QString TdlgGetPath::path() const { return withSeparator(ui_->edtPath->text()); }

// Only text the user changed is rewritten, and clearing the modified flag keeps a later
// editingFinished from rewriting it again.
void TdlgGetPath::applySeparator() {
  if (!ui_->edtPath->isModified())
    return;
  ui_->edtPath->setText(path());
  ui_->edtPath->setModified(false);
}

void TdlgGetPath::okClicked() {
  // This makes the edit show exactly the path that is checked and returned.
  applySeparator();
  const QString chosen = path();
  if (chosen.isEmpty()) {
    ErrorBox("Enter or select a folder for the data.");
    ui_->edtPath->setFocus();
    return;
  }
  // An empty program folder turns this check off.
  if (!programFolder_.isEmpty() &&
      comparable(chosen) == comparable(programFolder_)) {
    ErrorBox("Data cannot be stored in the program folder. Choose another path.");
    ui_->edtPath->setFocus();
    return;
  }
  accept();
}

void TdlgGetPath::browseClicked() {
  // The browser starts at the normalised typed path and writes the chosen folder back into folder.
  QString folder = path();
  if (BrowseForFolder(prompt(), folder)) {
    ui_->edtPath->setText(folder);
    ui_->edtPath->setModified(false);
  }
}

} // namespace quenda
