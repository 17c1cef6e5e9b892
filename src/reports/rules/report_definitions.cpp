/*
 * Holds the small rules for report definition rows. It maps database codes to connections and
 * resolves which query a detail hangs under. It builds list names and group filter text. It stamps
 * and defaults new rows, finds the last menu position, and reads a Reports menu. A new row is
 * normally prepared by calling LastMenuSeq on the definitions table and then
 * ApplyReportInsertDefaults with its result. ApplyReportInsertDefaults ends by calling
 * SetModifiedStamp, so the row must already be in insert state.
 */
#include "reports/rules/report_definitions.h"
#include "base/record_key.h"
#include "db/connection.h"
#include "db/controls_off.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "db/table.h"
#include "reports/filters/filter_text.h"
#include <QDateTime>

namespace quenda::reports {

ReportDb ReportDbOfCode(const QString &code) {
  if (code == QLatin1String("P")) return ReportDb::Plant;
  if (code == QLatin1String("S")) return ReportDb::Session;
  return ReportDb::Ops;
}

int DetailMasterQuery(int detail, int masterQry) {
  // Worked cases: detail 2 with masterQry 2 gives 0, masterQry 5 gives 0, and masterQry 3 gives 3.
  if (masterQry < 1 || masterQry > 4 || masterQry == detail) return 0;
  return masterQry;
}

QString ReportListName(const QString &menuGroup, const QString &menuName) {
  return menuGroup.isEmpty() ? menuName : menuGroup + " - " + menuName;
}

QString ReportGroupFilter(const QString &group, const QString &menuGroup) {
  if (group.isEmpty()) return {};
  // Both group values go through ExprConstant, so the text is written as the expression layer's
  // constants. With a menu group, the two conditions are parenthesised and joined with "and".
  const QString byGroup = "ReportGroup=" + ExprConstant(group);
  if (menuGroup.isEmpty()) return byGroup;
  return "(" + byGroup + ") and (MenuGroup=" + ExprConstant(menuGroup) + ")";
}

void SetModifiedStamp(db::Dataset &definition) {
  definition.fieldByName("Modified").setValue(QDateTime::currentDateTime());
}

void ApplyReportInsertDefaults(db::Dataset &d, int lastMenuSeq) {
  auto set = [&d](const QString &field, const QVariant &value) { d.fieldByName(field).setValue(value); };
  set("RecNo", NewRecordKey());
  set("MenuSeq", lastMenuSeq + 1);
  set("Locked", false);
  set("SQL_DB", "P");
  // Sets up the four detail slots D1_ to D4_: each is off, uses the plant database and hangs under
  // the master.
  for (int n = 1; n <= 4; ++n) {
    const QString p = QStringLiteral("D%1_").arg(n);
    set(p + "Flg", false);
    set(p + "SQL_DB", "P");
    set(p + "MasterQry", 0);
  }
  set("DF_Flg", false);
  set("DF_Qry", 0);
  // Sets up the three numeric and three character filter slots. Only the numeric ones get a
  // default-database code.
  for (int n = 1; n <= 3; ++n) {
    const QString nf = QStringLiteral("NF%1_").arg(n), cf = QStringLiteral("CF%1_").arg(n);
    for (const QString &p : {nf, cf}) {
      set(p + "Flg", false);
      set(p + "Qry", 0);
      set(p + "FieldListDS", 0);
      set(p + "OrGrp", false);
    }
    set(nf + "Def_DB", "P");
  }
  for (const char *p : {"MF1_", "MF2_"}) {
    set(QLatin1String(p) + "Flg", false);
    set(QLatin1String(p) + "SQL_DB", "P");
  }
  set("MD_Flg", false);
  set("MD_SQL_DB", "P");
  set("PSF1_Flg", false);
  set("PSF1_OrGrp", false);
  set("CRF1_Flg", false);
  set("CRF1_Qry", 0);
  set("CRF1_OrGrp", false);
  set("CRF1_Def_DB", "P");
  for (const char *f : {"IF_Flg", "SXI_Count_Req", "SXI_Outage_Count", "NDE_Count_Req"}) set(f, false);
  set("NDE_Count_SC", "S");
  SetModifiedStamp(d);
}

int LastMenuSeq(db::Table &definitions) {
  const QString index = definitions.indexName();
  const db::Bookmark place = definitions.bookmark();
  // Held for the whole function, so moving to the last row in group order does not reach bound
  // controls.
  const db::ControlsOff quiet{&definitions};
  int last = 0;
  try {
    definitions.setIndexName("BYGROUP");
    definitions.last();
    // An empty table leaves last at 0.
    if (!definitions.isEmpty()) last = definitions.fieldByName("MenuSeq").asInteger();
    definitions.setIndexName(index);
    if (place.isValid()) definitions.gotoBookmark(place);
  } catch (...) {
    // On failure only the index is put back before the exception continues; the saved row is not
    // revisited.
    definitions.setIndexName(index);
    throw;
  }
  return last;
}

QVector<ReportMenuEntry> ReportMenuEntries(db::Connection &ops, const QString &group) {
  const QString columns = QStringLiteral("select MenuSeq,MenuGroup,MenuName,RecID from StdReports");
  db::Statement query = group.isEmpty()
                            ? ops.prepare(columns + " order by MenuSeq", QStringLiteral("Reports menu"))
                            : ops.prepare(columns + " where ReportGroup=? order by MenuSeq", QStringLiteral("Reports menu"));
  // The group travels as a bound parameter, not as text inside the SQL.
  if (!group.isEmpty()) query.bind(1, group);
  QVector<ReportMenuEntry> entries;
  while (query.step()) {
    // Columns are read by position, in the select order MenuSeq, MenuGroup, MenuName, RecID.
    entries.append({int(query.value(0).toLongLong()), query.value(1).toString(),
                    query.value(2).toString(), int(query.value(3).toLongLong())});
  }
  return entries;
}

} // namespace quenda::reports
