#pragma once
#include "admin/user_accounts.h"
#include "widgets/nav_buttons.h"
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmUsers;
}

namespace quenda {

namespace widgets {
class DbInspector;
}

// The user accounts window: the list of users, the selected user's login data and rights in
// six permission panels, the default rights for new users and the administration password.
// It works on its own connection to the data folder (see admin::UserAccounts), so the main
// window closes the databases before showing it and reconnects afterwards.
class TfrmUsers : public QDialog {
  Q_OBJECT

public:
  explicit TfrmUsers(QWidget *parent = nullptr);
  ~TfrmUsers() override;

  admin::UserAccounts &accounts() { return accounts_; }
  void setDataFolder(const QString &folder) { accounts_.setDataFolder(folder); }
  // The program folder whose user guide the Help button opens.
  void setProgramFolder(const QString &folder) { programFolder_ = folder; }

  // Connects, opens the tables and asks for the administration password; true when the
  // window may be shown.
  bool OpenUserAdmin();

  // The permission panel with this object name ("diIT", ...).
  widgets::DbInspector *inspector(const QString &name) const;

  // Closing posts pending edits and closes the connection.
  void done(int result) override;

private:
  void buildPanels();
  void buildNavigator();
  bool beforeNavigatorAction(widgets::NavButton button);
  // Runs a button's action, showing its error; the buttons follow the new state afterwards.
  void runAction(const std::function<void()> &action);
  void updateButtons();
  void showEditState();

  std::unique_ptr<Ui::TfrmUsers> ui_;
  admin::UserAccounts accounts_;
  QString programFolder_;
  db::Bookmark savedBookmark_;
};

} // namespace quenda
