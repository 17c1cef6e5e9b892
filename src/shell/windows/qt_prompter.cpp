/*
 * Turns the program's prompter questions into Qt modal dialogs whose parent is the active window.
 * A message box goes through a chain of steps. MessageBoxIcon and MessageBoxButtons translate the
 * question, and DefaultButton picks what Enter presses. PressedButton then maps Qt's answer back,
 * falling back on RefusingButton when the result is not an offered button. kButtons is the one
 * table these steps share, and its order decides which button RefusingButton picks when neither
 * Cancel nor No is offered. Input and file dialogs answer a cancel with an empty optional, and an
 * empty caption shows the application title.
 */
#include "shell/windows/qt_prompter.h"
#include "shell/windows/application_title.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <array>
#include <utility>

namespace quenda {

namespace {

// Each of the seven MsgButton values with its Qt standard button. Every translation below walks
// this table in this order.
constexpr std::array<std::pair<MsgButton, QMessageBox::StandardButton>, 7> kButtons{{
    {MsgButton::Ok, QMessageBox::Ok},
    {MsgButton::Cancel, QMessageBox::Cancel},
    {MsgButton::Yes, QMessageBox::Yes},
    {MsgButton::No, QMessageBox::No},
    {MsgButton::Abort, QMessageBox::Abort},
    {MsgButton::Retry, QMessageBox::Retry},
    {MsgButton::Ignore, QMessageBox::Ignore},
}};

// Dialogs belong to whichever window the user is working in, so they stay on top of it.
QWidget *dialogParent() { return QApplication::activeWindow(); }

QString captionOrTitle(const QString &caption) {
  return caption.isEmpty() ? ApplicationTitle() : caption;
}

// File dialogs answer a cancel with an empty path.
std::optional<QString> chosenPath(const QString &path) {
  if (path.isEmpty())
    return std::nullopt;
  return path;
}

} // namespace

// None, and any value the switch does not name, leaves the box without an icon.
QMessageBox::Icon MessageBoxIcon(MsgIcon icon) {
  switch (icon) {
  case MsgIcon::Information:
    return QMessageBox::Information;
  case MsgIcon::Confirmation:
    return QMessageBox::Question;
  case MsgIcon::Warning:
    return QMessageBox::Warning;
  case MsgIcon::Error:
    return QMessageBox::Critical;
  case MsgIcon::None:
    break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons MessageBoxButtons(MsgButtons buttons) {
  QMessageBox::StandardButtons result;
  // Example: Yes|No gives QMessageBox::Yes|No. An empty set gives Ok alone, which PressedButton
  // then accepts as Ok.
  for (const auto &[ours, qt] : kButtons)
    if (buttons.testFlag(ours))
      result |= qt;
  // A box must offer a way out.
  return result ? result : QMessageBox::StandardButtons(QMessageBox::Ok);
}

// Cancel wins over No, so Yes|No|Cancel answers Cancel. Without either, the first offered button
// in kButtons order is the answer, and Ok when nothing is offered.
MsgButton RefusingButton(MsgButtons offered) {
  if (offered.testFlag(MsgButton::Cancel))
    return MsgButton::Cancel;
  if (offered.testFlag(MsgButton::No))
    return MsgButton::No;
  for (const auto &[ours, qt] : kButtons)
    if (offered.testFlag(ours))
      return ours;
  return MsgButton::Ok;
}

QMessageBox::StandardButton DefaultButton(MsgIcon icon, MsgButtons offered) {
  // A warning or error question guards something that cannot be undone (erase, delete,
  // overwrite, restore): Enter must not agree to it.
  const bool guards = icon == MsgIcon::Warning || icon == MsgIcon::Error;
  const bool refusable = offered.testFlag(MsgButton::No) || offered.testFlag(MsgButton::Cancel);
  // Example: a Warning with Yes|No gives QMessageBox::No. An Information box with Yes|No, or a
  // Warning offering only Ok, gives NoButton.
  if (!guards || !refusable) return QMessageBox::NoButton;
  // Maps the refusing MsgButton, Cancel or No here since one of them is offered, to its Qt button.
  for (const auto &[ours, qt] : kButtons)
    if (ours == RefusingButton(offered)) return qt;
  return QMessageBox::NoButton;
}

// A Qt button counts only when it was offered. With nothing offered the box showed Ok alone, so Ok
// is taken. Any other result answers with the refusing button.
MsgButton PressedButton(QMessageBox::StandardButton pressed, MsgButtons offered) {
  for (const auto &[ours, qt] : kButtons)
    if (qt == pressed && (offered.testFlag(ours) || (!offered && ours == MsgButton::Ok)))
      return ours;
  return RefusingButton(offered);
}

MsgButton QtPrompter::message(const QString &caption, const QString &text, MsgIcon icon,
                              MsgButtons buttons) {
  QMessageBox box(MessageBoxIcon(icon), captionOrTitle(caption), text, MessageBoxButtons(buttons),
                  dialogParent());
  box.setDefaultButton(DefaultButton(icon, buttons));
  // exec returns an int, which is cast back to the standard button the box reported.
  const auto pressed = QMessageBox::StandardButton(box.exec());
  return PressedButton(pressed, buttons);
}

std::optional<QString> QtPrompter::input(const QString &caption, const QString &prompt,
                                         const QString &initial, int maxLength) {
  QInputDialog dialog(dialogParent(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(captionOrTitle(caption));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setLabelText(prompt);
  dialog.setTextValue(initial);
  // The dialog's own line edit is found as a child. A maxLength of 0 or less leaves its limit as
  // it was.
  if (auto *edit = dialog.findChild<QLineEdit *>(); edit && maxLength > 0) edit->setMaxLength(maxLength);
  // Rejecting or closing the dialog gives no value, which is distinct from accepting empty text.
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return dialog.textValue();
}

std::optional<QString> QtPrompter::openFile(const QString &caption, const QString &folder,
                                            const QString &filter) {
  return chosenPath(QFileDialog::getOpenFileName(dialogParent(), captionOrTitle(caption), folder, filter));
}

std::optional<QString> QtPrompter::saveFile(const QString &caption, const QString &path,
                                            const QString &filter) {
  return chosenPath(QFileDialog::getSaveFileName(dialogParent(), captionOrTitle(caption), path, filter));
}

// The prompt is used as the caption as it stands, with no fallback to the application title.
std::optional<QString> QtPrompter::browseFolder(const QString &prompt, const QString &path) {
  QString start = path;
  // An empty or missing folder starts at the desktop, or at the home folder when the desktop
  // folder does not exist either.
  if (start.isEmpty() || !QFileInfo(start).isDir()) {
    start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(start).isDir())
      start = QDir::homePath();
  }
  return chosenPath(
      QFileDialog::getExistingDirectory(dialogParent(), prompt, start, QFileDialog::ShowDirsOnly));
}

void QtPrompter::beep() { QApplication::beep(); }

} // namespace quenda
