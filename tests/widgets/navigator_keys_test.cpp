/*
 * Presses DbNavigator keys in a dialog that holds two navigators, each over its own dataset of the
 * items, and checks which dataset a key changes. The tests cover new-record and post keys, Escape
 * cancelling through the before-action check and otherwise closing the dialog, tooltips that
 * append each button's keys, and a hidden button that answers its key only after reachByKey.
 */
#include "base/prompts.h"
#include "widget_fixture.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quenda::widgets;
using quenda::MsgButton;
using quenda::db::DatasetState;

namespace {

// A dialog with two navigators, each over its own view of the items: a name entry over the
// first, a grid over the second, and a button that shows no data.
class NavigatorKeysTest : public WidgetTest {
protected:
  void SetUp() override {
    WidgetTest::SetUp();
    addItems(3);
    table->open();
    // A second Table over ITEMS with its own cursor and state, so the tests can see which of the
    // two datasets a key reached.
    second.setIndexName("BYCODE");
    second.open();
    secondSource.setDataset(&second);
    auto *layout = new QVBoxLayout(&dialog);
    for (QWidget *w : {static_cast<QWidget *>(nav), static_cast<QWidget *>(name),
                       static_cast<QWidget *>(secondNav), static_cast<QWidget *>(grid), static_cast<QWidget *>(plain)})
      layout->addWidget(w);
    nav->setDataSource(&source);
    name->setDataSource(&source);
    name->setFieldName("NAME");
    secondNav->setDataSource(&secondSource);
    grid->setDataSource(&secondSource);
    dialog.show();
    dialog.activateWindow();  // the keys belong to the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }

  // A key pressed where the user is.
  void press(QWidget *at, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The focused control decides which navigator a key reaches, so focus is set before the click.
    at->setFocus();
    QTest::keyClick(at, Qt::Key(key), modifiers);
  }

  // Declared before dialog, so the dialog and the widgets it owns through the layout are destroyed
  // before secondSource and second.
  quenda::db::Table second{db, "ITEMS"};
  quenda::db::DataSource secondSource;
  QDialog dialog;
  DbNavigator *nav = new DbNavigator;
  DbEdit *name = new DbEdit;
  DbNavigator *secondNav = new DbNavigator;
  DbGrid *grid = new DbGrid;
  QPushButton *plain = new QPushButton("Elsewhere");
};

} // namespace

TEST_F(NavigatorKeysTest, NewRecordKeysActWhereTheFocusIs) {
  struct Case {
    const char *name;
    QWidget *at;
    int key;
    Qt::KeyboardModifiers modifiers;
    DatasetState first, second;
  } cases[] = {
      {"Insert in the entry", name, Qt::Key_Insert, Qt::NoModifier, DatasetState::Insert, DatasetState::Browse},
      {"Ctrl+N in the grid", grid, Qt::Key_N, Qt::ControlModifier, DatasetState::Browse, DatasetState::Insert},
      {"Insert on no data", plain, Qt::Key_Insert, Qt::NoModifier, DatasetState::Insert, DatasetState::Browse},
  };
  // Each case gives the state expected of both datasets; the plain button belongs to no data
  // source, yet Insert there still reaches the first table.
  for (const Case &c : cases) {
    press(c.at, c.key, c.modifiers);
    EXPECT_EQ(table->state(), c.first) << c.name;
    EXPECT_EQ(second.state(), c.second) << c.name;
    // Cancelling both datasets returns them to Browse, so every case starts from the same state.
    table->cancel();
    second.cancel();
  }
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(NavigatorKeysTest, PostKeysStoreWhatWasTyped) {
  struct Case {
    int key;
    QString typed;
  } cases[] = {{Qt::Key_S, "Saved"}, {Qt::Key_Return, "Entered"}, {Qt::Key_Enter, "Keypad"}};
  // Every pass stays on I01: selectAll and keyClicks replace the name and start the edit, and the
  // Ctrl combination must post it.
  for (const Case &c : cases) {
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, c.typed);
    ASSERT_EQ(table->state(), DatasetState::Edit);
    press(name, c.key, Qt::ControlModifier);
    EXPECT_EQ(table->state(), DatasetState::Browse) << qPrintable(c.typed);
    EXPECT_EQ(stored("I01", "NAME").toString(), c.typed);
  }
}

TEST_F(NavigatorKeysTest, EscapeCancelsAskingAsTheNavigatorDoesAndOtherwiseClosesTheDialog) {
  // Returning true stops the action, so Cancel is held back when the user answers No to the
  // prompt.
  nav->setBeforeAction([](NavButton b) { return b == NavButton::Cancel && !quenda::ConfirmCancelChanges(); });
  name->setFocus();
  QTest::keyClicks(name, "X");
  prompts.answer(MsgButton::No);
  press(name, Qt::Key_Escape);
  EXPECT_EQ(table->state(), DatasetState::Edit);
  prompts.answer(MsgButton::Yes);
  press(name, Qt::Key_Escape);
  EXPECT_EQ(table->state(), DatasetState::Browse);
  EXPECT_EQ(name->text(), "Item 1");
  EXPECT_EQ(prompts.texts(), QStringList({"Cancel changes?", "Cancel changes?"}));
  EXPECT_TRUE(dialog.isVisible());

  press(name, Qt::Key_Escape);  // nothing to cancel: the dialog's own Escape
  EXPECT_FALSE(dialog.isVisible());
  // The count stays at 2 because no prompt is asked when there is no edit to cancel.
  EXPECT_EQ(prompts.texts().size(), 2);
}

TEST_F(NavigatorKeysTest, HintsNameTheKeys) {
  EXPECT_EQ(nav->button(NavButton::Insert)->toolTip(), "Insert new record [Ins, Ctrl+N]");
  EXPECT_EQ(nav->button(NavButton::Post)->toolTip(), "Post changes to current record [Ctrl+S, Ctrl+Enter]");
  EXPECT_EQ(nav->button(NavButton::Cancel)->toolTip(), "Cancel changes made to current record [Esc]");
  // setHint replaces only the description and keeps the bracketed key list.
  nav->setHint(NavButton::Insert, "Assign new exam");
  EXPECT_EQ(nav->button(NavButton::Insert)->toolTip(), "Assign new exam [Ins, Ctrl+N]");
  nav->setHint(NavButton::Insert, "Insert new record. [Ctrl-Insert]");  // names its own keys
  EXPECT_EQ(nav->button(NavButton::Insert)->toolTip(), "Insert new record. [Ctrl-Insert]");
}

TEST_F(NavigatorKeysTest, AHiddenButtonIsReachedOnlyWhenTheWindowSaysSo) {
  int added = 0;
  nav->setVisibleButtons({NavButton::Post, NavButton::Cancel});
  // Counts each time the Insert action is reached; returning true for it keeps the insert itself
  // from running, as with Cancel above.
  nav->setBeforeAction([&](NavButton b) { return b == NavButton::Insert && ++added; });
  press(name, Qt::Key_Insert);
  EXPECT_EQ(added, 0);
  nav->reachByKey(NavButton::Insert);
  press(name, Qt::Key_Insert);
  EXPECT_EQ(added, 1);
}
