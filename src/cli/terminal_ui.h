#pragma once
#include "base/prompter.h"
#include "shell/shell_ui.h"
#include <QStringList>
#include <QTextStream>
#include <deque>
#include <optional>

namespace quenda::cli {

// The prompter of the batch tool. Nothing waits for a person: every message goes to standard
// error, and a question gets the answer the command queued for it, or else the refusing one
// (Cancel, No, nothing chosen). What was said is kept, so the command can tell a refusal by
// rights or a record lock from other failures.
class TerminalPrompter : public Prompter {
public:
  explicit TerminalPrompter(QTextStream &err) : err_(err) {}

  void answer(MsgButton button) { buttons_.push_back(button); }
  void answerInput(const QString &text) { inputs_.push_back(text); }

  // The texts of the messages shown so far.
  const QStringList &messages() const { return messages_; }
  // Whether any message so far contains text.
  bool said(const QString &text) const;

  MsgButton message(const QString &caption, const QString &text, MsgIcon icon, MsgButtons buttons) override;
  std::optional<QString> input(const QString &caption, const QString &prompt, const QString &initial,
                               int maxLength = 0) override;
  std::optional<QString> openFile(const QString &, const QString &, const QString &) override { return std::nullopt; }
  std::optional<QString> saveFile(const QString &, const QString &, const QString &) override { return std::nullopt; }
  std::optional<QString> browseFolder(const QString &, const QString &) override { return std::nullopt; }
  void beep() override {}

private:
  QTextStream &err_;
  std::deque<MsgButton> buttons_;
  std::deque<QString> inputs_;
  QStringList messages_;
};

// The session's dialogs for the batch tool: the login takes the given credentials once (a
// second attempt is a Cancel), no data path is ever asked, and the working window's texts
// become progress lines on standard error when that is a terminal.
class TerminalShellUi : public ShellUi {
public:
  TerminalShellUi(QTextStream &err, bool showProgress) : err_(err), progress_(showProgress) {}

  void setCredentials(const QString &user, const QString &password) {
    user_ = user;
    password_ = password;
    loginGiven_ = false;
  }

  void showWorking(const QString &caption, const QString &status, bool, int, bool) override;
  void setWorkingStatus(const QString &text) override;
  bool askLogin(QString &user, QString &password, LoginRetry retry) override;

private:
  void progressLine(const QString &text);
  QTextStream &err_;
  bool progress_;
  QString user_, password_;
  bool loginGiven_ = true;
};

} // namespace quenda::cli
