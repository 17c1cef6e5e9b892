/*
 * Checks the message boxes and the erase confirmation built on them, using a ScriptedPrompter that
 * records each question and returns queued answers in order. A question with no queued answer gets
 * the refusing button, so a function asked twice with one queued "yes" returns true and then
 * false. ConfirmErase asks up to three things in order: the first warning, a typed "Yes" and a
 * question about erasing linked information, each with a beep. The second argument adds the
 * linked-information question and the third or fourth adds the typed one; any refusal stops the
 * chain.
 */
#include "base/prompts.h"
#include "base/scripted_prompter.h"
#include <functional>
#include <gtest/gtest.h>

using namespace quenda;

// The scope is declared after the prompter, so it is destroyed first and the prompter outlives the
// time it is installed.
class PromptsTest : public ::testing::Test {
protected:
  ScriptedPrompter p;
  PrompterScope scope{p};
};

TEST_F(PromptsTest, BoxesUseTheirIconCaptionAndButtons) {
  struct {
    std::function<bool()> ask;
    MsgButton yes;
    MsgIcon icon;
    const char *caption;
    MsgButtons buttons;
  } cases[] = {
      {[] { return ConfirmYesNo("q"); }, MsgButton::Yes, MsgIcon::Confirmation, "Confirm",
       MsgButton::Yes | MsgButton::No},
      {[] { return ConfirmOkCancel("q"); }, MsgButton::Ok, MsgIcon::Confirmation, "Confirm",
       MsgButton::Ok | MsgButton::Cancel},
      {[] { return WarningOkCancel("q"); }, MsgButton::Ok, MsgIcon::Warning, "Warning",
       MsgButton::Ok | MsgButton::Cancel},
      {[] { return ErrorYesNo("q"); }, MsgButton::Yes, MsgIcon::Error, "Error",
       MsgButton::Yes | MsgButton::No},
  };
  for (const auto &c : cases) {
    // Clears recorded questions and queued answers so each row starts fresh.
    p.clear();
    p.answer(c.yes);
    EXPECT_TRUE(c.ask());
    EXPECT_FALSE(c.ask());  // unanswered: the refusing button
    ASSERT_EQ(p.questions().size(), 2u);
    EXPECT_EQ(p.questions()[0].caption, c.caption);
    EXPECT_EQ(p.questions()[0].icon, c.icon);
    EXPECT_EQ(p.questions()[0].buttons, c.buttons);
  }

  p.clear();
  p.answer(MsgButton::Yes);
  EXPECT_TRUE(ConfirmCancelChanges());
  // The %1 and %2 placeholders stay literal in the text, showing the arguments are joined rather
  // than substituted.
  SQLErrorBox("Pack %1", "Error 7057: key %2");
  ASSERT_EQ(p.questions().size(), 2u);
  EXPECT_EQ(p.questions()[0].text, "Cancel changes?");
  EXPECT_EQ(p.questions()[1].text, "Pack %1 failed! ADS/SQL ERROR: Error 7057: key %2");
  EXPECT_EQ(p.questions()[1].icon, MsgIcon::Error);
  EXPECT_EQ(p.questions()[1].buttons, MsgButtons(MsgButton::Ok));
}

namespace {
const QString kFirst = "You have chosen to erase exam. There will be no way to restore this "
                       "record! Are you sure you want to erase it?";
const QString kCascade = "ALL information associated with this exam will also be erased! Proceed?";
} // namespace

// With no further checks requested only the warning is shown, with one beep.
TEST_F(PromptsTest, ConfirmEraseWithoutVerifyAsksOnce) {
  p.answer(MsgButton::Yes);
  EXPECT_TRUE(ConfirmErase("exam", false, false, false));
  ASSERT_EQ(p.questions().size(), 1u);
  EXPECT_EQ(p.questions()[0].text, kFirst);
  EXPECT_EQ(p.questions()[0].caption, "Warning");
  EXPECT_EQ(p.questions()[0].buttons, MsgButton::Yes | MsgButton::No);
  EXPECT_EQ(p.beeps(), 1);

  p.clear();
  p.answer(MsgButton::No);
  // A "No" to the first question ends the chain before the other questions, whatever the flags.
  EXPECT_FALSE(ConfirmErase("exam", true, true, true));
  EXPECT_EQ(p.questions().size(), 1u);
}

// The rows show the typed word is compared without regard to case but exactly otherwise: "Y", a
// trailing space, an empty entry and a cancelled input all refuse.
TEST_F(PromptsTest, ConfirmEraseWantsYesTyped) {
  struct {
    std::optional<QString> typed;
    bool expected;
  } cases[] = {{QString("yes"), true}, {QString("YES"), true}, {QString("Y"), false},
               {QString("Yes "), false}, {QString(""), false}, {std::nullopt, false}};
  for (const auto &c : cases) {
    p.clear();
    p.answer(MsgButton::Yes);
    p.answerInput(c.typed);
    EXPECT_EQ(ConfirmErase("exam", false, false, true), c.expected) << c.typed.value_or("<cancel>").toStdString();
    ASSERT_EQ(p.questions().size(), 2u);
    EXPECT_EQ(p.questions()[1].kind, ScriptedPrompter::Kind::Input);
    EXPECT_EQ(p.questions()[1].caption, "Erase exam.");
    EXPECT_EQ(p.questions()[1].text, "Please confirm by typing \"Yes\", then click OK");
    EXPECT_EQ(p.questions()[1].initial, "");
    // One beep for the warning and one for the input prompt.
    EXPECT_EQ(p.beeps(), 2);
  }
}

// Warning accepted, "Yes" typed, then the linked-information question refused: the result is false
// and all three steps beeped.
TEST_F(PromptsTest, ConfirmEraseCascadeAsksLast) {
  p.answer(MsgButton::Yes);
  p.answerInput(QString("Yes"));
  p.answer(MsgButton::No);
  EXPECT_FALSE(ConfirmErase("exam", true, true, false));
  EXPECT_EQ(p.texts().last(), kCascade);
  EXPECT_EQ(p.beeps(), 3);

  p.clear();
  p.answer(MsgButton::Yes);
  p.answer(MsgButton::Yes);
  // With only the second argument set, no typed confirmation is asked; the warning and the
  // linked-information question come in that order.
  EXPECT_TRUE(ConfirmErase("exam", true, false, false));
  EXPECT_EQ(p.texts(), QStringList({kFirst, kCascade}));
}
