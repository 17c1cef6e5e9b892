/*
 * Checks that DbGrid shows a dataset through its model and keeps the view's current row and the
 * dataset cursor in step in both directions. It also checks that rows are read in blocks only as
 * they are painted, that cell typing edits and then posts the record, and that cells are coloured
 * by callback. Further tests cover multi-selection returned as bookmarks, and rereading after
 * another connection commits. Each test fills the fixture's ITEMS table with addItems, opens it
 * and then binds the grid to the shared data source.
 */
#include "widget_fixture.h"
#include "widgets/db_grid.h"
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using namespace quenda::widgets;
using quenda::db::DatasetState;

namespace {

// An empty title leaves the header to the field's display label, as the NAME column in the first
// test shows.
GridColumn column(const QString &field, const QString &title = {}) {
  GridColumn c;
  c.fieldName = field;
  c.title = title;
  return c;
}

// Clicks the centre of the row's first cell in the viewport, so the view's own mouse handling
// applies the modifiers; the row needs a visual rect, which is why the tests show the grid first.
void clickRow(DbGrid &grid, int row, Qt::KeyboardModifiers modifiers = {}) {
  const QRect rect = grid.visualRect(grid.model()->index(row, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, rect.center());
}

} // namespace

class GridTest : public WidgetTest {
protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // A fixed size gives the viewport room to lay out rows that clicks can hit.
    grid.resize(400, 300);
  }
  DbGrid grid;
};

TEST_F(GridTest, ShowsColumnsWithTwoLineTitlesAndRows) {
  addItems(3);
  table->open();
  // A "~" in the display label becomes a line break in the header text, as expected two lines
  // below.
  table->fieldByName("NAME").setDisplayLabel("Item~Name");
  grid.setDataSource(&source);
  grid.setColumns({column("CODE", "Code"), column("NAME")});

  auto *model = grid.model();
  ASSERT_EQ(model->rowCount(), 3);
  ASSERT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Code");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Item\nName");
  EXPECT_EQ(model->index(2, 0).data().toString(), "I03");
  EXPECT_EQ(model->index(1, 1).data().toString(), "Item 2");
}

TEST_F(GridTest, HighlightFollowsTheCursorAndTheCursorFollowsTheHighlight) {
  addItems(5);
  table->open();
  grid.setDataSource(&source);
  grid.show();
  EXPECT_EQ(grid.currentIndex().row(), 0);

  // Moving the dataset cursor moves the view's current index at once, with no event processing in
  // between.
  table->last();
  EXPECT_EQ(grid.currentIndex().row(), 4);
  table->prior();
  EXPECT_EQ(grid.currentIndex().row(), 3);

  // The other direction: a click or an arrow key in the view moves the dataset cursor, which
  // field() reads.
  clickRow(grid, 1);
  EXPECT_EQ(field("CODE"), "I02");
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(field("CODE"), "I03");
}

// rowCount reports all 3000 rows, but after the first paint at most two blocks have been read, and
// jumping to the last record reads at most four more.
TEST_F(GridTest, ReadsOnlyTheRowsItShows) {
  addItems(3000);
  table->open();
  grid.setDataSource(&source);
  grid.show();
  QApplication::processEvents();
  grid.viewport()->repaint();
  EXPECT_EQ(grid.model()->rowCount(), 3000);
  EXPECT_GT(grid.datasetModel()->rowsRead(), 0);
  EXPECT_LE(grid.datasetModel()->rowsRead(), 2 * DatasetModel::kBlockRows);

  table->last();
  QApplication::processEvents();
  EXPECT_EQ(grid.currentIndex().row(), 2999);
  EXPECT_EQ(grid.model()->index(2999, 0).data().toString(), field("CODE"));
  EXPECT_LE(grid.datasetModel()->rowsRead(), 6 * DatasetModel::kBlockRows);
}

TEST_F(GridTest, TypingInACellEditsTheRecordAndLeavingTheRowPostsIt) {
  addItems(3);
  table->open();
  grid.setDataSource(&source);
  grid.setColumns({column("CODE"), column("NAME")});
  grid.setGridReadOnly(false);
  grid.show();
  grid.setFocus();
  grid.setCurrentIndex(grid.model()->index(0, 1));

  // The first key on the current cell starts the edit and opens a line editor holding that
  // character; the rest is typed into the editor.
  QTest::keyClicks(&grid, "N");
  EXPECT_EQ(table->state(), DatasetState::Edit);
  auto *editor = grid.viewport()->findChild<QLineEdit *>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "ew name");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view commits a closing editor's text queued
  EXPECT_EQ(field("NAME"), "New name");
  EXPECT_EQ(stored("I01", "NAME").toString(), "Item 1");  // not posted yet

  // Leaving the row posts the pending edit first, then moves to I02 in Browse state.
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(table->state(), DatasetState::Browse);
  EXPECT_EQ(stored("I01", "NAME").toString(), "New name");
  EXPECT_EQ(field("CODE"), "I02");
  EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "New name");
}

TEST_F(GridTest, ReadOnlyGridNeverStartsAnEdit) {
  addItems(2);
  table->open();
  grid.setDataSource(&source);
  grid.show();
  grid.setFocus();
  // setGridReadOnly(false) is never called here, so a typed key must not put the table into Edit.
  QTest::keyClicks(&grid, "x");
  EXPECT_EQ(table->state(), DatasetState::Browse);
}

TEST_F(GridTest, InsertedRecordShowsAsARowUntilCancelled) {
  addItems(3);
  table->open();
  grid.setDataSource(&source);
  // The insert happens at the cursor, which is on row 1, so the new record takes row 1 and the
  // rows after it shift down.
  table->next();
  table->insert();
  EXPECT_EQ(grid.model()->rowCount(), 4);
  EXPECT_EQ(grid.currentIndex().row(), 1);
  table->fieldByName("NAME").setAsString("Fresh");
  EXPECT_EQ(grid.model()->index(1, 1).data().toString(), "Fresh");
  // Cancelling removes the row again, and row 1 shows the record that was there before.
  table->cancel();
  EXPECT_EQ(grid.model()->rowCount(), 3);
  EXPECT_EQ(grid.model()->index(1, 1).data().toString(), "Item 2");
}

TEST_F(GridTest, ColourCallbackPaintsCellsWithReadableText) {
  addItems(3);  // statuses N, A, R
  table->open();
  grid.setDataSource(&source);
  grid.setColumns({column("CODE"), column("STATUS")});
  // The callback is called per cell with the row's values and the field name; a cell whose colours
  // it leaves alone yields no colour data at all.
  grid.setCellColorCallback([](const GridRowValues &row, const QString &fieldName, CellColors &colors) {
    if (fieldName != "STATUS")
      return;
    if (row.text("STATUS") == "A")
      colors.background = Qt::yellow;
    else if (row.text("STATUS") == "R")
      colors.background = Qt::red;
  });

  struct Case {
    int row;
    int column;
    QVariant background;
    QVariant foreground;
  };
  // The grid chooses the text colour to contrast with the background the callback set: black on
  // yellow, white on red.
  const Case cases[] = {
      {0, 1, QVariant(), QVariant()},
      {1, 1, QColor(Qt::yellow), QColor(Qt::black)},
      {2, 1, QColor(Qt::red), QColor(Qt::white)},
      {2, 0, QVariant(), QVariant()},
  };
  for (const Case &c : cases) {
    const QModelIndex index = grid.model()->index(c.row, c.column);
    EXPECT_EQ(index.data(Qt::BackgroundRole), c.background) << c.row << "," << c.column;
    EXPECT_EQ(index.data(Qt::ForegroundRole), c.foreground) << c.row << "," << c.column;
  }
}

TEST_F(GridTest, CtrlAndShiftClicksChooseSeveralRecords) {
  addItems(6);
  table->open();
  grid.setDataSource(&source);
  grid.setMultiSelect(true);
  grid.show();

  // Row 0, then row 2 is added, then Shift extends from row 2 to row 4 while keeping row 0, giving
  // rows 0, 2, 3 and 4; the last Ctrl-click drops row 3.
  clickRow(grid, 0);
  clickRow(grid, 2, Qt::ControlModifier);
  clickRow(grid, 4, Qt::ShiftModifier);
  clickRow(grid, 3, Qt::ControlModifier);  // takes row 3 out again

  QStringList codes;
  // gotoBookmark also moves the cursor, so field() reads the chosen record; the expected list is
  // in row order.
  for (const auto &bookmark : grid.selectedBookmarks()) {
    ASSERT_TRUE(table->gotoBookmark(bookmark));
    codes << field("CODE");
  }
  EXPECT_EQ(codes, QStringList({"I01", "I03", "I05"}));
}

TEST_F(GridTest, WithoutMultiSelectOnlyTheCurrentRecordIsChosen) {
  addItems(3);
  table->open();
  grid.setDataSource(&source);
  grid.show();
  clickRow(grid, 0);
  clickRow(grid, 2, Qt::ControlModifier);
  // Without multi-select, Ctrl does not add rows: the only bookmark is the record clicked last.
  const auto chosen = grid.selectedBookmarks();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0], table->bookmark());
  EXPECT_EQ(field("CODE"), "I03");
}

// A second workstation changes rows the grid shows: the periodic check shows the change; while
// that workstation holds the database, the grid shows what it had and reads on a later paint.
TEST_F(GridTest, ShowsWhatAnotherWorkstationCommittedAndWaitsOutABusyDatabase) {
  addItems(200);
  // Keeps each attempt to read a locked database short, so the checks below return quickly while
  // the other connection holds it.
  db.setBusyTimeout(20);
  table->open();
  grid.setDataSource(&source);
  DatasetModel &model = *grid.datasetModel();
  EXPECT_EQ(model.index(1, 1).data().toString(), "Item 2");
  // A separate connection on the same path changes rows behind the grid's back.
  quenda::db::Connection other;
  other.setPath(dir.path());
  other.connectDatabase();
  other.exec("UPDATE ITEMS SET NAME = 'Renamed' WHERE CODE IN ('I01', 'I02')");
  other.exec("DELETE FROM ITEMS WHERE CODE = 'I03'");
  // Rows 0 and 1 now show the new name, and deleting I03 moves Item 4 up to row 2, leaving 199
  // rows.
  model.checkForChanges();
  EXPECT_EQ(model.index(0, 1).data().toString(), "Renamed");
  EXPECT_EQ(field("NAME"), "Renamed");  // the current record too
  EXPECT_EQ(model.index(2, 1).data().toString(), "Item 4");
  EXPECT_EQ(model.rowCount(), 199);

  // The other workstation spills a long change into the file: nothing can be read.
  other.exec("PRAGMA cache_size = 2");
  other.begin();
  other.exec("UPDATE ITEMS SET NAME = 'Later' WHERE CODE = 'I02'");
  for (int i = 300; i < 700; ++i)
    other.exec("INSERT INTO ITEMS (CODE, NAME) VALUES (?, ?)", {QString("X%1").arg(i), QString(20, 'x')});
  // While locked, rows already read keep their text, and row 150, never read, shows empty.
  model.checkForChanges();
  EXPECT_EQ(model.index(1, 1).data().toString(), "Renamed");  // as shown before
  EXPECT_EQ(model.index(150, 1).data().toString(), "");       // never read: empty for now
  grid.show();
  grid.scrollTo(model.index(150, 0));
  grid.viewport()->repaint();  // paints without failing
  other.commit();
  // After the commit the check rereads: 199 rows plus 400 inserted gives 599. Row 150 is compared
  // with a direct query because the inserted X codes sort in among the rest.
  model.checkForChanges();
  EXPECT_EQ(model.index(1, 1).data().toString(), "Later");
  auto row150 = db.prepare("SELECT NAME FROM ITEMS ORDER BY CODE LIMIT 1 OFFSET 150");
  ASSERT_TRUE(row150.step());
  EXPECT_EQ(model.index(150, 1).data().toString(), row150.value(0).toString());
  EXPECT_EQ(model.rowCount(), 599);
}
