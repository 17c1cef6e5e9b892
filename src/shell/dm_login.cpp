// Login, rights and the password change.
#include "base/prompts.h"
#include "base/workstation.h"
#include "db/audit_trail.h"
#include "db/db_error.h"
#include "shell/data_module.h"
#include "shell/messages.h"
#include "shell/password_hash.h"
#include "shell/program_config.h"
#include "shell/shell_ui.h"

namespace quenda {

namespace {
// Closes the users table however the operation ends.
struct UsersTableScope {
  // The table closed by the destructor; the scope does not own it.
  db::Table &table;
  ~UsersTableScope() {
    try {
      table.close();
    } catch (...) {
      // Closing a read-only browse cannot lose anything.
    }
  }
};
} // namespace

// Rights go back to Rights::all() while the user name and employee id are emptied.
void TdmOps::ClearRights() {
  rights_ = Rights::all();
  userName_.clear();
  employeeId_.clear();
}

Rights TdmOps::BuildRights(db::Dataset &users) const {
  // A right whose field is missing from the users row comes back as nullopt, leaving BuildRights
  // to decide its value.
  return quenda::BuildRights([&users](const QString &name) -> std::optional<bool> {
    const db::Field *field = users.findField(name);
    if (field == nullptr) return std::nullopt;
    return field->asBoolean();
  });
}

bool TdmOps::HasRight(int right, bool silent) {
  // Without the right the user sees a message unless silent is true; the result is false either
  // way.
  if (rights_.has(right)) return true;
  if (!silent) ErrorBox(msg::k2002);
  return false;
}

bool TdmOps::openUsersTable() {
  try {
    // connectOps(true) returns false instead of throwing when the semaphore file cannot be made;
    // any other exception also gives false.
    if (!connectOps(true)) return false;
    tblUsers.close();
    tblUsers.open();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

bool TdmOps::Login() {
  userLoggedIn_ = false;
  if (!openUsersTable()) {
    ErrorBox(msg::k1009);
    return false;
  }
  // From here every return closes the users table.
  UsersTableScope scope{tblUsers};
  if (tblUsers.isEmpty()) {
    ErrorBox(msg::k1009E);
    return false;
  }

  const ProgramConfig config = ProgramConfig::read(HomeDir());
  QString user, password;
  ShellUi::LoginRetry retry = ShellUi::LoginRetry::None;
  // At most five tries; after the fifth failure Login returns false.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!shellUi().askLogin(user, password, retry)) return false;
    // Both are upper-cased before checking, so "abc" and "ABC" verify against the same hash.
    user = user.trimmed().toUpper();
    password = password.toUpper();

    // The service account is checked before the table and only when a name is configured; it gets
    // every right but leaves userLoggedIn_ false.
    if (!config.serviceUserName.isEmpty() && user == config.serviceUserName &&
        VerifyPassword(config.servicePasswordHash, password)) {
      userName_ = config.serviceUserName;
      employeeId_.clear();
      rights_ = Rights::all();
      db::setAuditUser(userName_);
      SetSemaphoreUser(dataPath_, semaphoreNumber_, userName_);
      return true;  // the service account is not a logged-in user of the table
    }
    if (!tblUsers.findKey({user})) {
      InformationBox(msg::kUserNotFound);
      // retry tells the next prompt which entry was wrong.
      retry = ShellUi::LoginRetry::UserName;
      continue;
    }
    if (!VerifyPassword(tblUsers.fieldByName("PASSWORD").asString(), password)) {
      InformationBox(msg::kIncorrectPassword);
      retry = ShellUi::LoginRetry::Password;
      continue;
    }
    // The stored user name is used, not the typed text.
    userName_ = tblUsers.fieldByName("USERNAME").asString();
    employeeId_ = tblUsers.fieldByName("EMP_ID").asString().trimmed();
    rights_ = BuildRights(tblUsers);
    userLoggedIn_ = true;
    db::setAuditUser(userName_);
    // The database manager names who is in the folder.
    SetSemaphoreUser(dataPath_, semaphoreNumber_, userName_);
    return true;
  }
  return false;
}

void TdmOps::ChangePassword() {
  // Only a user from the table can change a password; the service account cannot.
  if (!userLoggedIn_) return;
  if (!openUsersTable() || tblUsers.isEmpty()) {
    tblUsers.close();
    ErrorBox(msg::k1009);
    return;
  }
  UsersTableScope scope{tblUsers};
  QString oldPassword, newPassword;
  if (!shellUi().askChangePassword("Change Password - User: " + userName_, oldPassword, newPassword))
    return;
  if (newPassword.isEmpty()) {
    InformationBox(msg::kEmptyNewPassword);
    return;
  }
  if (!tblUsers.findKey({userName_}) ||
      !VerifyPassword(tblUsers.fieldByName("PASSWORD").asString(), oldPassword.toUpper())) {
    InformationBox(msg::kOldPasswordWrong);
    return;
  }
  tblUsers.edit();
  // Upper-cased before hashing, matching the upper-casing done at login.
  tblUsers.fieldByName("PASSWORD").setValue(HashPassword(newPassword.toUpper()));
  tblUsers.post();
  InformationBox(msg::kPasswordChanged);
}

} // namespace quenda
