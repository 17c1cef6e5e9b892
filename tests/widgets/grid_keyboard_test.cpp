/*
 * Checks two keyboard rules of an editable DbGrid: Tab moves focus out of the grid to the next
 * widget in the window, and the editor opened on a cell limits input to the width of its field.
 */
#include "widget_fixture.h"
#include "widgets/db_grid.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace quenda;
using widgets::DbGrid;

TEST_F(WidgetTest, TabLeavesTheGridAndACellTakesNoMoreThanItsField) {
  addItems(3);
  table->open();
  QWidget window;
  auto *grid = new DbGrid(&window);
  auto *next = new QLineEdit(&window);
  auto *layout = new QVBoxLayout(&window);
  layout->addWidget(grid);
  layout->addWidget(next);
  widgets::GridColumn code, name;
  code.fieldName = "CODE";
  name.fieldName = "NAME";
  grid->setColumns({code, name});
  grid->setDataSource(&source);
  grid->setGridReadOnly(false);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), next);

  grid->setFocus();
  // Column 1 is NAME, which the fixture declares 20 characters wide; the cast reaches
  // QAbstractItemView::edit, which opens the cell's editor inside the viewport where findChild
  // looks for it.
  static_cast<QAbstractItemView *>(grid)->edit(grid->model()->index(0, 1));
  auto *cell = grid->viewport()->findChild<QLineEdit *>();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->maxLength(), 20);  // NAME holds 20 characters
}
