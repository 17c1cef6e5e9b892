/*
 * Tests the record selection dialog over a plant of five pumps. Each test loads the
 * batch-assignment script into the dialog's select dataset, sets the dialog's mode and calls
 * prepareRows before touching any control. A multi-selection accepted with OK replaces this
 * session's rows in the record list, and sessionList reads them back. Rows of other sessions are
 * left alone, and cancelling leaves both the list and the dialog's report date as they were.
 * Single-select mode instead returns one record through SelectedRecord.
 */
#include "plan/windows/dlg_record_select.h"
#include "plan_fixture.h"
#include "widgets/db_grid.h"
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace quenda;

namespace {

class RecordSelectTest : public PlanFixture {
protected:
  // Five pumps P-1..P-5 offered by the batch-assignment script.
  TdmOps &withPumps() {
    TdmOps &dm = plantOpen();
    QList<QVariantMap> rows;
    for (int i = 1; i <= 5; ++i) rows << pump(QString("C%1").arg(i), QString("P-%1").arg(i));
    insertRows(dm.adcPlant, "COMPONENTS.adt", rows);
    return dm;
  }

  static void loadComponents(TdmOps &dm, TdlgRecordSelect &dialog) {
    // The script is loaded first and its parameters are set afterwards; the "P" parameter limits
    // the rows to pumps.
    ASSERT_TRUE(dm.LoadSQLScript(dialog.SelectDataset(), "rsBatchAddExam", false));
    dialog.SelectDataset().setParam("pRecordType", "P");
    dialog.SelectDataset().setParam("pExamDefID", "NONE");
  }

  // Refreshes the record list so rows the dialog wrote are seen, then returns each row's Rec_No,
  // here a component number.
  static QStringList sessionList(TdmOps &dm) {
    QStringList keys;
    dm.tblRecordList.refresh();
    for (dm.tblRecordList.first(); !dm.tblRecordList.eof(); dm.tblRecordList.next())
      keys << dm.tblRecordList.fieldByName("Rec_No").asString();
    return keys;
  }

  static QPushButton *ok(QWidget &w) { return w.findChild<QPushButton *>("btnOK"); }
};

} // namespace

TEST_F(RecordSelectTest, SelectLastCountsFromTheTopAndNeverPastTheEnd) {
  TdmOps &dm = withPumps();
  struct Case {
    int count;
    QStringList expected;
  } cases[] = {{2, {"P-1", "P-2"}}, {99, {"P-1", "P-2", "P-3", "P-4", "P-5"}}};
  for (const Case &c : cases) {
    // Each case builds a new dialog, and the second case's list holds five rows, not seven,
    // because OK replaces the session's rows rather than adding to them.
    TdlgRecordSelect dialog(dm);
    loadComponents(dm, dialog);
    dialog.setShowTestSelect(true);
    dialog.prepareRows();
    dialog.findChild<QSpinBox *>("edtSelectCount")->setValue(c.count);
    dialog.findChild<QPushButton *>("btnSelectLast")->click();
    EXPECT_TRUE(ok(dialog)->isEnabled());
    ok(dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sessionList(dm), c.expected) << c.count;
  }
}

TEST_F(RecordSelectTest, MultiSelectHandsOverOnlyThisSessionsRows) {
  TdmOps &dm = withPumps();
  // Another workstation's list in the same plant folder.
  insertRows(dm.adcPlant, "T_RECORDLIST.adt", {{{"SessionID", dm.SessionID() + 1}, {"Rec_No", "OTHER"}}});
  // STALE belongs to this session, so OK replaces it.
  insertRows(dm.adcPlant, "T_RECORDLIST.adt", {{{"SessionID", dm.SessionID()}, {"Rec_No", "STALE"}}});

  TdlgRecordSelect dialog(dm);
  loadComponents(dm, dialog);
  dialog.setSelectCaption("Add Exam [(VIB) Vibration] to Selected Components...");
  dialog.prepareRows();
  EXPECT_EQ(dialog.windowTitle(), "Add Exam [(VIB) Vibration] to Selected Components...");
  EXPECT_EQ(ok(dialog)->text(), "Go");
  EXPECT_EQ(dialog.findChild<QPushButton *>("btnCancel")->text(), "Close");
  EXPECT_GE(dialog.width(), TdlgRecordSelect::kMinimumWidth);

  // The key column is never shown.
  auto *grid = dialog.findChild<widgets::DbGrid *>("grdRecordSelect");
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    EXPECT_NE(grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), "Rec_No");

  dialog.findChild<QPushButton *>("btnSelectAll")->click();
  EXPECT_TRUE(ok(dialog)->isEnabled());
  dialog.findChild<QPushButton *>("btnClearSelection")->click();
  EXPECT_FALSE(ok(dialog)->isEnabled());
  // A Ctrl-click on single rows.
  grid->selectionModel()->select(grid->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_TRUE(ok(dialog)->isEnabled());
  grid->selectionModel()->select(grid->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ok(dialog)->click();
  EXPECT_EQ(sessionList(dm), (QStringList{"P-2", "P-4"}));

  db::Query other(dm.adcPlant);
  other.setSql("select Rec_No from T_RECORDLIST where SessionID = :s");
  other.setParam("s", dm.SessionID() + 1);
  other.open();
  EXPECT_EQ(other.fieldByName("Rec_No").asString(), "OTHER");
}

TEST_F(RecordSelectTest, CancelLeavesTheListAndTheChoiceAlone) {
  TdmOps &dm = withPumps();
  insertRows(dm.adcPlant, "T_RECORDLIST.adt", {{{"SessionID", dm.SessionID()}, {"Rec_No", "KEPT"}}});
  TdlgRecordSelect dialog(dm);
  loadComponents(dm, dialog);
  dialog.setShowReportDate(true);
  dialog.setReportDate(QDate(2024, 5, 1));
  dialog.prepareRows();
  dialog.selectAllRows();
  // The date is changed after the dialog opened; rejecting must still report the date it was
  // given.
  dialog.findChild<QDateEdit *>("edtReportDate")->setDate(QDate(2020, 1, 1));
  dialog.reject();
  EXPECT_EQ(sessionList(dm), QStringList{"KEPT"});
  EXPECT_EQ(dialog.ReportDate(), QDate(2024, 5, 1));
}

TEST_F(RecordSelectTest, SingleSelectOpensOnThePreselectionOrTheFirstRow) {
  TdmOps &dm = withPumps();
  struct Case {
    QString preselected;
    QString returned;
  } cases[] = {{"P-3", "P-3"}, {"P-9", "P-1"}, {"p-3", "P-1"}, {"", "P-1"}};
  for (const Case &c : cases) {
    TdlgRecordSelect dialog(dm);
    loadComponents(dm, dialog);
    dialog.setSingleSelect(true);
    dialog.setSelectedRecord(c.preselected);
    dialog.prepareRows();
    EXPECT_TRUE(ok(dialog)->isEnabled());
    EXPECT_EQ(dialog.findChild<QPushButton *>("btnCancel")->text(), "Cancel");
    EXPECT_TRUE(dialog.findChild<QWidget *>("pnlMultiSelect")->isHidden());
    ok(dialog)->click();
    EXPECT_EQ(dialog.SelectedRecord(), c.returned) << c.preselected.toStdString();
  }
}

// No pumps are inserted, so the list is empty; OK still accepts, and no record is returned.
TEST_F(RecordSelectTest, SingleSelectOnAnEmptyListReturnsNothing) {
  TdmOps &dm = plantOpen();
  TdlgRecordSelect dialog(dm);
  loadComponents(dm, dialog);
  dialog.setSingleSelect(true);
  dialog.setSelectedRecord("P-1");
  dialog.prepareRows();
  ok(dialog)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.SelectedRecord().isEmpty());
}

TEST_F(RecordSelectTest, AutoSelectLastNPreselectsOnlyWithTheTestPanel) {
  TdmOps &dm = withPumps();
  for (bool panel : {true, false}) {
    TdlgRecordSelect dialog(dm);
    loadComponents(dm, dialog);
    dialog.setShowTestSelect(panel);
    dialog.setAutoSelectLastN(true);
    dialog.setSelectCount(3);
    dialog.prepareRows();
    // The last three rows are preselected only when the test panel is shown; without it nothing is
    // selected.
    EXPECT_EQ(dialog.selectedRows().size(), panel ? 3 : 0);
  }
}
