#pragma once
#include <QString>
#include <optional>

namespace quenda {

// The program's standard questions and messages, all asked through prompter(). The caption
// follows the icon: "Confirm", "Error", "Warning" or "Information".

// "Cancel changes?"; true on Yes.
bool ConfirmCancelChanges();
// True while a "Cancel changes?" question waits for its answer: idle posts wait meanwhile.
bool CancelChangesQuestionOpen();
// Makes the open "Cancel changes?" questions answer Yes once they close, whatever closed them
// (an idle log-out drops the edit the user was about to drop, rather than saving it).
void AnswerOpenCancelQuestionsYes();

void ErrorBox(const QString &text);
void InformationBox(const QString &text);
// "<operation> failed! ADS/SQL ERROR: <error text>".
void SQLErrorBox(const QString &operation, const QString &errorText);
// True on Yes.
bool ErrorYesNo(const QString &text);
// True on OK.
bool WarningOkCancel(const QString &text);
// True on OK.
bool ConfirmOkCancel(const QString &text);
// True on Yes.
bool ConfirmYesNo(const QString &text);

// Asks before a record is erased: a Yes/No warning; then, when alwaysVerify or the options'
// keyboardVerifyDeletes is set, the user must type "Yes" (any case); then, for a cascade, a
// last warning that dependent records go too. True when the erase may go ahead.
bool ConfirmErase(const QString &what, bool cascade, bool alwaysVerify, bool keyboardVerifyDeletes);

// Asks "Reason for change:" until something but blanks is typed (a blank answer is refused
// with a message); nullopt when cancelled. A reason given beforehand (the batch tool's
// --reason) answers without asking.
std::optional<QString> AskChangeReason();
// The reason every AskChangeReason() of this process answers with; empty: ask.
void SetGivenChangeReason(const QString &reason);

} // namespace quenda
