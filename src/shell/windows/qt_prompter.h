#pragma once
#include "base/prompter.h"
#include <QMessageBox>

namespace quenda {

// The prompter of the running program: every question becomes a real modal dialog on top of
// the active window.
class QtPrompter : public Prompter {
public:
  MsgButton message(const QString &caption, const QString &text, MsgIcon icon,
                    MsgButtons buttons) override;
  std::optional<QString> input(const QString &caption, const QString &prompt,
                               const QString &initial, int maxLength = 0) override;
  std::optional<QString> openFile(const QString &caption, const QString &folder,
                                  const QString &filter) override;
  std::optional<QString> saveFile(const QString &caption, const QString &path,
                                  const QString &filter) override;
  std::optional<QString> browseFolder(const QString &prompt, const QString &path) override;
  void beep() override;
};

// How a question's icon and buttons appear in a message box, and what the pressed button
// means. A box closed without a button press answers with the refusing button.
QMessageBox::Icon MessageBoxIcon(MsgIcon icon);
QMessageBox::StandardButtons MessageBoxButtons(MsgButtons buttons);
MsgButton PressedButton(QMessageBox::StandardButton pressed, MsgButtons offered);
// The answer of a box that was closed: Cancel, else No, else the only button offered.
MsgButton RefusingButton(MsgButtons offered);
// The button Enter presses: the refusing one for warnings and errors that can be refused,
// Qt's choice otherwise (NoButton).
QMessageBox::StandardButton DefaultButton(MsgIcon icon, MsgButtons offered);

} // namespace quenda
