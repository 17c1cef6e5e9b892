/*
 * A dialog for editing STDREPORTS definitions, made of a read-only grid of rows, an inspector of
 * the definition's columns grouped by query and filter, and one SQL memo per query or key SQL. It
 * also lists the tables, fields and indexes of the database that the current page's SQL uses. The
 * chosen tab picks both the SQL column and the database-code column, and pageChanged refills the
 * table list from the data module's connection of that code whenever the tab or the data changes.
 * Test SQL instead runs on the dialog's own read-only report connections and writes the accepted
 * text back into the page's SQL column.
 */
#include "reports/windows/dlg_rpt_tbl_edit.h"
#include "db/catalog.h"
#include "reports/filters/char_filter.h"
#include "reports/filters/date_filter.h"
#include "reports/filters/range_filters.h"
#include "reports/rules/report_definitions.h"
#include "reports/windows/dlg_test_sql.h"
#include "shell/data_module.h"
#include "shell/rights.h"
#include "widgets/db_grid.h"
#include "widgets/db_inspector.h"
#include "widgets/db_memo.h"
#include "widgets/db_navigator.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quenda::reports {

using widgets::gridColumn;

namespace {

using Row = widgets::InspectorRow;
using Kind = Row::Kind;

// Pairs each caption with its position as the stored value: {"A", "B"} gives "A\t0" and "B\t1", so
// the column holds the option's index.
QStringList indexed(const QStringList &captions) {
  QStringList choices;
  for (int i = 0; i < captions.size(); ++i) choices << captions[i] + "\t" + QString::number(i);
  return choices;
}
// Choice lists are display text, a tab, then the value stored in the column; kDb stores the
// database code that ReportDbOfCode reads.
const QStringList kDb{"Common\tC", "Plant\tP", "Session\tS"};
const QStringList kQry{"Master\t0", "Detail 1\t1", "Detail 2\t2", "Detail 3\t3", "Detail 4\t4"};
const QStringList kFieldListDS{"(fixed field)\t0", "Component\t1", "Exam\t2", "History\t3", "Surveillance\t4",
                               "Exam Definition\t5"};

Row text(const QString &caption, const QString &field) { return {caption, field, Kind::Text, {}, "True", "False", {}}; }
Row check(const QString &caption, const QString &field, QList<Row> children = {}) {
  return {caption, field, Kind::Check, {}, "True", "False", children};
}
Row choice(const QString &caption, const QString &field, const QStringList &choices) {
  return {caption, field, Kind::Choice, choices, "True", "False", {}};
}

QList<Row> inspectorRows() {
  const QStringList charOps = indexed(TkfCharFilter().SearchOpNames());
  QList<Row> rows{text("RecNo", "RecNo"), text("RecID", "RecID"), text("Modified", "Modified"),
                  check("Locked", "Locked"), text("ReportGroup", "ReportGroup"),
                  text("ReportGroupCaption", "ReportGroupCaption"), text("Menu Seq", "MenuSeq"),
                  text("Menu Group", "MenuGroup"), text("Menu Name", "MenuName"), text("Description", "Description"),
                  text("Default Title", "Title"), text("Default Revision", "Revision"),
                  check("Need NDE Count", "NDE_Count_Req", {choice("Count What", "NDE_Count_SC", {"Scheduled\tS", "Completed\tC"})}),
                  check("Need SXI Count", "SXI_Count_Req", {check("Outage Count", "SXI_Outage_Count")}),
                  {"Master Query", {}, Kind::Caption, {}, "True", "False",
                   {text("PipelineName", "PipelineName"), choice("Database", "SQL_DB", kDb),
                    check("OrderBy", "OrderByEnabled", {text("Expression", "OrderBy")})}}};
  // A detail query can hang off the master or any detail but itself, so for detail 2 the choices
  // are Master, Detail 1, Detail 3 and Detail 4.
  for (int n = 1; n <= 4; ++n) {
    const QString p = QString("D%1_").arg(n);
    QStringList masters{"Master\t0"};
    for (int m = 1; m <= 4; ++m)
      if (m != n) masters << QString("Detail %1\t%1").arg(m);
    // Column names are built from the prefix, so detail 3's flag is D3_Flg and its database column
    // is D3_SQL_DB.
    rows << check(QString("Detail Qry %1").arg(n), p + "Flg",
                  {choice("Master Qry", p + "MasterQry", masters), text("MasterFld", p + "MasterFld"),
                   text("IndexName", p + "IndexName"), text("Filter String", p + "Filter"),
                   text("PipelineName", p + "PipelineName"), choice("Database", p + "SQL_DB", kDb)});
  }
  rows << check("Char Range Filter 1", "CRF1_Flg",
                {check("OR Grp", "CRF1_OrGrp"), choice("Qry", "CRF1_Qry", kQry), text("Field", "CRF1_Field"),
                 text("Label", "CRF1_Label"), choice("Search Op", "CRF1_SO", indexed(TkfCharRangeFilter().SearchOpNames())),
                 check("Enable Pick Lists", "CRF1_PickEnabled"), text("pickvalue SQL", "CRF1_PickSQL"),
                 text("DefSQL1", "CRF1_Def1"), text("DefSQL2", "CRF1_Def2"), choice("SQL DB", "CRF1_Def_DB", kDb)});
  rows << check("Plan Status Filter", "PSF1_Flg",
                {check("OR Grp", "PSF1_OrGrp"), choice("Qry", "PSF1_Qry", kQry), text("Field", "PSF1_Field"),
                 text("Label", "PSF1_Label"), choice("Plan Term", "PSF1_SO", indexed(TkfPlanStatusFilter::PlanStatusTermNames())),
                 text("Default", "PSF1_Default")});
  rows << check("Interval Select", "IF_Flg", {text("Default", "IF_Default")});
  rows << check("Date Filter", "DF_Flg",
                {check("OR Grp", "DF_OrGrp"), choice("Qry", "DF_Qry", kQry), text("Field", "DF_Field"),
                 text("Label", "DF_Label"), choice("Search Op", "DF_SO", indexed(TkfDateFilter().SearchOpNames())),
                 choice("Date Op", "DF_DO", indexed(TkfDateFilter::DateOpNames())), text("Def NCount", "DF_NCount_Def")});
  // The three character filters share charOps with the mapped key filters.
  for (int n = 1; n <= 3; ++n) {
    const QString p = QString("CF%1_").arg(n);
    rows << check(QString("Char Filter %1").arg(n), p + "Flg",
                  {check("OR Grp", p + "OrGrp"), choice("Qry", p + "Qry", kQry),
                   choice("Field List DS", p + "FieldListDS", kFieldListDS), text("Field", p + "Field"),
                   text("Label", p + "Label"), choice("Search Op", p + "SO", charOps), text("Default", p + "Default")});
  }
  rows << check("Date Pick List Filter", "MD_Flg",
                {check("OR Grp", "MD_OrGrp"), text("Field", "MD_Field"), text("Label", "MD_Label"),
                 choice("Database", "MD_SQL_DB", kDb)});
  for (int n = 1; n <= 2; ++n) {
    const QString p = QString("MF%1_").arg(n);
    rows << check(QString("Mapped Key Filter %1").arg(n), p + "Flg",
                  {check("OR Grp", p + "OrGrp"), text("Field", p + "Field"), text("Label", p + "Label"),
                   choice("Search Op", p + "SO", charOps), choice("Database", p + "SQL_DB", kDb)});
  }
  for (int n = 1; n <= 3; ++n) {
    const QString p = QString("NF%1_").arg(n);
    rows << check(QString("Num Filter %1").arg(n), p + "Flg",
                  {check("OR Grp", p + "OrGrp"), choice("Qry", p + "Qry", kQry),
                   choice("Field List DS", p + "FieldListDS", kFieldListDS), text("Field", p + "Field"),
                   text("Label", p + "Label"), choice("Search Op", p + "SO", indexed(TkfNumericFilter().SearchOpNames())),
                   text("DefSQL1", p + "Def1"), text("DefSQL2", p + "Def2"), choice("DefSQLDB", p + "Def_DB", kDb)});
  }
  return rows;
}

// One SQL tab: its caption, the SQL column it edits, and the column holding that SQL's database
// code.
struct SqlPage {
  const char *caption;
  const char *sql;
  const char *db;
};
// A tab's index equals its position in this array, which pageSqlColumn and pageDbColumn rely on.
const SqlPage kPages[] = {{"Master Qry", "SQL", "SQL_DB"},          {"Detail Qry 1", "D1_SQL", "D1_SQL_DB"},
                          {"Detail Qry 2", "D2_SQL", "D2_SQL_DB"},  {"Detail Qry 3", "D3_SQL", "D3_SQL_DB"},
                          {"Detail Qry 4", "D4_SQL", "D4_SQL_DB"},  {"Mapped Key Filter 1", "MF1_KeySQL", "MF1_SQL_DB"},
                          {"Mapped Key Filter 2", "MF2_KeySQL", "MF2_SQL_DB"},
                          {"Date Pick List Filter", "MD_KeySQL", "MD_SQL_DB"}};

} // namespace

TdlgRptTblEdit::TdlgRptTblEdit(TdmOps &dm, const QString &recNo, QWidget *parent)
    : QDialog(parent), dm_(dm), tblRT(dm.adcOps, "STDREPORTS.ADT"), dtsRT(&tblRT) {
  setObjectName("dlgRptTblEdit");
  setWindowTitle("dlgRptTblEdit");
  // The table is wired by the data module before it opens, then ordered by its BYGROUP index; a
  // non-empty recNo is located as the starting row.
  dm_.WireReportDefinitions(tblRT);
  tblRT.setIndexName("BYGROUP");
  tblRT.open();
  if (!recNo.isEmpty()) tblRT.locate("RecNo", recNo);
  // These report connections serve only Test SQL. Each stays closed when the data module's
  // matching connection is not connected, and the plant one reaches the operations database as
  // ops.
  ops_.open(dm_.adcOps.isConnected() ? dm_.adcOps.path() : QString());
  plant_.open(dm_.adcPlant.isConnected() ? dm_.adcPlant.path() : QString(), dm_.adcOps.path());
  session_.open(dm_.adcSession.isConnected() ? dm_.adcSession.path() : QString());

  auto *outer = new QVBoxLayout(this);
  auto *grid = new widgets::DbGrid(this);
  grid->setObjectName("grdRT");
  grid->setDataSource(&dtsRT);
  grid->setColumns({gridColumn("RecNo", "Rec #"), gridColumn("RecID", "RecID"), gridColumn("ReportGroup", "ReportGroup"),
                    gridColumn("ReportGroupCaption", "ReportGroupCaption"), gridColumn("MenuSeq", "#"),
                    gridColumn("MenuGroup", "Menu Group"), gridColumn("MenuName", "Menu Name"),
                    gridColumn("Description", "Description")});
  // The grid only navigates; edits go through the inspector, the memos and the navigator's Edit
  // and Post.
  grid->setGridReadOnly(true);
  outer->addWidget(grid, 1);
  auto *split = new QSplitter(this);
  auto *inspector = new widgets::DbInspector(split);
  inspector->setObjectName("inspRT");
  inspector->setDataSource(&dtsRT);
  inspector->setRows(inspectorRows());
  auto *right = new QWidget(split);
  auto *rightLayout = new QVBoxLayout(right);
  auto *lists = new QHBoxLayout;
  lstTables = new QListWidget(right);
  lstTables->setObjectName("lstTables");
  auto *fieldsBox = new QVBoxLayout;
  lblFields = new QLabel("Field Names", right);
  lstFields = new QListWidget(right);
  lstFields->setObjectName("lstFields");
  fieldsBox->addWidget(lblFields);
  fieldsBox->addWidget(lstFields);
  lstIndexes = new QListWidget(right);
  lstIndexes->setObjectName("lstIndexes");
  auto *testSql = new QPushButton("Test SQL", right);
  testSql->setObjectName("btnTestSQL");
  lists->addWidget(lstTables);
  lists->addLayout(fieldsBox);
  lists->addWidget(lstIndexes);
  lists->addWidget(testSql, 0, Qt::AlignTop);
  rightLayout->addLayout(lists);
  pages_ = new QTabWidget(right);
  // One memo per kPages entry, in order, each bound to that entry's SQL column of the current row.
  for (const SqlPage &page : kPages) {
    auto *memo = new widgets::DbMemo(pages_);
    memo->setDataSource(&dtsRT);
    memo->setFieldName(page.sql);
    pages_->addTab(memo, page.caption);
  }
  rightLayout->addWidget(pages_, 1);
  split->addWidget(inspector);
  split->addWidget(right);
  outer->addWidget(split, 3);
  auto *bottom = new QHBoxLayout;
  auto *nav = new widgets::DbNavigator(this);
  nav->setDataSource(&dtsRT);
  // No Insert: a definition is made only by cloning one in the template list.
  nav->setVisibleButtons({widgets::NavButton::Delete, widgets::NavButton::Edit, widgets::NavButton::Post,
                          widgets::NavButton::Cancel, widgets::NavButton::Refresh});
  auto *close = new QPushButton("Close", this);
  auto *stamp = new QPushButton("Set Modified Stamp", this);
  stamp->setObjectName("btnSetModifiedStamp");
  auto *stampAll = new QPushButton("Set ALL Modified Stamps", this);
  stampAll->setObjectName("btnSetAllModifiedStamps");
  bottom->addWidget(nav);
  bottom->addStretch();
  bottom->addWidget(stamp);
  bottom->addWidget(stampAll);
  bottom->addWidget(close);
  outer->addLayout(bottom);
  resize(1100, 750);

  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(stamp, &QPushButton::clicked, this, [this] { SetModifiedStamp(); });
  connect(stampAll, &QPushButton::clicked, this, [this] { SetAllModifiedStamps(); });
  connect(testSql, &QPushButton::clicked, this, [this] { TestSQL(); });
  // Switching tabs, changing the dataset and choosing a table all refill the lists; the call at
  // the end fills them for the row the dialog opened on.
  connect(pages_, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
  connect(lstTables, &QListWidget::currentTextChanged, this, [this](const QString &t) { tableChosen(t); });
  connect(&tblRT, &db::Dataset::dataChanged, this, [this] { pageChanged(); });
  pageChanged();
}

TdlgRptTblEdit::~TdlgRptTblEdit() {
  try {
    // A pending edit is posted when the window goes, so changes not yet posted are kept on close.
    if (tblRT.isEditing()) tblRT.post();
  } catch (const std::exception &) {
    tblRT.cancel();  // a pending edit that cannot be written is dropped with the window
  }
  tblRT.close();
}

// qMax turns the -1 that currentIndex gives with no current tab into the master query's columns.
QString TdlgRptTblEdit::pageSqlColumn() const { return QLatin1String(kPages[qMax(0, pages_->currentIndex())].sql); }
QString TdlgRptTblEdit::pageDbColumn() const { return QLatin1String(kPages[qMax(0, pages_->currentIndex())].db); }

// The data module's connections, used only for browsing the catalog; any code other than Plant and
// Session means the operations database.
db::Connection &TdlgRptTblEdit::dmConnection(const QString &code) {
  switch (ReportDbOfCode(code)) {
  case ReportDb::Plant: return dm_.adcPlant;
  case ReportDb::Session: return dm_.adcSession;
  default: return dm_.adcOps;
  }
}

QStringList TdlgRptTblEdit::tableNames() const {
  QStringList names;
  for (int i = 0; i < lstTables->count(); ++i) names << lstTables->item(i)->text();
  return names;
}

void TdlgRptTblEdit::pageChanged() {
  lstTables->clear();
  lstFields->clear();
  lstIndexes->clear();
  lblFields->setText("Field Names");
  // With no open table or no rows there is no database code to read, so the lists stay empty.
  if (!tblRT.isActive() || tblRT.isEmpty()) return;
  db::Connection &c = dmConnection(tblRT.fieldByName(pageDbColumn()).asString());
  if (!c.isConnected()) return;
  // The users' tables are left out of the list, since report SQL cannot read them.
  for (const QString &t : c.catalog().listTables())
    if (!IsUsersTable(t)) lstTables->addItem(t);
}

void TdlgRptTblEdit::tableChosen(const QString &name) {
  lstFields->clear();
  lstIndexes->clear();
  lblFields->setText("Field Names");
  if (name.isEmpty()) return;
  // Fields and indexes come from the same connection as the table list, picked again from the
  // current page's database code.
  db::Connection &c = dmConnection(tblRT.fieldByName(pageDbColumn()).asString());
  try {
    for (const db::FieldDef &f : c.catalog().fields(name)) lstFields->addItem(f.name);
    for (const db::IndexDef &i : c.catalog().indexes(name)) lstIndexes->addItem(i.tag);
    // The first field is selected and the label names the table only when both lists were read
    // without a throw.
    lstFields->setCurrentRow(0);
    lblFields->setText("Field Names for " + name);
  } catch (const std::exception &) {
    lstFields->clear();  // a table that cannot be read shows no fields, without a message
  }
}

void TdlgRptTblEdit::TestSQL() {
  // Without the glRPMod right the button does nothing and shows no message.
  if (!dm_.HasRight(glRPMod)) return;
  const QString code = tblRT.fieldByName(pageDbColumn()).asString();
  ReportConnection &rc = ReportDbOfCode(code) == ReportDb::Plant     ? plant_
                         : ReportDbOfCode(code) == ReportDb::Session ? session_
                                                                     : ops_;
  // A closed report connection for that code also ends the test silently.
  if (!rc.isOpen()) return;
  TdlgTestSQL window(rc.connection(), tblRT.fieldByName(pageSqlColumn()).asString(), this);
  if (window.exec() != QDialog::Accepted) return;
  // An accepted test replaces the page's SQL with the window's text and posts it at once, starting
  // an edit when none is open.
  if (!tblRT.isEditing()) tblRT.edit();
  tblRT.fieldByName(pageSqlColumn()).setValue(window.sqlText());
  tblRT.post();
}

void TdlgRptTblEdit::SetModifiedStamp() {
  // The stamp is set inside an edit that stays open, and it is written by Post or when the window
  // closes.
  if (!tblRT.isEditing()) tblRT.edit();
  reports::SetModifiedStamp(tblRT);
}

void TdlgRptTblEdit::SetAllModifiedStamps() {
  // Walks every row from the first, editing, stamping and posting each, and leaves the table at
  // its end.
  for (tblRT.first(); !tblRT.eof(); tblRT.next()) {
    tblRT.edit();
    reports::SetModifiedStamp(tblRT);
    tblRT.post();
  }
}

} // namespace quenda::reports
