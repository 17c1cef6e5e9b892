/*
 * Tests DbNavigator in two layers. navButtonEnabled is a pure rule that maps a NavSituation to
 * each button's enabled state. The widget applies that rule as the dataset moves, edits and
 * closes. Further tests cover the before-action hook, which can swallow the default action, and
 * the delete confirmation. They also check that action errors are reported through the prompter
 * instead of thrown, and that visible buttons, hints and extra buttons are configurable.
 */
#include "widget_fixture.h"
#include "widgets/db_navigator.h"
#include <QToolButton>

using namespace quenda::widgets;
using quenda::MsgButton;
using quenda::db::DatasetState;

TEST(NavButtons, EnablingFollowsPositionAndState) {
  using B = NavButton;
  struct Case {
    const char *name;
    NavSituation situation;
    QList<NavButton> enabled;
  };
  // Each case lists the buttons it expects enabled; every other button returned by allNavButtons
  // must be disabled, so a new button is checked in every case.
  const Case cases[] = {
      {"closed", {}, {}},
      {"first of several", {true, false, true, false, false, true}, {B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Refresh}},
      {"middle", {true, false, false, false, false, true},
       {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Refresh}},
      {"empty", {true, false, true, true, true, true}, {B::Insert, B::Refresh}},
      {"editing", {true, true, false, false, false, true}, {B::First, B::Prior, B::Next, B::Last, B::Post, B::Cancel}},
      {"read-only", {true, false, false, true, false, false}, {B::First, B::Prior, B::Refresh}},
  };
  for (const Case &c : cases)
    for (NavButton b : allNavButtons())
      EXPECT_EQ(navButtonEnabled(b, c.situation), c.enabled.contains(b)) << c.name << " " << qPrintable(navButtonName(b));
}

class NavigatorTest : public WidgetTest {
protected:
  void SetUp() override {
    WidgetTest::SetUp();
    addItems(3);
    table->open();
    nav.setDataSource(&source);
  }
  bool enabled(NavButton b) { return nav.button(b)->isEnabled(); }
  DbNavigator nav;
};

TEST_F(NavigatorTest, ButtonsFollowTheDataset) {
  EXPECT_FALSE(enabled(NavButton::Prior));
  EXPECT_TRUE(enabled(NavButton::Next));
  // At the last record Next disables and Prior enables.
  nav.button(NavButton::Last)->click();
  EXPECT_EQ(field("CODE"), "I03");
  EXPECT_TRUE(enabled(NavButton::Prior));
  EXPECT_FALSE(enabled(NavButton::Next));

  nav.button(NavButton::Edit)->click();
  EXPECT_EQ(table->state(), DatasetState::Edit);
  EXPECT_TRUE(enabled(NavButton::Post));
  EXPECT_FALSE(enabled(NavButton::Edit));
  table->fieldByName("NAME").setAsString("Changed");
  nav.button(NavButton::Post)->click();
  EXPECT_EQ(stored("I03", "NAME").toString(), "Changed");
  EXPECT_FALSE(enabled(NavButton::Post));

  // Closing the table disables every button, Post included.
  table->close();
  for (NavButton b : allNavButtons())
    EXPECT_FALSE(enabled(b));
}

TEST_F(NavigatorTest, WindowHookCanSuppressOrPrecedeTheDefaultAction) {
  QList<NavButton> seen;
  // Returning true swallows the default action, so Insert leaves the table in Browse; Next returns
  // false and moves as usual.
  nav.setBeforeAction([&](NavButton b) {
    seen << b;
    return b == NavButton::Insert;  // the window inserts its own way
  });
  nav.button(NavButton::Insert)->click();
  EXPECT_EQ(table->state(), DatasetState::Browse);
  nav.button(NavButton::Next)->click();
  EXPECT_EQ(field("CODE"), "I02");
  EXPECT_EQ(seen, QList<NavButton>({NavButton::Insert, NavButton::Next}));
}

TEST_F(NavigatorTest, DefaultDeleteAsksFirst) {
  // No keeps all three records; Yes deletes the current record, I01.
  prompts.answer(MsgButton::No);
  nav.click(NavButton::Delete);
  EXPECT_EQ(table->recordCount(), 3);
  prompts.answer(MsgButton::Yes);
  nav.click(NavButton::Delete);
  EXPECT_EQ(table->recordCount(), 2);
  EXPECT_FALSE(stored("I01", "CODE").isValid());
}

TEST_F(NavigatorTest, ErrorsOfAnActionAreShownNotThrown) {
  nav.click(NavButton::Insert);
  table->fieldByName("CODE").setAsString("I01");  // a duplicate key
  // The post fails on the duplicate key: exactly one message carries the error code, and the table
  // stays in Insert so the user can correct the key.
  nav.click(NavButton::Post);
  ASSERT_EQ(prompts.questions().size(), 1u);
  EXPECT_TRUE(prompts.texts().at(0).contains("7057"));
  EXPECT_EQ(table->state(), DatasetState::Insert);
}

TEST_F(NavigatorTest, ChosenButtonsHintsAndExtraButtons) {
  nav.setVisibleButtons({NavButton::Insert, NavButton::Post});
  EXPECT_TRUE(nav.isButtonVisible(NavButton::Post));
  EXPECT_FALSE(nav.isButtonVisible(NavButton::First));
  // The hint gets the button's keyboard shortcuts appended in brackets.
  nav.setHint(NavButton::Insert, "Assign new exam");
  EXPECT_EQ(nav.hint(NavButton::Insert), "Assign new exam [Ins, Ctrl+N]");

  int stamps = 0;
  // The extra button runs its callback when clicked, and it is enabled only while the dataset is
  // open.
  QToolButton *stamp = nav.addButton("btnStamp", "i", "Last modified by...", [&] { ++stamps; });
  EXPECT_EQ(nav.extraButton("btnStamp"), stamp);
  EXPECT_TRUE(stamp->isEnabled());
  stamp->click();
  EXPECT_EQ(stamps, 1);
  table->close();
  EXPECT_FALSE(stamp->isEnabled());
}
