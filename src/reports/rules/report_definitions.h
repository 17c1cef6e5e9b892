#pragma once
#include <QString>
#include <QVector>

namespace quenda::db {
class Connection;
class Dataset;
class Table;
} // namespace quenda::db

namespace quenda::reports {

// The report groups: which window lists a definition.
inline const QString rgPlan = QStringLiteral("rgPlan");
inline const QString rgExamDef = QStringLiteral("rgExamDef");
inline const QString rgSurveillance = QStringLiteral("rgSurveillance");
inline const QString rgTestSheet = QStringLiteral("rgTestSheet");

// Which connection a definition's database code names.
enum class ReportDb { Ops, Plant, Session };
// "P" the plant, "S" the session tables, anything else (empty included) the operations database.
ReportDb ReportDbOfCode(const QString &code);

// The query a detail hangs under: 0 the master, else the detail of that number. Its own number
// and anything outside 1..4 mean the master.
int DetailMasterQuery(int detail, int masterQry);

// How a report is offered in the dialog: "MenuGroup - MenuName", or MenuName alone.
QString ReportListName(const QString &menuGroup, const QString &menuName);

// The definitions table's filter text for a group (and a menu group); empty group: no filter.
QString ReportGroupFilter(const QString &group, const QString &menuGroup = {});

// Version stamp: Modified := now. The row must be edited or inserted.
void SetModifiedStamp(db::Dataset &definition);

// The defaults of a new definition (every flag off, database codes "P", NDE count "S",
// a new RecNo, MenuSeq after lastMenuSeq, stamped); everything else stays null.
void ApplyReportInsertDefaults(db::Dataset &definition, int lastMenuSeq);

// The MenuSeq of the table's last row in group order (0 when it has none or it is null); the
// table keeps its index and current row.
int LastMenuSeq(db::Table &definitions);

// One command of a Reports menu.
struct ReportMenuEntry {
  int menuSeq = 0;
  QString menuGroup;
  QString menuName;
  int recId = 0;
};
// The definitions of a group (all groups when empty) in MenuSeq order.
QVector<ReportMenuEntry> ReportMenuEntries(db::Connection &ops, const QString &group);

} // namespace quenda::reports
