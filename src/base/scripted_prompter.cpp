/*
 * Plays back queued answers, one queue per kind of question, in the order they were queued, and
 * records each question before answering it. Open and save dialogs draw from the same file queue.
 * A missing answer falls back to refusal() for message boxes and to nullopt for the rest.
 */
#include "base/scripted_prompter.h"

namespace quenda {

namespace {
std::optional<QString> take(std::deque<std::optional<QString>> &queue) {
  if (queue.empty()) return std::nullopt;
  const bool has = queue.front().has_value();
  // The text is copied before pop_front destroys the front entry; a queued nullopt is used up like
  // any answer and means cancel.
  const QString text = has ? *queue.front() : QString();
  queue.pop_front();
  if (!has) return std::nullopt;
  return text;
}

// The answer a person gives when they close the box without choosing.
MsgButton refusal(MsgButtons buttons) {
  // Cancel wins over No, and No over Ok, so an Ok-only box answers Ok; a box with none of these
  // gets None.
  if (buttons & MsgButton::Cancel) return MsgButton::Cancel;
  if (buttons & MsgButton::No) return MsgButton::No;
  if (buttons & MsgButton::Ok) return MsgButton::Ok;
  return MsgButton::None;
}
} // namespace

QStringList ScriptedPrompter::texts() const {
  QStringList result;
  for (const Question &q : questions_) result << q.text;
  return result;
}

bool ScriptedPrompter::allAnswered() const {
  // Only unused queued answers count; recorded questions and beeps do not.
  return buttons_.empty() && texts_.empty() && files_.empty() && folders_.empty();
}

void ScriptedPrompter::clear() {
  questions_.clear();
  buttons_.clear();
  texts_.clear();
  files_.clear();
  folders_.clear();
  beeps_ = 0;
}

MsgButton ScriptedPrompter::message(const QString &caption, const QString &text, MsgIcon icon,
                                    MsgButtons buttons) {
  questions_.push_back({Kind::Message, caption, text, icon, buttons, {}});
  if (buttons_.empty()) return refusal(buttons);
  // The queued button is returned even when it is not among the buttons offered.
  const MsgButton b = buttons_.front();
  buttons_.pop_front();
  return b;
}

std::optional<QString> ScriptedPrompter::input(const QString &caption, const QString &prompt,
                                               const QString &initial, int maxLength) {
  questions_.push_back({Kind::Input, caption, prompt, MsgIcon::None, {}, initial, maxLength});
  std::optional<QString> typed = take(texts_);
  // A real box takes no more than its limit, so neither does the script.
  if (typed && maxLength > 0) typed->truncate(maxLength);
  return typed;
}

std::optional<QString> ScriptedPrompter::openFile(const QString &caption, const QString &folder,
                                                  const QString &) {
  questions_.push_back({Kind::OpenFile, caption, {}, MsgIcon::None, {}, folder});
  // The filter is neither recorded nor used.
  return take(files_);
}

std::optional<QString> ScriptedPrompter::saveFile(const QString &caption, const QString &path,
                                                  const QString &) {
  questions_.push_back({Kind::SaveFile, caption, {}, MsgIcon::None, {}, path});
  return take(files_);
}

std::optional<QString> ScriptedPrompter::browseFolder(const QString &prompt, const QString &path) {
  questions_.push_back({Kind::BrowseFolder, {}, prompt, MsgIcon::None, {}, path});
  return take(folders_);
}

} // namespace quenda
