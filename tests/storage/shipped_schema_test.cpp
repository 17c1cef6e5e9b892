/*
 * Checks the structure and ini files shipped in the install folder against the exact table lists,
 * field specs and index lists the program relies on. StructureFile::load parses a file into
 * tables. fieldNames and fieldOf pull the ordered field names, or one field's spec text, out of a
 * table. kRights is the run of 41 rights fields that both the user table and the user-defaults
 * table must carry in the same order.
 */
#include "base/ini_file.h"
#include "storage_test_support.h"
#include "storage/structure_file.h"
#include <gtest/gtest.h>

using namespace quenda::storage;

namespace {

// Names are kept in the table's stored order, so each comparison also checks field order.
QStringList fieldNames(const StructureTable &table) {
  QStringList names;
  for (const StructureField &f : table.fields)
    names.append(f.name);
  return names;
}

// Matches the name exactly, case included, and returns an empty string when no field matches, so a
// missing field fails the comparison.
QString fieldOf(const StructureTable &table, const QString &name) {
  for (const StructureField &f : table.fields)
    if (f.name == name)
      return f.spec();
  return {};
}

// Splitting on single spaces gives 41 names; a doubled space would add an empty entry and shift
// every later position.
const QStringList kRights = QStringLiteral(
    "gpPLIns gpPLDel gpPLMod gpOPMod glRPMod itCOOpn itCOIns itCOMod itCORem itCODel itCOBat "
    "itEXIns itEXMod itEXDel itTTIns itTTMod itTTDel itPOMod itDLMod itCFMod itRPRun itPLRun "
    "sdSROpn sdSRIns sdSRMod sdSRDel sdRPRun edEDOpn edEDIns edEDMod edEDDel tsTSOpn tsTSIns "
    "tsTSMod tsTSDel tsTSLog tsRPRun apCLONE apMODDP apDMOpn apUUOpn").split(u' ');

} // namespace

TEST(ShippedSchema, OperationsDatabase) {
  const StructureFile file = StructureFile::load(installDir() + "Quenda.ads");
  QStringList names;
  // The tables are compared by baseName, the same form the structure check uses for catalog
  // lookups, and in file order.
  for (const StructureTable &t : file.tables)
    names.append(t.baseName());
  EXPECT_EQ(names, QStringList({"OPTIONS", "QUENDAPS", "QUENDAPS_D", "PLANT", "STDREPORTS",
                                "EXAMDEFINITION", "REV", "AUDIT_TRAIL"}));

  const StructureTable &options = *file.table("OPTIONS");
  EXPECT_EQ(fieldNames(options),
            QStringList({"CONAME", "IDLEPOST", "DBIDLEMINS", "IDLECLOSE", "APIDLEMINS",
                         "VERIFYDEL", "MODIFIED", "MODIFIEDBY", "P_PlotLastN", "P_Grid",
                         "P_Connect", "P_LinearRegression", "P_PlotUR", "P_PlotUA", "P_PlotLA",
                         "P_PlotLR"}));
  // Spec text is "name|type|length|decimals;", here a 60-character text field with no decimals.
  EXPECT_EQ(fieldOf(options, "CONAME"), "CONAME|CHARACTER|60|0;");

  const StructureTable &users = *file.table("QUENDAPS");
  const QStringList userFields = fieldNames(users);
  // 3 leading fields, the 41 rights, 6 more, then 1 and 1 make 52; ASSERT stops the test here so
  // the mid and last calls below see that size.
  ASSERT_EQ(userFields.size(), 3 + 41 + 6 + 1 + 1);
  // The rights start at index 3, right after the three leading fields.
  EXPECT_EQ(userFields.mid(3, 41), kRights);
  EXPECT_EQ(userFields.last(), "tsTSRev");  // the review right came later, at the end
  EXPECT_EQ(fieldOf(users, "PASSWORD"), "PASSWORD|CHARACTER|128|0;"); // holds a password hash
  // An index spec is "tag|key fields||[options]"; only the user-name tag is unique.
  EXPECT_EQ(users.indexList(), QStringList({"BYUSERNAME|USERNAME||[UNIQUE]", "BYEMP|EMP_ID||[]"}));

  const StructureTable &defaults = *file.table("QUENDAPS_D");
  // In the defaults table the same rights start one position earlier, at index 2.
  EXPECT_EQ(fieldNames(defaults).mid(2, 41), kRights);

  const StructureTable &reports = *file.table("STDREPORTS");
  EXPECT_EQ(reports.fields.size(), 158);
  EXPECT_EQ(reports.fields.last().spec(), "Template|BINARY|9|0;");
  // A key over several fields joins them with ";", here group then menu sequence.
  EXPECT_EQ(reports.indexList(),
            QStringList({"PRIMARY|RecNo||[UNIQUE]", "BYGROUP|ReportGroup;MenuSeq||[]"}));

  EXPECT_EQ(fieldOf(*file.table("EXAMDEFINITION"), "UR_Multiplier"),
            "UR_Multiplier|NUMERIC|20|4;");
}

TEST(ShippedSchema, PlantAndSessionDatabases) {
  const StructureFile plant = StructureFile::load(installDir() + "QuendaPlant.ads");
  QStringList names;
  for (const StructureTable &t : plant.tables)
    names.append(t.baseName());
  EXPECT_EQ(names, QStringList({"COMPONENTS", "EXAMS", "HISTORY", "SURVEILLANCE",
                                "SURVEILLANCE_STEPS", "TESTSHEET", "TESTSHEET_DATA", "REV",
                                "AUDIT_TRAIL", "T_RECORDLIST", "T_PLOTS", "T_PLOTPOINTS"}));

  const StructureTable &components = *plant.table("COMPONENTS");
  EXPECT_EQ(components.fields.size(), 61);
  EXPECT_EQ(fieldNames(components).mid(0, 4),
            QStringList({"COMP_ID", "RECORD_TYPE", "Component_Number", "Short_TPNS"}));
  EXPECT_EQ(fieldOf(components, "P_GPM"), "P_GPM|NUMERIC|5|1;");
  EXPECT_EQ(components.fields.last().name, "Removed");

  const StructureTable &sheetData = *plant.table("TESTSHEET_DATA");
  EXPECT_EQ(sheetData.fields.size(), 33);
  EXPECT_EQ(sheetData.indexList(), QStringList{"BYSEQNO|SheetNo;SeqNo||[]"});
  EXPECT_EQ(fieldOf(*plant.table("TESTSHEET"), "SheetNo"), "SheetNo|AUTOINC|4|0;");
  EXPECT_EQ(plant.table("T_PLOTPOINTS")->indexList(), QStringList{"BYDATE|PlotNo;Test_Date||[]"});

  const StructureFile session = StructureFile::load(installDir() + "QuendaSession.ads");
  // The session structure file declares no tables, so its database starts empty.
  EXPECT_TRUE(session.tables.isEmpty());
}

TEST(ShippedSchema, InstallationSettings) {
  // A new data folder starts with no structure revision applied; its new databases are
  // created at the current revision 1 and need no update script.
  const quenda::IniFile db = quenda::IniFile::load(installDir() + "CoreData/DB.ini");
  // The values are read and compared as text, not numbers.
  EXPECT_EQ(db.value("Update", "Structure"), "0");
  EXPECT_EQ(db.value("Update", "Reports"), "0");
  EXPECT_EQ(db.value("System", "DBVersion"), "1");

  const quenda::IniFile ini = quenda::IniFile::load(installDir() + "Quenda.ini");
  EXPECT_EQ(ini.value("Database", "PlantCode"), "~");
  EXPECT_EQ(ini.value("Database", "PlantUnit"), "1");
}
