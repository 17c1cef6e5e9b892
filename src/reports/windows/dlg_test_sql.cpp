/*
 * Builds the SQL test dialog and runs its text. Run Query checks the statement with
 * CheckReportSql, then prepares and opens it on the dialog's own query, copies at most
 * kMaxShownRows rows into the grid, and writes SUCCESS! or the error text to the status box. Save
 * Changes and Discard Changes only close the dialog with accept or reject. The opener reads the
 * edited text through sqlText afterwards. The query object lives as long as the dialog and is
 * closed before each run, so every run reuses it.
 */
#include "reports/windows/dlg_test_sql.h"
#include "db/db_error.h"
#include "db/expr/expression.h"
#include "reports/engine/report_error.h"
#include "reports/rules/report_sql.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quenda::reports {

namespace {
// With 5000 result rows, the loop stops after the 1000th row and resultRows reports 1000.
constexpr int kMaxShownRows = 1000;  // a look at the result, not the whole of it
}

TdlgTestSQL::TdlgTestSQL(db::Connection &connection, const QString &sql, QWidget *parent)
    : QDialog(parent), connection_(connection), AdsQuery1(std::make_unique<db::Query>(connection)) {
  setObjectName("dlgTestSQL");
  setWindowTitle("Test SQL");
  auto *outer = new QVBoxLayout(this);
  memSQL = new QPlainTextEdit(sql, this);
  memSQL->setObjectName("memSQL");
  // The stretch factors 2 and 3 split the height between the editor and the grid 2:3, after the
  // buttons and the status box, which is capped at 60 pixels.
  outer->addWidget(memSQL, 2);
  auto *buttons = new QHBoxLayout;
  auto *run = new QPushButton("Run Query", this);
  run->setObjectName("btnRunQuery");
  auto *save = new QPushButton("Save Changes", this);
  save->setObjectName("btnSaveChanges");
  auto *discard = new QPushButton("Discard Changes", this);
  discard->setObjectName("btnDiscardChanges");
  buttons->addWidget(run);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(discard);
  outer->addLayout(buttons);
  grdResult = new QTableWidget(this);
  grdResult->setObjectName("grdResult");
  outer->addWidget(grdResult, 3);
  memStatus = new QPlainTextEdit(this);
  memStatus->setObjectName("memStatus");
  memStatus->setReadOnly(true);
  memStatus->setMaximumHeight(60);
  outer->addWidget(memStatus);
  connect(run, &QPushButton::clicked, this, &TdlgTestSQL::RunQuery);
  // Neither button stores anything itself: accept or reject only tell the opener how the dialog
  // closed, and the opener decides whether to take sqlText.
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(discard, &QPushButton::clicked, this, &QDialog::reject);
  resize(700, 500);
}

TdlgTestSQL::~TdlgTestSQL() = default;

QString TdlgTestSQL::sqlText() const { return memSQL->toPlainText(); }
void TdlgTestSQL::setSqlText(const QString &sql) { memSQL->setPlainText(sql); }
QString TdlgTestSQL::status() const { return memStatus->toPlainText(); }
int TdlgTestSQL::resultRows() const { return grdResult->rowCount(); }

// The grid is reset before the try block, so a failed run leaves an empty grid rather than the
// rows of the previous run; closing the query first lets setSql and prepare reuse it.
void TdlgTestSQL::RunQuery() {
  AdsQuery1->close();
  grdResult->clear();
  grdResult->setRowCount(0);
  grdResult->setColumnCount(0);
  try {
    // The check runs before anything is prepared, so a text it rejects never reaches prepare or
    // open; its error lands in the status box through the catch clauses below.
    CheckReportSql(connection_, sqlText());
    AdsQuery1->setSql(sqlText());
    AdsQuery1->prepare();
    AdsQuery1->open();
    QStringList headers;
    for (int c = 0; c < AdsQuery1->fieldCount(); ++c) headers << AdsQuery1->field(c).name();
    grdResult->setColumnCount(int(headers.size()));
    grdResult->setHorizontalHeaderLabels(headers);
    int row = 0;
    // Each row is inserted before its items are set, because setItem needs the row to exist; the
    // row cap is tested together with eof, so the cursor stops early on large results.
    for (AdsQuery1->first(); !AdsQuery1->eof() && row < kMaxShownRows; AdsQuery1->next(), ++row) {
      grdResult->insertRow(row);
      for (int c = 0; c < AdsQuery1->fieldCount(); ++c)
        grdResult->setItem(row, c, new QTableWidgetItem(AdsQuery1->field(c).displayText()));
    }
    memStatus->setPlainText("SUCCESS!");
  } catch (const db::DbError &e) {
    memStatus->setPlainText(QString::fromUtf8(e.what()));
  } catch (const ReportError &e) {
    memStatus->setPlainText(e.message());
  } catch (const db::expr::ExprError &e) {
    memStatus->setPlainText(QString::fromUtf8(e.what()));
  }
}

} // namespace quenda::reports
