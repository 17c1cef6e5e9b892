#pragma once
#include "db/audit_trail.h"
#include "engine_fixture.h"

// The audit table as the structure files define it, made in db (and in any further
// connection's folder) before it connects.
inline void createAuditTable(quenda::db::Connection &db) {
  using quenda::db::parseFieldSpec;
  QList<quenda::db::FieldDef> fields;
  for (const char *spec :
       {"AuditNo|INTEGER|4|0", "Changed_On|TIMESTAMP|8|0", "UserName|CHARACTER|25|0", "Workstation|CHARACTER|64|0",
        "TableName|CHARACTER|40|0", "Record_Key|CHARACTER|20|0", "Component_Number|CHARACTER|15|0",
        "SheetNo|INTEGER|4|0", "Identification|CHARACTER|80|0", "Field_Name|CHARACTER|40|0", "Old_Value|MEMO|9|0",
        "New_Value|MEMO|9|0", "Operation|CHARACTER|13|0", "Reason|MEMO|9|0", "Caused_By|INTEGER|4|0",
        "Hash|CHARACTER|64|0"})
    fields << parseFieldSpec(spec);
  db.catalog().createTable("AUDIT_TRAIL.adt", fields);
  db.catalog().createIndex("AUDIT_TRAIL", quenda::db::parseIndexSpec("BYRECORD|TableName;Record_Key||[]"));
}

// Audit rows as "operation field old>new", in the order written.
inline QStringList auditRows(quenda::db::Connection &db, const QString &where = "1 = 1") {
  quenda::db::Statement s = db.prepare(
      "SELECT Operation || ' ' || IFNULL(Field_Name, '-') || ' ' || IFNULL(Old_Value, '') || '>' || "
      "IFNULL(New_Value, '') FROM AUDIT_TRAIL WHERE " + where + " ORDER BY AuditNo");
  QStringList rows;
  while (s.step()) rows << s.value(0).toString();
  return rows;
}
