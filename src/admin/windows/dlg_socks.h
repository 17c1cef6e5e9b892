#pragma once
#include "admin/proxy_settings.h"
#include <QDialog>
#include <memory>

namespace Ui {
class TdlgSOCKS;
}

namespace quenda {

// "Internet Connection Setup": whether and through which SOCKS proxy the update transfers
// go. OK stores into the settings it was given: the address (empty when no proxy is used),
// the version, the port, the password and the user code, in this order; a port that is not a
// whole number stops there with a conversion error and the dialog stays open.
class TdlgSOCKS : public QDialog {
  Q_OBJECT
public:
  TdlgSOCKS(ProxySettings &settings, QWidget *parent = nullptr);
  ~TdlgSOCKS() override;

  void accept() override;

private:
  void enableFields();

  std::unique_ptr<Ui::TdlgSOCKS> ui_;
  ProxySettings &settings_;
};

} // namespace quenda
