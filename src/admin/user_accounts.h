#pragma once
#include "admin/user_admin_key.h"
#include "db/connection.h"
#include "db/data_source.h"
#include "db/table.h"
#include <QString>
#include <functional>
#include <optional>

namespace quenda::admin {

struct RightsGroup;

// The data side of the user accounts window: its own connection to the data folder, the users
// table and the one-record table of default rights (which also keeps the hash of the
// administration password), and every operation the window's buttons start. Questions and
// messages go through the prompter and the shell's dialogs, so all of it runs headless.
//
// Passwords are kept only as hashes. A new account starts with its initial password; a new
// password typed while a record is edited (setNewPassword) replaces the stored one when the
// record is posted.
class UserAccounts {
public:
  // Asks for the administration password; nullopt on Cancel.
  using PasswordQuestion = std::function<std::optional<QString>()>;

  UserAccounts();
  ~UserAccounts();
  UserAccounts(const UserAccounts &) = delete;
  UserAccounts &operator=(const UserAccounts &) = delete;

  db::Connection adcUsers;
  db::Table tblUsers;
  db::Table tblDefaults;
  db::DataSource dtsUsers;
  db::DataSource dtsDefaults;

  // Disconnects and points the connection at the data folder.
  void setDataFolder(const QString &folder);
  // The hash of the factory administration password, in force while the data folder keeps none.
  void setFactoryAdminHash(const QString &hash) { factoryAdminHash_ = hash; }
  void setPasswordQuestion(PasswordQuestion ask) { askPassword_ = std::move(ask); }
  // Whether erasing a user also asks for a typed "Yes".
  void setKeyboardVerifyDeletes(bool verify) { keyboardVerifyDeletes_ = verify; }

  // Connects, opens both tables (giving the defaults table its record) and asks for the
  // administration password, at most five times. True when the window may be shown; otherwise
  // everything is closed again.
  bool OpenUserAdmin();
  // Posts pending edits and closes the tables and the connection.
  void Close();

  // The navigator's actions. Errors other than the ones handled here travel to the caller.
  void NewUser();
  // Posts the user record; a duplicate user name asks for another one. False when the record
  // was not posted (cancelled, or left in edit state).
  bool PostUser();
  void EditUser();
  void DeleteUser();
  void CancelUser();
  // The new password typed for the record being edited; empty keeps the stored one.
  void setNewPassword(const QString &password);

  // Every right of the user record being edited, at once (the first account's, for one).
  void GrantAllRights();

  void SaveDefaults();
  void AssignDefaults();
  void ClearDefaults();
  void ChangeAdminPassword();

  bool DefaultsSaved() const;
  bool UserEditing() const { return tblUsers.isEditing(); }
  // A user record is shown (possibly one being inserted).
  bool UserDisplayed() const;
  AdminKey adminKey() const;

private:
  // What an input box for a user name may take: the field's width.
  int userNameWidth() const;
  bool connectUsers();
  bool openTables();
  void prepareDefaultsRecord();
  void installGroupRules();
  void applyGroupLetter(const RightsGroup &group, const QString &letter);
  void updateGroupLetter(const RightsGroup &group);
  void hashPendingPassword();
  void closeAll();

  QString factoryAdminHash_;
  PasswordQuestion askPassword_;
  bool keyboardVerifyDeletes_ = false;
  QString newPassword_;
  bool settingRights_ = false;  // the rights are being set as a whole: no group recalculation
};

// Copies every field of from whose name the other record also has; to must be editing.
void CopyFieldsByName(const db::Dataset &from, db::Dataset &to);

} // namespace quenda::admin
