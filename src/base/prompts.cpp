/*
 * Builds the standard message boxes and questions on ask(), which takes the caption from the icon
 * and hands everything to the installed prompter. A module-wide counter and flag track open
 * "Cancel changes?" questions, so that another part of the program can force them to Yes. A stored
 * reason can answer AskChangeReason without asking.
 */
#include "base/prompts.h"
#include "base/prompter.h"

namespace quenda {

namespace {

QString captionFor(MsgIcon icon) {
  switch (icon) {
  case MsgIcon::Confirmation:
    return "Confirm";
  case MsgIcon::Error:
    return "Error";
  case MsgIcon::Warning:
    return "Warning";
  case MsgIcon::Information:
    return "Information";
  case MsgIcon::None:
    break;
  }
  // MsgIcon::None gives an empty caption.
  return {};
}

MsgButton ask(const QString &text, MsgIcon icon, MsgButtons buttons) {
  return prompter().message(captionFor(icon), text, icon, buttons);
}

} // namespace

namespace {
// The nesting depth of open Cancel-changes questions; the flag is cleared only when the outermost
// one closes, so a Yes forced during nested questions reaches all of them.
int openCancelQuestions = 0;
bool cancelQuestionsAnsweredYes = false;

// Counts the question as open for its lifetime, also when the prompter throws.
struct OpenCancelQuestion {
  OpenCancelQuestion() { ++openCancelQuestions; }
  ~OpenCancelQuestion() {
    if (--openCancelQuestions == 0) cancelQuestionsAnsweredYes = false;
  }
};
} // namespace

bool ConfirmCancelChanges() {
  OpenCancelQuestion open;
  const bool yes = ConfirmYesNo("Cancel changes?");
  // This is evaluated before open's destructor runs, so a Yes forced while the box was up is still
  // seen, even though closing the last question clears the flag.
  return yes || cancelQuestionsAnsweredYes;
}

bool CancelChangesQuestionOpen() { return openCancelQuestions > 0; }

void AnswerOpenCancelQuestionsYes() {
  if (openCancelQuestions > 0) cancelQuestionsAnsweredYes = true;
}

namespace {
QString givenChangeReason;
} // namespace

std::optional<QString> AskChangeReason() {
  // The stored reason is already trimmed, so a blank one counts as none.
  if (!givenChangeReason.isEmpty()) return givenChangeReason;
  for (;;) {
    const std::optional<QString> typed = prompter().input("Reason for change", "Reason for change:", {});
    // Cancelling ends the loop; a ScriptedPrompter with no queued text also gives nullopt, so the
    // loop ends there too.
    if (!typed) return std::nullopt;
    if (!typed->trimmed().isEmpty()) return typed->trimmed();
    ErrorBox("A reason for the change is required.");
  }
}

void SetGivenChangeReason(const QString &reason) { givenChangeReason = reason.trimmed(); }

void ErrorBox(const QString &text) { ask(text, MsgIcon::Error, MsgButton::Ok); }

void InformationBox(const QString &text) { ask(text, MsgIcon::Information, MsgButton::Ok); }

void SQLErrorBox(const QString &operation, const QString &errorText) {
  // The two-argument arg() substitutes in one pass, so a "%1" inside either text stays as is.
  ErrorBox(QString("%1 failed! ADS/SQL ERROR: %2").arg(operation, errorText));
}

bool ErrorYesNo(const QString &text) {
  return ask(text, MsgIcon::Error, MsgButton::Yes | MsgButton::No) == MsgButton::Yes;
}

bool WarningOkCancel(const QString &text) {
  return ask(text, MsgIcon::Warning, MsgButton::Ok | MsgButton::Cancel) == MsgButton::Ok;
}

bool ConfirmOkCancel(const QString &text) {
  return ask(text, MsgIcon::Confirmation, MsgButton::Ok | MsgButton::Cancel) == MsgButton::Ok;
}

bool ConfirmYesNo(const QString &text) {
  return ask(text, MsgIcon::Confirmation, MsgButton::Yes | MsgButton::No) == MsgButton::Yes;
}

bool ConfirmErase(const QString &what, bool cascade, bool alwaysVerify, bool keyboardVerifyDeletes) {
  const auto warningYes = [](const QString &text) {
    // Each warning and the typed check beep first.
    prompter().beep();
    return ask(text, MsgIcon::Warning, MsgButton::Yes | MsgButton::No) == MsgButton::Yes;
  };
  if (!warningYes(QString("You have chosen to erase %1. There will be no way to restore this "
                          "record! Are you sure you want to erase it?")
                      .arg(what)))
    return false;
  if (alwaysVerify || keyboardVerifyDeletes) {
    prompter().beep();
    const std::optional<QString> typed = prompter().input(
        QString("Erase %1.").arg(what), "Please confirm by typing \"Yes\", then click OK", QString());
    // The typed text is not trimmed, so " Yes" is refused; cancelling refuses too.
    if (!typed || typed->compare("Yes", Qt::CaseInsensitive) != 0)
      return false;
  }
  if (cascade)
    return warningYes(
        QString("ALL information associated with this %1 will also be erased! Proceed?").arg(what));
  return true;
}

} // namespace quenda
