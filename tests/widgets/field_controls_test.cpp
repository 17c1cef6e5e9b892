/*
 * Tests the data-aware field widgets bound to the fixture's ITEMS table of three records: edit,
 * memo, check box, combo, lookup combo, date edit, spin edit and incremental search, plus the
 * colour rules of FieldLook. The common path is that setDataSource and setFieldName bind a widget
 * to the current record. Typing starts an edit when the source allows it, and the widget's value
 * reaches the field before the record is posted. Input the field cannot take is refused with a
 * message through the prompter, and the widget text and stored values stay as they were.
 */
#include "base/date_format.h"
#include "db/db_error.h"
#include "widget_fixture.h"
#include "widgets/db_check_box.h"
#include "widgets/db_combo_box.h"
#include "widgets/db_date_edit.h"
#include "widgets/db_edit.h"
#include "widgets/db_lookup_combo.h"
#include "widgets/db_memo.h"
#include "widgets/db_spin_edit.h"
#include "widgets/field_look.h"
#include "widgets/incremental_search_edit.h"
#include "widgets/db_grid.h"
#include "widgets/paste_guard.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLineEdit>
#include <QTest>

using namespace quenda::widgets;
using quenda::db::DatasetState;

class FieldControlTest : public WidgetTest {
protected:
  void SetUp() override {
    WidgetTest::SetUp();
    addItems(3);
    table->open();
  }
};

TEST_F(FieldControlTest, EditStopsAtTheFieldWidthAndCanForceUpperCase) {
  DbEdit edit;
  edit.setDataSource(&source);
  edit.setFieldName("CODE");
  edit.setUpperCase(true);
  EXPECT_EQ(edit.text(), "I01");
  // The maximum length comes from the CODE field's width of 6.
  EXPECT_EQ(edit.maxLength(), 6);

  edit.selectAll();
  // Seven keys are typed, but the seventh is cut off by the length limit, and every letter is
  // upper-cased.
  QTest::keyClicks(&edit, "abc1234");
  EXPECT_EQ(table->state(), DatasetState::Edit);  // the first key started the edit
  EXPECT_EQ(edit.text(), "ABC123");
  table->post();  // the typed text goes in before the record is written
  // The record is found under its new key with its old name, so the existing record was changed
  // and no new one was added.
  EXPECT_EQ(stored("ABC123", "NAME").toString(), "Item 1");
}

// Entries bound to a text field take no more than its width: a longer text pasted is refused
// whole with a message, never cut to what fits.
TEST_F(FieldControlTest, APastedTextLongerThanTheFieldIsRefusedWhole) {
  // NAME is 20 characters wide, and the refusal message names that width.
  const QString tooLong(25, 'x'), message = PasteTooLongMessage(20);
  DbEdit edit;
  edit.setDataSource(&source);
  edit.setFieldName("NAME");
  QApplication::clipboard()->setText(tooLong);
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "Item 1");
  EXPECT_EQ(table->state(), DatasetState::Browse);
  EXPECT_EQ(prompts.texts(), QStringList{message});
  // The context menu's Paste goes through the same guard as Ctrl+V, so it gives a second identical
  // message and no change.
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));  // its menu
  QApplication::sendEvent(&edit, &request);
  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  for (QAction *item : menu->actions())
    if (item->text().startsWith("&Paste")) item->trigger();
  menu->close();
  EXPECT_EQ(edit.text(), "Item 1");
  EXPECT_EQ(prompts.texts(), QStringList({message, message}));
  prompts.clear();

  DbMemo memo;  // a memo over a text field keeps to its width too
  memo.setDataSource(&source);
  memo.setFieldName("NAME");
  // The clipboard still holds the long text, so the paste is refused. Typed keys, by contrast,
  // stop at the 20th character.
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo.toPlainText(), "Item 1");
  memo.selectAll();
  QTest::keyClicks(&memo, tooLong);
  EXPECT_EQ(memo.toPlainText(), QString(20, 'x'));
  // Cancelling drops the memo's typed edit, so the grid cell below starts from the stored name.
  table->cancel();

  DbGrid grid;
  grid.setDataSource(&source);
  grid.setGridReadOnly(false);
  grid.show();
  // Calling through the base class uses QAbstractItemView's public edit(index), which opens the
  // cell editor directly.
  static_cast<QAbstractItemView &>(grid).edit(grid.model()->index(0, 1));
  auto *cell = grid.findChild<QLineEdit *>();
  ASSERT_NE(cell, nullptr);
  QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(cell->text(), "Item 1");
  // Two messages since the clear: one from the memo and one from the grid cell.
  EXPECT_EQ(prompts.texts(), QStringList({message, message}));

  // A text that fits replaces the selection whole and posts normally.
  QApplication::clipboard()->setText("Pasted");
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "Pasted");
  table->post();
  EXPECT_EQ(stored("I01", "NAME").toString(), "Pasted");
}

TEST_F(FieldControlTest, EditIsReadOnlyWithoutAutoEditWhileBrowsing) {
  // With auto-edit off, the edit stays read-only while browsing, and keys do nothing until the
  // table itself enters Edit.
  source.setAutoEdit(false);
  DbEdit edit;
  edit.setDataSource(&source);
  edit.setFieldName("NAME");
  EXPECT_TRUE(edit.isReadOnly());
  QTest::keyClicks(&edit, "x");
  EXPECT_EQ(table->state(), DatasetState::Browse);
  table->edit();
  EXPECT_FALSE(edit.isReadOnly());
}

TEST_F(FieldControlTest, FieldReadOnlyHoldsInEveryStateUntilLifted) {
  DbEdit edit;
  edit.setDataSource(&source);
  edit.setFieldName("NAME");
  DbCheckBox box;
  box.setDataSource(&source);
  box.setFieldName("ACTIVE");
  // The field read-only flag holds even after the table enters Edit: the box ignores clicks and
  // the field stays false.
  edit.setFieldReadOnly(true);
  box.setFieldReadOnly(true);

  QTest::keyClicks(&edit, "x");
  box.click();
  EXPECT_EQ(table->state(), DatasetState::Browse);  // neither started an edit
  table->edit();
  EXPECT_TRUE(edit.isReadOnly());
  box.click();
  EXPECT_FALSE(box.isChecked());
  EXPECT_FALSE(table->fieldByName("ACTIVE").asBoolean());

  // Once lifted, the box click writes true, because the table is already in Edit since the call
  // above.
  edit.setFieldReadOnly(false);
  box.setFieldReadOnly(false);
  EXPECT_FALSE(edit.isReadOnly());
  box.click();
  EXPECT_TRUE(table->fieldByName("ACTIVE").asBoolean());
  EXPECT_EQ(edit.text(), "Item 1");
}

TEST_F(FieldControlTest, EditShowsEachRecordAndRefusedValuesStopThePost) {
  DbEdit edit;
  edit.setDataSource(&source);
  edit.setFieldName("COUNT");
  table->next();
  EXPECT_EQ(edit.text(), "2");
  edit.selectAll();
  QTest::keyClicks(&edit, "many");
  // COUNT cannot take "many": the post throws Abort after one message, and the record stays in
  // Edit with the typed text kept.
  EXPECT_THROW(table->post(), quenda::db::Abort);
  // The text is not a number: the user is told, the post does not happen, nothing is lost.
  EXPECT_EQ(prompts.questions().size(), 1u);
  EXPECT_EQ(table->state(), DatasetState::Edit);
  EXPECT_EQ(edit.text(), "many");
  EXPECT_EQ(stored("I02", "COUNT").toInt(), 2);
}

TEST_F(FieldControlTest, MemoWritesBeforeThePost) {
  DbMemo memo;
  memo.setDataSource(&source);
  memo.setFieldName("NAME");
  EXPECT_EQ(memo.toPlainText(), "Item 1");
  QTest::keyClicks(&memo, "X");
  EXPECT_EQ(table->state(), DatasetState::Edit);
  table->post();
  EXPECT_EQ(stored("I01", "NAME").toString(), "XItem 1");
}

TEST_F(FieldControlTest, CheckBoxStoresLogicalOrChosenTexts) {
  struct Case {
    const char *field;
    QString checked, unchecked;
    QVariant storedWhenChecked, storedWhenUnchecked;
  };
  // With a list such as "T;True", the first entry is what gets written; the check after the loop
  // shows a stored T reads as checked.
  const Case cases[] = {
      {"ACTIVE", "True", "False", 1, 0},
      {"FLAG", "Y", "N", "Y", "N"},
      {"FLAG", "T;True", "F;False", "T", "F"},
  };
  for (const Case &c : cases) {
    DbCheckBox box;
    box.setValueChecked(c.checked);
    box.setValueUnchecked(c.unchecked);
    box.setDataSource(&source);
    box.setFieldName(c.field);
    EXPECT_FALSE(box.isChecked());
    box.click();
    EXPECT_TRUE(box.isChecked());
    table->post();
    EXPECT_EQ(stored("I01", c.field), c.storedWhenChecked) << c.field << " " << qPrintable(c.checked);
    box.click();
    table->post();
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(stored("I01", c.field), c.storedWhenUnchecked) << c.field;
  }
  // An older long form still reads as checked.
  db.exec("UPDATE ITEMS SET FLAG = 'T' WHERE CODE = 'I01'");
  table->refresh();
  DbCheckBox box;
  box.setValueChecked("T;True");
  box.setDataSource(&source);
  box.setFieldName("FLAG");
  EXPECT_TRUE(box.isChecked());
}

TEST_F(FieldControlTest, ComboShowsTextsAndStoresCodes) {
  DbComboBox combo;
  // Each item is "shown text<tab>stored code".
  combo.setCodeItems({"Normal\tN", "Alert\tA", "Action Req\tR"});
  combo.setDataSource(&source);
  combo.setFieldName("STATUS");
  const QString shown[] = {"Normal", "Alert", "Action Req"};
  for (const QString &text : shown) {
    EXPECT_EQ(combo.currentText(), text);
    table->next();
  }
  table->first();
  // activated(2) is what a user's choice emits: it starts the edit and writes code R.
  combo.activated(2);  // as a user's choice arrives
  EXPECT_EQ(table->state(), DatasetState::Edit);
  EXPECT_EQ(field("STATUS"), "R");
  EXPECT_EQ(combo.currentText(), "Action Req");
  // X is written around the widget; it is in no item, so the combo shows no current item on that
  // record.
  db.exec("UPDATE ITEMS SET STATUS = 'X' WHERE CODE = 'I02'");
  table->post();
  table->refresh();
  table->next();
  EXPECT_EQ(combo.currentIndex(), -1);  // a value outside the list shows no item
}

TEST_F(FieldControlTest, LookupComboListsAnotherDatasetAndStoresItsKey) {
  using namespace quenda::db;
  db.catalog().createTable("KINDS", {parseFieldSpec("KIND|CHARACTER|2|0"), parseFieldSpec("LABEL|CHARACTER|10|0")});
  db.exec("INSERT INTO KINDS (KIND, LABEL) VALUES ('P', 'Pump'), ('V', 'Valve')");
  Table kinds(db, "KINDS");
  kinds.open();
  kinds.last();

  DbLookupCombo combo;
  combo.setDataSource(&source);
  combo.setFieldName("FLAG");
  // KIND is the key written to FLAG; the listed fields KIND and LABEL are joined by a space in
  // each item's text.
  combo.setListSource(&kinds, "KIND", "KIND;LABEL");
  ASSERT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.itemText(0), "P Pump");
  EXPECT_EQ(kinds.fieldByName("KIND").asString(), "V");  // the list was read without moving it
  // I01's FLAG matches no KIND, so no item is current.
  EXPECT_EQ(combo.currentIndex(), -1);

  combo.activated(1);
  table->post();
  EXPECT_EQ(stored("I01", "FLAG").toString(), "V");
  EXPECT_EQ(combo.currentText(), "V Valve");
}

TEST_F(FieldControlTest, DateEditRefusesWhatIsNoDate) {
  // The format governs both display and parsing here; it is reset at the end because it outlasts
  // the test.
  quenda::ApplyDateFormat("dd/mm/yyyy");
  db.exec("UPDATE ITEMS SET DUE = '2024-03-15' WHERE CODE = 'I01'");
  table->refresh();
  DbDateEdit edit;
  edit.setDataSource(&source);
  edit.setFieldName("DUE");
  EXPECT_EQ(edit.text(), "15/03/2024");

  struct Case {
    QString typed;
    bool accepted;
    QDate stored;
  };
  // A non-numeric year and 31 February are refused, "1/4/24" reads as 1 April 2024, and empty text
  // clears the date.
  const Case cases[] = {
      {"31/02/x", false, QDate(2024, 3, 15)},
      {"31/02/2024", false, QDate(2024, 3, 15)},
      {"1/4/24", true, QDate(2024, 4, 1)},
      {"", true, QDate()},
  };
  for (const Case &c : cases) {
    prompts.clear();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(edit.commit(), c.accepted) << qPrintable(c.typed);
    EXPECT_EQ(table->fieldByName("DUE").asDate(), c.stored) << qPrintable(c.typed);
    if (!c.accepted) {
      ASSERT_EQ(prompts.texts().size(), 1);
      EXPECT_EQ(prompts.texts().at(0), QString("'%1' is not a valid date.").arg(c.typed));
      EXPECT_EQ(edit.text(), "15/03/2024");
    }
    // Resets the field so that the next case starts from 15/03/2024 again.
    if (c.accepted)
      table->fieldByName("DUE").setAsDate(QDate(2024, 3, 15));
  }
  quenda::ApplyDateFormat("mm/dd/yyyy");
}

TEST_F(FieldControlTest, SpinEditTakesOnlyNumbers) {
  DbSpinEdit spin;
  spin.setDataSource(&source);
  spin.setFieldName("COUNT");
  EXPECT_EQ(spin.value(), 1);

  // Letters never reach a number box. enterText reports "12x" as refused and leaves COUNT alone,
  // while 42 is accepted; stepUp then adds one, so 43 is stored.
  QTest::keyClicks(&spin, "abc");
  EXPECT_EQ(spin.text(), "1");
  EXPECT_FALSE(spin.enterText("12x"));
  EXPECT_EQ(prompts.texts(), QStringList({"'12x' is not a valid number."}));
  EXPECT_EQ(field("COUNT"), "1");
  EXPECT_TRUE(spin.enterText("42"));
  EXPECT_EQ(field("COUNT"), "42");
  spin.stepUp();
  table->post();
  EXPECT_EQ(stored("I01", "COUNT").toInt(), 43);
}

TEST_F(FieldControlTest, IncrementalSearchFindsTheNearestKey) {
  table->close();
  db.exec("DELETE FROM ITEMS");
  for (const char *code : {"AB", "ABD", "B", "CA"})
    db.exec("INSERT INTO ITEMS (CODE) VALUES (?)", {QString(code)});
  table->open();
  IncrementalSearchEdit search;
  search.setDataSource(&source);
  search.setUpperCase(true);
  struct Case {
    QString typed;
    QString current;
  };
  // Each text moves to the first key at or after it, upper-cased: "abc" lands on ABD, "bz" on CA,
  // and empty text on the first key, AB.
  const Case cases[] = {{"a", "AB"}, {"abc", "ABD"}, {"b", "B"}, {"bz", "CA"}, {"c", "CA"}, {"", "AB"}};
  for (const Case &c : cases) {
    search.selectAll();
    QTest::keyClick(&search, Qt::Key_Delete);
    QTest::keyClicks(&search, c.typed);
    EXPECT_EQ(field("CODE"), c.current) << qPrintable(c.typed);
  }
  search.selectAll();
  // No key sorts at or after "Z", so the cursor stays on AB from the last case.
  QTest::keyClicks(&search, "Z");  // nothing at or after it: the position stays
  EXPECT_EQ(field("CODE"), "AB");
}

TEST(FieldLook, ColoursPerState) {
  QLineEdit edit;
  struct Case {
    FieldLook look;
    QColor colour;
  };
  // Browsing has a fixed colour, while editing and read-only take the application palette's Base
  // and Midlight colours.
  const Case cases[] = {
      {FieldLook::Browsing, QColor(192, 220, 192)},
      {FieldLook::Editing, QApplication::palette().color(QPalette::Base)},
      {FieldLook::ReadOnly, QApplication::palette().color(QPalette::Midlight)},
  };
  for (const Case &c : cases) {
    applyFieldLook(&edit, c.look);
    EXPECT_EQ(edit.palette().color(QPalette::Base), c.colour);
  }
  EXPECT_EQ(lookForEditing(true), FieldLook::Editing);
  EXPECT_EQ(lookForEditing(false), FieldLook::Browsing);
  EXPECT_NE(fieldLookColor(FieldLook::ReadOnly), fieldLookColor(FieldLook::Editing));
}
