/*
 * Builds, once, the static list of permission panels the accounts window shows, each made of
 * check-box lines and group-letter lines. groupLine finds a group's right fields from its letter
 * field and pairs them by position with captions. A group line's children therefore follow the
 * group's own field order.
 */
#include "admin/user_permission_panels.h"
#include "admin/user_rights_groups.h"
#include <QStringList>

namespace quenda::admin {

namespace {
// The captions used by groups whose three rights only add, modify and delete.
const QStringList kAddModifyDelete = {"Add Records", "Modify Records", "Delete Records"};

// A group letter over its group's rights, captioned in the group's order.
PermissionLine groupLine(const QString &letterField, const QString &caption,
                         const QStringList &rightCaptions = kAddModifyDelete) {
  PermissionLine line{letterField, caption, {}};
  const QStringList &rights = GroupOfLetter(letterField)->rightFields;
  // Captions pair with rights by position, so both lists must be the same length; this check runs
  // only in debug builds.
  Q_ASSERT(rights.size() == rightCaptions.size());
  for (qsizetype i = 0; i < rightCaptions.size(); ++i) line.children.append({rights.at(i), rightCaptions.at(i), {}});
  return line;
}
} // namespace

const QList<PermissionPanel> &PermissionPanels() {
  // Built on the first call and kept for the program's life, so callers may hold the reference.
  // "&&" shows as one ampersand.
  static const QList<PermissionPanel> panels = {
      {"diIT",
       "IST Components && Tests Permissions",
       {{"itCOOpn", "View Components && Tests", {}},
        {"itRPRun", "Print Component && Test Reports", {}},
        {"itPLRun", "Plot Component Trends", {}},
        groupLine("ITCO_Modify", "Modify Components",
                  {"Add Records", "Modify Records", "Remove/Restore", "Delete Records", "Batch Modify"}),
        groupLine("ITEX_Modify", "Modify Exams"),
        groupLine("ITTT_Modify", "Modify Test Data",
                  {"Add Test Record", "Modify Test Record", "Delete Test Record"}),
        {"itDLMod", "Modify Supporting Lists", {}},
        {"itCFMod", "Rename Custom Fields", {}}}},
      {"diGP",
       "Global Permissions",
       {{"gpPLIns", "Add New Plant/Unit", {}},
        {"gpPLDel", "Delete Plant/Unit", {}},
        {"gpPLMod", "Modify Plant Name", {}},
        {"gpOPMod", "Modify Program Options", {}},
        {"glRPMod", "Modify Reports", {}}}},
      {"diTS",
       "Test Data Sheets Permissions",
       {{"tsTSOpn", "View Data Sheets", {}},
        groupLine("TSTS_Modify", "Modify Test Sheets"),
        {"tsTSLog", "Log Test Sheets", {}},
        {"tsTSRev", "Review Test Sheets", {}}}},
      {"diED",
       "Exam Definition Permissions",
       {{"edEDOpn", "View Exam Definitions", {}}, groupLine("EDED_Modify", "Modify Exam Definitions")}},
      {"diSR",
       "Surveillance Definition Permissions",
       {{"sdSROpn", "View Surveillances", {}}, groupLine("SDSR_Modify", "Modify Surveillances")}},
      {"diAP",
       "System Administration Permissions",
       {{"apUUOpn", "Run Update Utility", {}},
        {"apDMOpn", "Run Data Manager", {}},
        {"apMODDP", "Modify Data Path", {}},
        {"apCLONE", "Create Data Snapshot", {}}}},
  };
  return panels;
}

} // namespace quenda::admin
