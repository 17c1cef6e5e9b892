#pragma once
#include "base/prompter.h"
#include <QStringList>
#include <deque>
#include <variant>
#include <vector>

namespace quenda {

// A prompter for tests: answers are queued in advance and every question is recorded with
// its exact caption, text, icon and buttons. A question with no queued answer gets the
// refusing answer (Cancel, No or nullopt) and is still recorded.
class ScriptedPrompter : public Prompter {
public:
  enum class Kind { Message, Input, OpenFile, SaveFile, BrowseFolder };

  struct Question {
    Kind kind;
    QString caption;
    QString text;     // message text, input prompt, or folder browser prompt
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons;
    QString initial;  // input initial text, dialog folder/path
    int maxLength = 0;  // input: the longest text the box takes (0: no limit)
  };

  // Queues the answer to the next question of the matching kind.
  void answer(MsgButton button) { buttons_.push_back(button); }
  void answerInput(std::optional<QString> text) { texts_.push_back(std::move(text)); }
  void answerFile(std::optional<QString> path) { files_.push_back(std::move(path)); }
  void answerFolder(std::optional<QString> path) { folders_.push_back(std::move(path)); }

  const std::vector<Question> &questions() const { return questions_; }
  // The texts of all questions asked, in order.
  QStringList texts() const;
  int beeps() const { return beeps_; }
  // True when every queued answer has been used.
  bool allAnswered() const;
  void clear();

  MsgButton message(const QString &caption, const QString &text, MsgIcon icon,
                    MsgButtons buttons) override;
  std::optional<QString> input(const QString &caption, const QString &prompt,
                               const QString &initial, int maxLength = 0) override;
  std::optional<QString> openFile(const QString &caption, const QString &folder,
                                  const QString &filter) override;
  std::optional<QString> saveFile(const QString &caption, const QString &path,
                                  const QString &filter) override;
  std::optional<QString> browseFolder(const QString &prompt, const QString &path) override;
  void beep() override { ++beeps_; }

private:
  std::vector<Question> questions_;
  std::deque<MsgButton> buttons_;
  std::deque<std::optional<QString>> texts_, files_, folders_;
  int beeps_ = 0;
};

} // namespace quenda
