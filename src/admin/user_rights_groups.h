#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace quenda::admin {

// A group of rights summarised by one letter field of the users table: "A" when every right
// of the group is granted, "S" when some are, "N" when none is. The accounts window keeps the
// letter and the rights in step both ways.
struct RightsGroup {
  QString letterField;
  QStringList rightFields;
};

inline constexpr const char *kGroupAll = "A";
inline constexpr const char *kGroupSelected = "S";
inline constexpr const char *kGroupNone = "N";

const QList<RightsGroup> &RightsGroups();

// The group whose letter field (or, for GroupOfRight, one of whose rights) is fieldName,
// matched without regard to case; null when there is none.
const RightsGroup *GroupOfLetter(const QString &fieldName);
const RightsGroup *GroupOfRight(const QString &fieldName);

// The summary letter of a group with `granted` of its `total` rights granted.
QString GroupLetter(int granted, int total);

} // namespace quenda::admin
