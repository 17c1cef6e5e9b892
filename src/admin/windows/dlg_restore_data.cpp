/*
 * Builds the restore warning dialog in code: a column of word-wrapped plain-text labels above an
 * OK/Cancel/Help button box. OK accepts and Cancel rejects, so the caller learns from exec whether
 * to go on with the restore. Help opens the user guide from the program folder given.
 */
#include "admin/windows/dlg_restore_data.h"
#include "shell/windows/user_guide.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quenda {

TdlgRestoreData::TdlgRestoreData(const QString &programFolder, QWidget *parent) : QDialog(parent) {
  setObjectName("dlgRestoreData");
  setWindowTitle("Restore From Backup");
  auto *layout = new QVBoxLayout(this);
  // Each label gets an object name so it can be looked up by name; bold labels take a bolded copy
  // of their own font.
  const auto add = [&](const QString &text, const char *name, bool bold = false) {
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Plain text, so the quotes and bullets are shown as written and never read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (bold) {
      QFont font = label->font();
      font.setBold(true);
      label->setFont(font);
    }
    layout->addWidget(label);
  };
  add("WARNING!", "lblWarning", true);
  add("Restore completely replaces existing data files with those contained in the backup. ANY CHANGES MADE "
      "SINCE THE BACKUP WAS CREATED WILL BE LOST!",
      "lblReplaces");
  add("Do NOT use this function to Merge or Synchronize data!", "lblNoMerge", true);
  add("It is STRONGLY suggested that you NOT restore to your existing data directory, even if it is damaged.  "
      "Instead do the following:",
      "lblSuggestion");
  // Decoded as UTF-8 so the bullet characters come out as bullets.
  add(QString::fromUtf8("\u2022 Click \"Cancel\" (below) to close this dialog box.\n"
                        "\u2022 Create a new data directory by altering the data path. \n"
                        "\u2022 Click \"Restore From Backup\" to return here.\n"
                        "\u2022 Click \"OK\" (below) to proceed with the restore."),
      "lblSteps");
  add("Click the Help button for more information on this function.", "lblHelp");
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  buttons->setObjectName("btnBox");
  buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
  buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this,
          [programFolder] { OpenUserGuide(programFolder); });
  // Keeps the wrapped warning lines from being squeezed into a narrow column.
  setMinimumWidth(460);
}

} // namespace quenda
