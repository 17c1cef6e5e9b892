/*
 * Holds the connection and tables of the user accounts window and carries out its actions. These
 * are the password check on opening, creating, posting, editing and deleting user records, keeping
 * group letters in step with their rights, and saving, assigning and clearing default rights.
 * Field onChange handlers and table post hooks installed here react to edits, and settingRights_
 * silences the group handlers while rights are set in bulk. OpenUserAdmin must succeed before the
 * other actions, since it connects and opens both tables. closeAll undoes that, including after
 * any failed open.
 */
#include "admin/user_accounts.h"
#include "admin/user_names.h"
#include "admin/user_rights_groups.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include "db/db_error.h"
#include "db/transaction.h"
#include "shell/messages.h"
#include "shell/password_hash.h"
#include "shell/rights.h"
#include "shell/shell_ui.h"
#include "shell/try_edit.h"
#include <QScopedValueRollback>

namespace quenda::admin {

namespace {
constexpr const char *kUsersTable = "QUENDAPS.ADT";
constexpr const char *kDefaultsTable = "QUENDAPS_D.ADT";
// The hash of the administration password. The older integer key field is never used: a
// 28-bit check value cannot guard the accounts.
constexpr const char *kAdminHashField = "QXHash";
} // namespace

// Fields are matched by name; a source field with no counterpart in the target, or a calculated
// field on either side, is skipped.
void CopyFieldsByName(const db::Dataset &from, db::Dataset &to) {
  for (int i = 0; i < from.fieldCount(); ++i) {
    const db::Field &source = from.field(i);
    if (source.isCalculated()) continue;
    if (db::Field *target = to.findField(source.name()); target && !target->isCalculated())
      target->setValue(source.value());
  }
}

UserAccounts::UserAccounts()
    : tblUsers(adcUsers, kUsersTable), tblDefaults(adcUsers, kDefaultsTable), dtsUsers(&tblUsers),
      dtsDefaults(&tblDefaults) {
  tblUsers.setIndexName("BYUSERNAME");
  // Every change goes through the guarded edit of the navigator, never by typing into a
  // browsed record.
  dtsUsers.setAutoEdit(false);
  dtsDefaults.setAutoEdit(false);
  // A typed password reaches the table only as a hash, just before posting. Clearing it after a
  // post or cancel keeps it from being applied to the next record.
  tblUsers.beforePost = [this](db::Dataset &) { hashPendingPassword(); };
  tblUsers.afterPost = [this](db::Dataset &) { newPassword_.clear(); };
  tblUsers.afterCancel = [this](db::Dataset &) { newPassword_.clear(); };
}

UserAccounts::~UserAccounts() {
  // The hooks capture this, so they are removed before the member tables are destroyed.
  tblUsers.beforePost = nullptr;
  tblUsers.afterPost = nullptr;
  tblUsers.afterCancel = nullptr;
}

void UserAccounts::setDataFolder(const QString &folder) {
  // The tables belong to the connection, so they are closed before its path changes.
  closeAll();
  adcUsers.setPath(folder);
}

bool UserAccounts::OpenUserAdmin() {
  if (!connectUsers() || !openTables()) return false;
  const AdminKey key = adminKey();
  // The key is read once. Each attempt is upper-cased, to match the upper-cased passwords that get
  // hashed. Cancel, or no question set, ends the loop at once and closes everything.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::optional<QString> typed = askPassword_ ? askPassword_() : std::nullopt;
    if (!typed) break;
    if (key.admits(typed->toUpper())) return true;
    prompter().beep();
    InformationBox(msg::kIncorrectPassword);
  }
  closeAll();
  return false;
}

bool UserAccounts::connectUsers() {
  shellUi().showWorking("Establishing a connection to the server...", QString(), false, 1, false);
  try {
    adcUsers.disconnectDatabase();
    adcUsers.setServerType("Local");
    adcUsers.connectDatabase();
  } catch (const db::DbError &) {
    shellUi().hideWorking();
    ErrorBox(QString(msg::k1001).arg(adcUsers.path()));
    return false;
  } catch (const std::exception &) {
    // Anything but a database failure (e.g. no folder chosen yet) leaves the window closed
    // without a message, as the connection itself does.
    shellUi().hideWorking();
    adcUsers.disconnectDatabase();
    return false;
  }
  shellUi().hideWorking();
  return true;
}

bool UserAccounts::openTables() {
  // table follows which open is under way, so the error message names the table that failed.
  QString table = kDefaultsTable;
  try {
    tblDefaults.open();
    prepareDefaultsRecord();
    table = kUsersTable;
    tblUsers.open();
    // The group handlers are attached only once the users table is open, because they are found
    // with findField.
    installGroupRules();
    return true;
  } catch (const std::exception &) {
    ErrorBox(QString(msg::k1007).arg(adcUsers.path() + table));
    closeAll();
    return false;
  }
}

// The defaults table always holds exactly the one record the window works on.
void UserAccounts::prepareDefaultsRecord() {
  if (tblDefaults.isEmpty()) {
    tblDefaults.append();
    tblDefaults.fieldByName("DefSet").setValue(false);
    tblDefaults.post();
  } else if (tblDefaults.fieldByName("DefSet").isNull()) {
    // An existing record with a null DefSet gets false, so DefaultsSaved reads a defined value.
    tblDefaults.edit();
    tblDefaults.fieldByName("DefSet").setValue(false);
    tblDefaults.post();
  }
}

void UserAccounts::Close() {
  // Tries to post a pending edit. A db::Abort ends quietly and any other error is shown. A record
  // still in edit state afterwards is cancelled, so closeAll can close the table. Defaults are
  // posted before users.
  const auto postPending = [](const std::function<void()> &post, db::Dataset &dataset) {
    try {
      if (dataset.isEditing()) post();
    } catch (const db::Abort &) {
    } catch (const std::exception &e) {
      ErrorBox(QString::fromUtf8(e.what()));
    }
    if (dataset.isEditing()) dataset.cancel();
  };
  postPending([this] { tblDefaults.post(); }, tblDefaults);
  postPending([this] { PostUser(); }, tblUsers);
  closeAll();
}

void UserAccounts::closeAll() {
  if (tblUsers.isEditing()) tblUsers.cancel();
  if (tblDefaults.isEditing()) tblDefaults.cancel();
  tblUsers.close();
  tblDefaults.close();
  adcUsers.disconnectDatabase();
}

AdminKey UserAccounts::adminKey() const {
  QString stored;
  // With a closed or empty defaults table, or no hash field, stored stays empty and the factory
  // hash applies.
  if (tblDefaults.isActive() && !tblDefaults.isEmpty())
    if (const db::Field *hash = tblDefaults.findField(kAdminHashField)) stored = hash->asString();
  return AdminKey(stored, factoryAdminHash_);
}

bool UserAccounts::DefaultsSaved() const {
  return tblDefaults.isActive() && !tblDefaults.isEmpty() &&
         tblDefaults.fieldByName("DefSet").asBoolean();
}

int UserAccounts::userNameWidth() const {
  // The width is 0 when the table is closed or has no USERNAME field; it is used as the input
  // box's length limit.
  const db::Field *name = tblUsers.isActive() ? tblUsers.findField("USERNAME") : nullptr;
  return name ? name->size() : 0;
}

bool UserAccounts::UserDisplayed() const {
  return tblUsers.isActive() && (!tblUsers.isEmpty() || tblUsers.isEditing()) &&
         !tblUsers.fieldByName("USERNAME").isNull();
}

// --- user records ---

void UserAccounts::NewUser() {
  const std::optional<QString> entry =
      prompter().input("New User", "Enter a unique Username", QString(), userNameWidth());
  if (!entry) return;
  // An entry of only blanks or control characters normalizes to empty, and then nothing is
  // appended.
  const QString name = NormalizeUserName(*entry);
  if (name.isEmpty()) return;

  tblUsers.append();
  try {
    // While all logical fields are cleared and group letters set to none, settingRights_ keeps
    // each change from recalculating or reapplying its group.
    QScopedValueRollback setting(settingRights_, true);
    for (int i = 0; i < tblUsers.fieldCount(); ++i) {
      db::Field &field = tblUsers.field(i);
      if (field.type() == db::FieldType::Logical && !field.isCalculated()) field.setValue(false);
    }
    for (const RightsGroup &group : RightsGroups())
      if (db::Field *letter = tblUsers.findField(group.letterField)) letter->setValue(kGroupNone);
    tblUsers.fieldByName("USERNAME").setValue(name);
    // For example, "JSMITH" gets the hash of "74J83S".
    tblUsers.fieldByName("PASSWORD").setValue(HashPassword(InitialPassword(name)));
  } catch (...) {
    tblUsers.cancel();  // e.g. a name longer than the field: nothing half-made stays behind
    throw;
  }
  // AssignDefaults asks before copying the saved default rights into the new record.
  if (DefaultsSaved()) AssignDefaults();
  if (!PostUser()) return;
  // The administrator passes the initial password on; the user changes it after logging in.
  const QString stored = tblUsers.fieldByName("USERNAME").asString();
  InformationBox(QString("User %1 has been created. Initial password: %2\n\nGive it to the user, who logs in "
                        "with it and then chooses an own one with \"Change User Password...\".")
                    .arg(stored, InitialPassword(stored)));
}

bool UserAccounts::PostUser() {
  // The loop retries while a post fails with the database's "Error 7057", which is treated as a
  // duplicate user name; any other database error is rethrown.
  while (tblUsers.isEditing()) {
    try {
      tblUsers.post();
      return true;
    } catch (const db::DbError &e) {
      if (!e.text().contains("Error 7057")) throw;
    }
    prompter().beep();
    const QString rejected = tblUsers.fieldByName("USERNAME").asString();
    const std::optional<QString> entry =
        prompter().input("Duplicate Username", "Please enter a unique Username", rejected, userNameWidth());
    if (!entry) {
      tblUsers.cancel();
      return false;
    }
    const QString name = NormalizeUserName(*entry);
    // An empty name ends with false and leaves the record in edit state.
    if (name.isEmpty()) return false;
    // For example, if JSMITH is rejected and JONES is entered, the initial password becomes
    // "74J79O". A typed new password is instead hashed by beforePost.
    tblUsers.fieldByName("USERNAME").setValue(name);
    // A new account's initial password follows the name it is finally stored under, so the
    // administrator can still tell the user what it is.
    if (tblUsers.state() == db::DatasetState::Insert && newPassword_.isEmpty())
      tblUsers.fieldByName("PASSWORD").setValue(HashPassword(InitialPassword(name)));
  }
  // Reached only when the record was not in edit state on entry.
  return false;
}

void UserAccounts::EditUser() { TryEdit(tblUsers, kLockAttempts, true); }

void UserAccounts::DeleteUser() {
  if (!tblUsers.isActive() || tblUsers.isEmpty()) return;
  if (tblUsers.fieldByName("ADMIN").asBoolean()) {
    ErrorBox("This user cannot be deleted!");
    return;
  }
  if (ConfirmErase("the selected User record.", false, false, keyboardVerifyDeletes_))
    TryDelete(tblUsers, kLockAttempts, true);
}

void UserAccounts::CancelUser() {
  if (tblUsers.isEditing() && ConfirmCancelChanges()) tblUsers.cancel();
}

void UserAccounts::GrantAllRights() {
  if (!tblUsers.isEditing()) return;
  // Rights numbered 1 to kRightFieldCount are set true, with missing fields skipped, and every
  // group letter is set to kGroupAll. settingRights_ keeps the group handlers from firing in
  // between.
  QScopedValueRollback setting(settingRights_, true);
  for (int right = 1; right <= kRightFieldCount; ++right)
    if (db::Field *field = tblUsers.findField(RightFieldName(right))) field->setValue(true);
  for (const RightsGroup &group : RightsGroups())
    if (db::Field *letter = tblUsers.findField(group.letterField)) letter->setValue(kGroupAll);
}

// Upper-cased like the login check, so passwords compare without regard to case.
void UserAccounts::setNewPassword(const QString &password) { newPassword_ = password.toUpper(); }

void UserAccounts::hashPendingPassword() {
  if (!newPassword_.isEmpty()) tblUsers.fieldByName("PASSWORD").setValue(HashPassword(newPassword_));
}

// --- group letters ---

void UserAccounts::installGroupRules() {
  for (const RightsGroup &group : RightsGroups()) {
    // A changed letter applies all or none to its group's rights, and a changed right recalculates
    // its group's letter. Neither runs while settingRights_ is set.
    if (db::Field *letter = tblUsers.findField(group.letterField))
      letter->onChange = [this, &group](db::Field &field) {
        if (!settingRights_) applyGroupLetter(group, field.asString());
      };
    for (const QString &right : group.rightFields)
      if (db::Field *field = tblUsers.findField(right))
        field->onChange = [this, &group](db::Field &) {
          if (!settingRights_) updateGroupLetter(group);
        };
  }
}

void UserAccounts::applyGroupLetter(const RightsGroup &group, const QString &letter) {
  if (letter != kGroupAll && letter != kGroupNone) return;  // "(Selected)" leaves the rights
  // The flag stops each right's change from recalculating the letter while it is applied. For
  // example, kGroupAll on a three-right group sets all three true.
  QScopedValueRollback setting(settingRights_, true);
  for (const QString &right : group.rightFields)
    if (db::Field *field = tblUsers.findField(right)) field->setValue(letter == kGroupAll);
}

void UserAccounts::updateGroupLetter(const RightsGroup &group) {
  int granted = 0;
  // Counts the granted rights; for example, two of three gives GroupLetter(2, 3). The flag keeps
  // the new letter from being applied back to the rights.
  for (const QString &right : group.rightFields)
    if (const db::Field *field = tblUsers.findField(right); field && field->asBoolean()) ++granted;
  QScopedValueRollback setting(settingRights_, true);
  tblUsers.fieldByName(group.letterField).setValue(GroupLetter(granted, int(group.rightFields.size())));
}

// --- defaults and the administration password ---

void UserAccounts::SaveDefaults() {
  if (!ConfirmYesNo("Make the displayed permissions the default settings?")) return;
  if (!TryEdit(tblDefaults, kLockAttempts, true)) return;
  try {
    // Copies every same-named field of the displayed user record into the defaults record and
    // marks it saved.
    CopyFieldsByName(tblUsers, tblDefaults);
    tblDefaults.fieldByName("DefSet").setValue(true);
  } catch (...) {
    // What was copied is kept, as the user asked for it; the failure is still reported.
    tblDefaults.post();
    throw;
  }
  tblDefaults.post();
}

void UserAccounts::AssignDefaults() {
  if (!ConfirmYesNo("Assign default permissions to selected user?")) return;
  if (!tblUsers.isEditing()) return;
  // The flag keeps the copied letters and rights exactly as the defaults hold them, with no group
  // recalculation between fields.
  QScopedValueRollback setting(settingRights_, true);
  CopyFieldsByName(tblDefaults, tblUsers);
}

void UserAccounts::ClearDefaults() {
  if (!ConfirmYesNo("Clear the Default permissions settings?")) return;
  // The administration hash is taken before the records go; it is null when the table is empty.
  const QVariant key = tblDefaults.isEmpty() ? QVariant() : tblDefaults.fieldByName(kAdminHashField).value();
  try {
    // All or nothing: a failure half-way must not lose the administration password.
    db::Transaction transaction(adcUsers);
    // Deletes from the first record on until none is left. A failed delete throws db::Abort, and
    // the transaction is not committed.
    tblDefaults.first();
    while (!tblDefaults.isEmpty())
      if (!TryDelete(tblDefaults, kLockAttempts, true)) throw db::Abort();
    tblDefaults.append();
    tblDefaults.fieldByName(kAdminHashField).setValue(key);
    tblDefaults.fieldByName("DefSet").setValue(false);
    tblDefaults.post();
    transaction.commit();
  } catch (...) {
    if (tblDefaults.isEditing()) tblDefaults.cancel();
    // Reloads the table so it shows what the database holds after the failure.
    tblDefaults.refresh();
    throw;
  }
}

void UserAccounts::ChangeAdminPassword() {
  QString oldPassword, newPassword;
  if (!shellUi().askChangePassword("Change Administrator Password", oldPassword, newPassword)) return;
  if (newPassword.isEmpty()) {
    InformationBox(msg::kEmptyNewPassword);
    return;
  }
  // The old password is checked against the hash in force, so the factory password works while
  // none is stored.
  if (!adminKey().admits(oldPassword.toUpper())) {
    InformationBox(msg::kOldPasswordWrong);
    return;
  }
  if (!TryEdit(tblDefaults, kLockAttempts, true)) return;
  try {
    // The new password is stored as the hash of its upper-case form, as the login check expects.
    tblDefaults.fieldByName(kAdminHashField).setValue(HashPassword(newPassword.toUpper()));
    tblDefaults.post();
  } catch (...) {
    tblDefaults.cancel();
    throw;
  }
  InformationBox(msg::kPasswordChanged);
}

} // namespace quenda::admin
