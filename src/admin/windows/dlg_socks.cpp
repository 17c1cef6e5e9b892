/*
 * Runs the SOCKS proxy setup on a ProxySettings reference. The fields are filled from it on
 * construction, and enableFields keeps them in step with the check box and the version combo.
 * accept writes back only on OK. Combo index 1 stands for SOCKS 5; any other index for SOCKS 4.
 */
#include "admin/windows/dlg_socks.h"
#include "base/prompts.h"
#include "ui_dlg_socks.h"

namespace quenda {

TdlgSOCKS::TdlgSOCKS(ProxySettings &settings, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TdlgSOCKS>()), settings_(settings) {
  ui_->setupUi(this);
  ui_->chkUseProxy->setChecked(settings.used());
  // Any version other than 5 shows as SOCKS 4.
  ui_->cbxSocksVersion->setCurrentIndex(settings.version == 5 ? 1 : 0);
  ui_->edtPSAddress->setText(settings.address);
  ui_->edtPSPort->setText(QString::number(settings.port));
  ui_->edtPSPassword->setText(settings.password);
  ui_->edtPSUser->setText(settings.userCode);
  connect(ui_->chkUseProxy, &QCheckBox::toggled, this, &TdlgSOCKS::enableFields);
  connect(ui_->cbxSocksVersion, &QComboBox::currentIndexChanged, this, &TdlgSOCKS::enableFields);
  connect(ui_->btnBox, &QDialogButtonBox::accepted, this, &TdlgSOCKS::accept);
  connect(ui_->btnBox, &QDialogButtonBox::rejected, this, &TdlgSOCKS::reject);
  enableFields();
}

TdlgSOCKS::~TdlgSOCKS() = default;

void TdlgSOCKS::enableFields() {
  const bool used = ui_->chkUseProxy->isChecked();
  // User and password are enabled only when a proxy is used and SOCKS 5 is chosen.
  const bool login = used && ui_->cbxSocksVersion->currentIndex() == 1;
  for (QWidget *w : {static_cast<QWidget *>(ui_->cbxSocksVersion), static_cast<QWidget *>(ui_->lblSocksVersion),
                     static_cast<QWidget *>(ui_->edtPSAddress), static_cast<QWidget *>(ui_->lblPSAddress),
                     static_cast<QWidget *>(ui_->edtPSPort), static_cast<QWidget *>(ui_->lblPSPort)})
    w->setEnabled(used);
  for (QWidget *w : {static_cast<QWidget *>(ui_->edtPSPassword), static_cast<QWidget *>(ui_->lblPSPassword),
                     static_cast<QWidget *>(ui_->edtPSUser), static_cast<QWidget *>(ui_->lblPSUser)})
    w->setEnabled(login);
}

void TdlgSOCKS::accept() {
  // An unchecked box stores an empty address; the other fields are still stored.
  settings_.address = ui_->chkUseProxy->isChecked() ? ui_->edtPSAddress->text().trimmed() : QString();
  settings_.version = ui_->cbxSocksVersion->currentIndex() == 1 ? 5 : 4;
  bool ok = false;
  // Trimmed, so " 1080 " gives 1080; empty text or "80a" fails.
  const int port = ui_->edtPSPort->text().trimmed().toInt(&ok);
  if (!ok) {
    // Address and version are already written to settings_ here, while the dialog stays open.
    ErrorBox(QString("'%1' is not a valid integer value").arg(ui_->edtPSPort->text()));
    return;
  }
  settings_.port = port;
  settings_.password = ui_->edtPSPassword->text();
  settings_.userCode = ui_->edtPSUser->text();
  QDialog::accept();
}

} // namespace quenda
