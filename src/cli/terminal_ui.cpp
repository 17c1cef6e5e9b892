/*
 * Implements the batch prompter and shell dialogs: each message is kept and echoed to standard
 * error, and questions take answers from queues the command filled beforehand, oldest first, one
 * per question. With a queue empty, a message gets a refusing button and an input gets nothing.
 * The login hands over the stored credentials once per setCredentials call.
 */
#include "cli/terminal_ui.h"
#include "cli/exit_codes.h"

namespace quenda::cli {

bool TerminalPrompter::said(const QString &text) const {
  for (const QString &m : messages_)
    if (m.contains(text)) return true;
  return false;
}

MsgButton TerminalPrompter::message(const QString &caption, const QString &text, MsgIcon icon,
                                    MsgButtons buttons) {
  messages_ << text;
  // "\n\n" becomes "\n", so a message prints without blank lines.
  const QString prefix = icon == MsgIcon::Error ? "error" : icon == MsgIcon::Warning ? "warning" : caption.toLower();
  err_ << prefix << ": " << QString(text).replace("\n\n", "\n") << Qt::endl;
  if (!buttons_.empty()) {
    // A queued button is returned even when the message does not offer it.
    const MsgButton b = buttons_.front();
    buttons_.pop_front();
    return b;
  }
  // Unasked-for questions are refused: Cancel where offered, else No, else the only button.
  if (buttons.testFlag(MsgButton::Cancel)) return MsgButton::Cancel;
  if (buttons.testFlag(MsgButton::No)) return MsgButton::No;
  if (buttons.testFlag(MsgButton::Abort)) return MsgButton::Abort;
  return MsgButton::Ok;
}

std::optional<QString> TerminalPrompter::input(const QString &, const QString &prompt, const QString &,
                                               int maxLength) {
  if (inputs_.empty()) {
    err_ << "error: unanswered question: " << prompt << Qt::endl;
    return std::nullopt;
  }
  QString text = inputs_.front();
  inputs_.pop_front();
  // The length is judged on the trimmed text, but the text is returned untrimmed; too long is a
  // failure, not a refusal.
  if (maxLength > 0 && text.trimmed().size() > maxLength)
    throw CliFailure(kBadInput, QString("\"%1\" is longer than %2 characters").arg(text).arg(maxLength));
  return text;
}

void TerminalShellUi::progressLine(const QString &text) {
  if (progress_ && !text.isEmpty()) err_ << text << Qt::endl;
}

void TerminalShellUi::showWorking(const QString &caption, const QString &status, bool, int, bool) {
  progressLine(caption);
  progressLine(status);
}

void TerminalShellUi::setWorkingStatus(const QString &text) { progressLine(text); }

bool TerminalShellUi::askLogin(QString &user, QString &password, LoginRetry) {
  // loginGiven_ starts true, so before setCredentials every login is refused.
  if (loginGiven_) return false;
  loginGiven_ = true;
  user = user_;
  password = password_;
  return true;
}

} // namespace quenda::cli
