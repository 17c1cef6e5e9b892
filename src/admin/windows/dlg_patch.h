#pragma once
#include "admin/program_update.h"
#include "admin/proxy_settings.h"
#include "admin/update_config.h"
#include "admin/update_description.h"
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TdlgPatch;
}

namespace quenda {

class TdmOps;
class UpdateTransfer;
class SearchAnimation;
struct FetchResult;

// The update dialog: program updates and standard-report updates from the update server,
// each on its tab. A tab goes through these states:
//   0 idle, 1 checking, 2 available, 3 current, 4 downloading, 5 received, 6 installing.
// Checking fetches the tab's description, downloading the update file it names, both with
// their signatures (nothing unsigned is kept, started or merged). The transfers run beside
// the window; Abort stops them.
class TdlgPatch : public QDialog {
  Q_OBJECT
public:
  enum Tab { ProgramTab, ReportsTab };

  TdlgPatch(TdmOps &dm, ProxyPasswords &passwords, QWidget *parent = nullptr);
  // Writes the proxy settings back.
  ~TdlgPatch() override;

  int state() const { return state_; }
  Tab tab() const;
  void setTab(Tab tab);
  ProxySettings &proxy() { return proxy_; }
  UpdateServerConfig &server() { return server_; }

  // Starts the package installer; tests give their own.
  StartProgram startProgram = StartDetached();
  // Edits the proxy settings (the setup dialog); true on OK. Also asked for the proxy
  // password when SOCKS 5 needs one that is not known in this run.
  std::function<bool(ProxySettings &)> editProxy;

  // The buttons' commands.
  void check();
  void download();
  void installNow();
  void installLater();
  void abort();
  void reset();
  void setup();

protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

private:
  void showTab();
  void setState(int state);
  void status(const QString &text);
  bool evaluate();
  void startFetch(const QString &name);
  void fetched(const FetchResult &result);
  void fail(const QString &text);
  void transferStarted(qint64 size);
  void received(qint64 bytes);
  bool proxyReady();
  QString descriptionName() const;
  void installReports();

  TdmOps &dm_;
  ProxyPasswords &passwords_;
  std::unique_ptr<Ui::TdlgPatch> ui_;
  SearchAnimation *aniCheck_ = nullptr;
  UpdateTransfer *transfer_ = nullptr;
  UpdateServerConfig server_;
  ProxySettings proxy_;
  UpdateOffer offer_;
  QDate installedDate_;
  UpdateVersion running_;
  int state_ = 0;
};

// The main window's update command: the dialog, modal; true when it ended with the program
// update handed to the installer (the program then closes).
bool ExecuteUpdate(TdmOps &dm, QWidget *parent);

} // namespace quenda
