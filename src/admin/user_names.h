#pragma once
#include <QString>

namespace quenda::admin {

// A user name as the users table keeps it: upper case, without leading or trailing control
// characters and blanks (codes below 33). Empty when nothing is left.
QString NormalizeUserName(const QString &entry);

// The password a new account starts with, which the administrator tells the new user: for each
// of the first two characters of the name, its character code in decimal followed by the
// character itself ("JSMITH" starts with "74J83S").
QString InitialPassword(const QString &userName);

} // namespace quenda::admin
