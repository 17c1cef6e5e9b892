#include "admin/user_names.h"

namespace quenda::admin {

QString NormalizeUserName(const QString &entry) {
  const QString upper = entry.toUpper();
  qsizetype begin = 0;
  qsizetype end = upper.size();
  while (begin < end && upper.at(begin).unicode() < 33) ++begin;
  while (end > begin && upper.at(end - 1).unicode() < 33) --end;
  return upper.mid(begin, end - begin);
}

QString InitialPassword(const QString &userName) {
  QString password;
  for (qsizetype i = 0; i < userName.size() && i < 2; ++i)
    password += QString::number(userName.at(i).unicode()) + userName.at(i);
  return password;
}

} // namespace quenda::admin
