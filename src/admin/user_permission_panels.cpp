#include "admin/user_permission_panels.h"
#include "admin/user_rights_groups.h"
#include <QStringList>

namespace quenda::admin {

namespace {
// A group letter over the usual add, modify and delete rights.
PermissionLine addModifyDeleteGroup(const QString &letterField, const QString &caption) {
  static const QStringList captions = {"Add Records", "Modify Records", "Delete Records"};
  PermissionLine line{letterField, caption, {}};
  const QStringList rights = GroupOfLetter(letterField)->rightFields;
  for (qsizetype i = 0; i < captions.size(); ++i) line.children.append({rights.at(i), captions.at(i), {}});
  return line;
}
} // namespace

const QList<PermissionPanel> &PermissionPanels() {
  static const QList<PermissionPanel> panels = {
      {"diIT",
       "IST Components && Tests Permissions",
       {{"itCOOpn", "View Components && Tests", {}},
        {"itRPRun", "Print Component && Test Reports", {}},
        {"itPLRun", "Plot Component Trends", {}},
        {"ITCO_Modify",
         "Modify Components",
         {{"itCOIns", "Add Records", {}},
          {"itCOMod", "Modify Records", {}},
          {"itCORem", "Remove/Restore", {}},
          {"itCODel", "Delete Records", {}},
          {"itCOBat", "Batch Modify", {}}}},
        addModifyDeleteGroup("ITEX_Modify", "Modify Exams"),
        {"ITTT_Modify",
         "Modify Test Data",
         {{"itTTIns", "Add Test Record", {}},
          {"itTTMod", "Modify Test Record", {}},
          {"itTTDel", "Delete Test Record", {}}}},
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
        addModifyDeleteGroup("TSTS_Modify", "Modify Test Sheets"),
        {"tsTSLog", "Log Test Sheets", {}}}},
      {"diED",
       "Exam Definition Permissions",
       {{"edEDOpn", "View Exam Definitions", {}}, addModifyDeleteGroup("EDED_Modify", "Modify Exam Definitions")}},
      {"diSR",
       "Surveillance Definition Permissions",
       {{"sdSROpn", "View Surveillances", {}}, addModifyDeleteGroup("SDSR_Modify", "Modify Surveillances")}},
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
