/*
 * Holds the fixed table of rights groups, each pairing one summary letter field with the right
 * fields it covers. The two lookups find a group by its letter field or by one of its rights,
 * ignoring case. GroupLetter turns a count of granted rights into the group's letter.
 */
#include "admin/user_rights_groups.h"

namespace quenda::admin {

const QList<RightsGroup> &RightsGroups() {
  // Built once on the first call; the returned reference, and the group pointers handed out by the
  // lookups, stay valid for the rest of the run.
  static const QList<RightsGroup> groups = {
      {"ITCO_Modify", {"itCOIns", "itCOMod", "itCORem", "itCODel", "itCOBat"}},
      {"ITEX_Modify", {"itEXIns", "itEXMod", "itEXDel"}},
      {"ITTT_Modify", {"itTTIns", "itTTMod", "itTTDel"}},
      {"EDED_Modify", {"edEDIns", "edEDMod", "edEDDel"}},
      {"SDSR_Modify", {"sdSRIns", "sdSRMod", "sdSRDel"}},
      {"TSTS_Modify", {"tsTSIns", "tsTSMod", "tsTSDel"}},
  };
  return groups;
}

const RightsGroup *GroupOfLetter(const QString &fieldName) {
  for (const RightsGroup &group : RightsGroups())
    if (group.letterField.compare(fieldName, Qt::CaseInsensitive) == 0) return &group;
  return nullptr;
}

const RightsGroup *GroupOfRight(const QString &fieldName) {
  for (const RightsGroup &group : RightsGroups())
    if (group.rightFields.contains(fieldName, Qt::CaseInsensitive)) return &group;
  return nullptr;
}

QString GroupLetter(int granted, int total) {
  // E.g. with 3 rights: 0 granted gives N, 2 gives S, 3 gives A. A group with total 0 and granted
  // 0 also gives N.
  if (granted <= 0) return kGroupNone;
  return granted >= total ? kGroupAll : kGroupSelected;
}

} // namespace quenda::admin
