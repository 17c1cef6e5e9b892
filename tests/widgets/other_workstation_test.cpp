#include "base/prompts.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "widget_fixture.h"
#include "widgets/change_watch.h"
#include "widgets/db_check_box.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_memo.h"
#include "widgets/db_navigator.h"
#include "widgets/record_edit.h"
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace quenda::widgets;
using quenda::db::DatasetState;

namespace {

// The items as this workstation shows them, and another workstation's connection to the same
// folder.
class OtherWorkstationTest : public WidgetTest {
protected:
  void SetUp() override {
    WidgetTest::SetUp();
    addItems(3);
    table->open();
    theirs.setPath(dir.path());
    theirs.connectDatabase();
  }
  void TearDown() override { setRecordEditStarter({}); }

  // A control showing a field of the items.
  template <class Control>
  void bind(Control &control, const char *field) {
    control.setDataSource(&source);
    control.setFieldName(field);
  }

  quenda::db::Connection theirs;
};

} // namespace

TEST_F(OtherWorkstationTest, AFormShowsTheirCommitWhileBrowsingButNotUnderTheUsersTyping) {
  auto edit = std::make_unique<DbEdit>();
  bind(*edit, "NAME");
  ChangeWatch &watch = ChangeWatch::of(source);
  EXPECT_TRUE(watch.isRunning());

  theirs.exec("UPDATE ITEMS SET NAME = 'Theirs' WHERE CODE = 'I01'");
  watch.check();
  EXPECT_EQ(edit->text(), "Theirs");

  edit->selectAll();
  QTest::keyClicks(edit.get(), "Mine");
  theirs.exec("UPDATE ITEMS SET NAME = 'Later' WHERE CODE = 'I02'");
  watch.check();
  EXPECT_EQ(edit->text(), "Mine");
  table->post();
  EXPECT_EQ(stored("I01", "NAME").toString(), "Mine");

  edit.reset();  // nobody shows the items any more: nothing is asked
  EXPECT_FALSE(watch.isRunning());
}

// Their value arrived after the form was last brought up to date: the first key starts the
// edit, which reads the record again; the user sees their value before typing into it.
TEST_F(OtherWorkstationTest, AKeyMeetingAnUnseenValueWaitsUntilItIsSeen) {
  DbEdit edit;
  bind(edit, "NAME");
  DbMemo memo;
  bind(memo, "STATUS");
  theirs.exec("UPDATE ITEMS SET NAME = '1505', STATUS = 'A' WHERE CODE = 'I01'");

  edit.setCursorPosition(0);
  QTest::keyClick(&edit, Qt::Key_9);
  EXPECT_EQ(table->state(), DatasetState::Edit);
  EXPECT_EQ(edit.text(), "1505");
  EXPECT_EQ(memo.toPlainText(), "A");
  QTest::keyClick(&edit, Qt::Key_9);
  EXPECT_EQ(edit.text(), "15059");
  table->post();
  EXPECT_EQ(stored("I01", "NAME").toString(), "15059");

  theirs.exec("UPDATE ITEMS SET STATUS = 'R' WHERE CODE = 'I01'");
  QTest::keyClick(&memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.toPlainText(), "R");
}

// Typing, a double-click into a grid cell, the navigator's Edit and a check box all start the
// edit the same way, so a lock meets the program's retry and message everywhere.
TEST_F(OtherWorkstationTest, EveryWayIntoAnEditMeetsTheirLockThroughTheInstalledStarter) {
  int starts = 0;
  setRecordEditStarter([&](quenda::db::Dataset &d) {
    ++starts;
    try {
      d.edit();
    } catch (const quenda::db::DbError &e) {
      if (e.code() != quenda::db::ErrorCode::RecordLocked) throw;
      quenda::ErrorBox("Locked.");
    }
    return d.isEditing();
  });
  quenda::db::Table lockHolder(theirs, "ITEMS");
  lockHolder.open();
  lockHolder.edit();  // their lock on I01

  DbEdit edit;
  bind(edit, "NAME");
  DbCheckBox box;
  bind(box, "ACTIVE");
  DbNavigator nav;
  nav.setDataSource(&source);
  DbGrid grid;
  grid.setDataSource(&source);
  grid.setGridReadOnly(false);
  grid.show();

  QTest::keyClick(&edit, Qt::Key_X);
  box.click();
  nav.button(NavButton::Edit)->click();
  const QRect cell = grid.visualRect(grid.model()->index(0, 1));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());

  EXPECT_EQ(starts, 4);
  EXPECT_EQ(prompts.texts(), QStringList(4, "Locked."));
  EXPECT_EQ(table->state(), DatasetState::Browse);
  EXPECT_EQ(edit.text(), "Item 1");
  EXPECT_FALSE(box.isChecked());
}
