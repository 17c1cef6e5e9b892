/*
 * Tests DbInspector and DbControlGrid against the fixture's items. The inspector is given a Name
 * text row and a Summary choice row on STATUS that holds the ACTIVE and FLAG check rows, and the
 * tests check the tree this builds and that its editors write through the data source. The control
 * grid gets one panel per record: its factory gives the current record's panel a live DbEdit and
 * every other panel a label with the row's name.
 */
#include "widget_fixture.h"
#include "widgets/db_check_box.h"
#include "widgets/db_combo_box.h"
#include "widgets/db_control_grid.h"
#include "widgets/db_edit.h"
#include "widgets/db_inspector.h"
#include <QLabel>
#include <QTest>

using namespace quenda::widgets;
using quenda::db::DatasetState;

class InspectorTest : public WidgetTest {
protected:
  void SetUp() override {
    WidgetTest::SetUp();
    addItems(2);
    table->open();
    InspectorRow flag = row("Flag", "FLAG", InspectorRow::Kind::Check);
    // FLAG stores Y or N rather than a logical, and the fixture never fills it on any item, so the
    // box starts unchecked.
    flag.valueChecked = "Y";
    flag.valueUnchecked = "N";
    InspectorRow group = row("Summary", "STATUS", InspectorRow::Kind::Choice);
    group.choices = groupSummaryChoices();
    group.children = {row("Active", "ACTIVE", InspectorRow::Kind::Check), flag};
    inspector.setDataSource(&source);
    inspector.setRows({row("Name", "NAME", InspectorRow::Kind::Text), group});
  }
  static InspectorRow row(const QString &caption, const QString &field, InspectorRow::Kind kind) {
    InspectorRow r;
    r.caption = caption;
    r.fieldName = field;
    r.kind = kind;
    return r;
  }
  DbInspector inspector;
};

TEST_F(InspectorTest, GroupLinesHoldTheirRowsAndFold) {
  QTreeWidgetItem *group = inspector.itemFor("STATUS");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(inspector.topLevelItemCount(), 2);
  ASSERT_EQ(group->childCount(), 2);
  EXPECT_EQ(group->child(0), inspector.itemFor("ACTIVE"));
  EXPECT_TRUE(group->isExpanded());
  group->setExpanded(false);
  EXPECT_FALSE(group->isExpanded());

  auto *combo = qobject_cast<DbComboBox *>(inspector.editorFor("STATUS"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText(), "(None)");  // the first item's status "N"
}

TEST_F(InspectorTest, EntriesWriteStraightIntoTheirFields) {
  auto *combo = qobject_cast<DbComboBox *>(inspector.editorFor("STATUS"));
  auto *flag = qobject_cast<DbCheckBox *>(inspector.editorFor("FLAG"));
  ASSERT_TRUE(combo && flag);
  // Item I01 already holds N, yet choosing an entry still puts the table into Edit and writes the
  // field.
  combo->activated(2);  // "(None)"
  EXPECT_EQ(table->state(), DatasetState::Edit);
  EXPECT_EQ(field("STATUS"), "N");
  flag->click();
  table->post();
  EXPECT_EQ(stored("I01", "FLAG").toString(), "Y");

  table->next();  // another record shows its own values
  EXPECT_FALSE(flag->isChecked());
  EXPECT_EQ(combo->currentText(), "(All)");
  // STATUS X matches none of the choices, so after the refresh the combo selects nothing.
  db.exec("UPDATE ITEMS SET STATUS = 'X' WHERE CODE = 'I02'");
  table->refresh();
  EXPECT_EQ(combo->currentIndex(), -1);
}

class ControlGridTest : public WidgetTest {
protected:
  void SetUp() override {
    WidgetTest::SetUp();
    addItems(3);
    table->open();
    grid.resize(300, 400);
    grid.setPanelHeight(40);
    grid.setDataSource(&source);
    // live is true only for the current record's panel, which alone gets a DbEdit bound to NAME;
    // the other panels show the row's NAME as fixed text.
    grid.setPanelFactory([this](QWidget *panel, const GridRowValues &row, bool live) {
      if (live) {
        auto *edit = new DbEdit(panel);
        edit->setObjectName("edtName");
        edit->setDataSource(&source);
        edit->setFieldName("NAME");
      } else {
        auto *label = new QLabel(row.text("NAME"), panel);
        label->setObjectName("lblName");
      }
    });
    grid.show();
  }
  DbControlGrid grid;
};

TEST_F(ControlGridTest, OnePanelPerRecordWithTheCurrentOneLive) {
  ASSERT_EQ(grid.panelCount(), 3);
  // visiblePanelCount counts the 40-pixel slots that fit the viewport, which here is more than the
  // three records.
  EXPECT_EQ(grid.visiblePanelCount(), grid.viewport()->height() / 40);
  EXPECT_EQ(grid.currentRow(), 0);
  EXPECT_NE(grid.panel(0)->findChild<DbEdit *>(), nullptr);
  EXPECT_EQ(grid.panel(2)->findChild<QLabel *>()->text(), "Item 3");

  // The live editor follows the current record, so the first panel now holds a label.
  table->last();
  EXPECT_EQ(grid.currentRow(), 2);
  EXPECT_NE(grid.panel(2)->findChild<DbEdit *>(), nullptr);
  EXPECT_EQ(grid.panel(0)->findChild<QLabel *>()->text(), "Item 1");
}

TEST_F(ControlGridTest, EnterMovesOnPostingTheRowAndBeepsAtTheEnds) {
  auto *edit = grid.panel(0)->findChild<DbEdit *>();
  edit->selectAll();
  QTest::keyClicks(edit, "Typed");
  EXPECT_EQ(table->state(), DatasetState::Edit);
  // Return posts the typed name and moves to the next record.
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(stored("I01", "NAME").toString(), "Typed");
  EXPECT_EQ(field("CODE"), "I02");
  // Shift+Return moves back: the first press reaches I01, and the second finds no earlier record
  // and beeps once.
  QTest::keyClick(&grid, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(&grid, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(field("CODE"), "I01");
  EXPECT_EQ(prompts.beeps(), 1);
}

TEST_F(ControlGridTest, ClickingAPanelMakesItsRecordCurrent) {
  // The point is in panel 1's own coordinates, 5 pixels below its top edge.
  QTest::mouseClick(grid.panel(1), Qt::LeftButton, {}, QPoint(250, 5));
  EXPECT_EQ(field("CODE"), "I02");
  EXPECT_EQ(grid.currentRow(), 1);
}
