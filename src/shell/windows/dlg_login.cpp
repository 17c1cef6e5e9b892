#include "shell/windows/dlg_login.h"
#include "shell/windows/password_edit.h"
#include "ui_dlg_login.h"
#include <QScreen>

namespace quenda {

TdlgLogin::TdlgLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui_(new Ui::TdlgLogin) {
  ui_->setupUi(this);
  MakeUpperCase(ui_->edtUserName);
  MakePasswordEdit(ui_->edtPassword);
  setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
  connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgLogin::~TdlgLogin() = default;

QString TdlgLogin::userName() const { return ui_->edtUserName->text(); }
QString TdlgLogin::password() const { return ui_->edtPassword->text(); }
void TdlgLogin::setUserName(const QString &text) { ui_->edtUserName->setText(text); }
void TdlgLogin::setPassword(const QString &text) { ui_->edtPassword->setText(text); }

void TdlgLogin::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Centred on the screen rather than on a parent: at start-up the main window may not be
  // placed yet.
  if (const QScreen *screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  ui_->edtUserName->setFocus();
}

} // namespace quenda
