#pragma once
#include "shell/shell_ui.h"
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Answers the start-up dialogs from a script and records what the working window showed.
class ScriptedShellUi : public quenda::ShellUi {
public:
  // Queues one login attempt; nullopt is Cancel.
  void login(std::optional<std::pair<QString, QString>> answer) { logins_.push_back(std::move(answer)); }
  // Queues the data path dialog's answer; nullopt is Cancel (the proposal stays).
  void dataPath(std::optional<QString> answer) { paths_.push_back(std::move(answer)); }
  // Queues the change password dialog's answer (old, new); nullopt is Cancel.
  void changePassword(std::optional<std::pair<QString, QString>> answer) { changes_.push_back(std::move(answer)); }

  QStringList working;       // captions and status texts, in order
  QStringList dataPathProposals;
  int loginDialogs = 0;
  std::vector<LoginRetry> retries;  // what each login dialog was told to select
  std::function<void()> duringLogin;  // runs while the login dialog would be open
  QString changeCaption;

  void showWorking(const QString &caption, const QString &status, bool, int, bool) override {
    working << caption;
    if (!status.isEmpty()) working << status;
  }
  void setWorkingStatus(const QString &text) override { working << text; }

  bool askDataPath(QString &path, const QString &) override {
    dataPathProposals << path;
    if (paths_.empty()) return false;
    auto answer = paths_.front();
    paths_.pop_front();
    if (!answer) return false;
    path = *answer;
    return true;
  }

  bool askLogin(QString &user, QString &password, LoginRetry retry = LoginRetry::None) override {
    retries.push_back(retry);
    ++loginDialogs;
    if (duringLogin) duringLogin();
    if (logins_.empty()) return false;
    auto answer = logins_.front();
    logins_.pop_front();
    if (!answer) return false;
    user = answer->first;
    password = answer->second;
    return true;
  }

  bool askChangePassword(const QString &caption, QString &oldPassword, QString &newPassword) override {
    changeCaption = caption;
    if (changes_.empty()) return false;
    auto answer = changes_.front();
    changes_.pop_front();
    if (!answer) return false;
    oldPassword = answer->first;
    newPassword = answer->second;
    return true;
  }

private:
  std::deque<std::optional<std::pair<QString, QString>>> logins_;
  std::deque<std::optional<QString>> paths_;
  std::deque<std::optional<std::pair<QString, QString>>> changes_;
};
