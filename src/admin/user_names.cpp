/*
 * Turns typed user names into their stored form and derives a new account's initial password.
 */
#include "admin/user_names.h"
#include "base/text_helpers.h"

namespace quenda::admin {

QString NormalizeUserName(const QString &entry) {
  return TrimControls(entry).toUpper();
}

QString InitialPassword(const QString &userName) {
  QString password;
  // A one-character name such as "A" gives "65A"; an empty name gives an empty password.
  for (qsizetype i = 0; i < userName.size() && i < 2; ++i)
    password += QString::number(userName.at(i).unicode()) + userName.at(i);
  return password;
}

} // namespace quenda::admin
