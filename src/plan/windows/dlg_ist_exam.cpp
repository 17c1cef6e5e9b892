/*
 * The add-exam chooser. CodeList splits each item into its shown text and key; the text goes into
 * the combo box and the key becomes the item's data, read back as the chosen definition. Choose
 * refuses an empty list with an error box, and otherwise runs the dialog modally and returns the
 * key only on OK with a non-empty key.
 */
#include "plan/windows/dlg_ist_exam.h"
#include "base/prompts.h"
#include "ui_dlg_ist_exam.h"
#include "widgets/code_list.h"
#include "widgets/field_look.h"
#include <QPointer>

namespace quenda {

namespace {
// Guarded pointer to the dialog being shown; it turns null when that dialog is destroyed.
QPointer<TdlgISTExam> &shownDialog() {
  static QPointer<TdlgISTExam> dialog;
  return dialog;
}
} // namespace

TdlgISTExam::TdlgISTExam(const QStringList &items, const QString &recordType,
                         const QString &componentNumber, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TdlgISTExam>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  widgets::applyFieldLook(ui_->cbxExam, widgets::FieldLook::Browsing);
  const widgets::CodeList list(items);
  for (int i = 0; i < list.count(); ++i) ui_->cbxExam->addItem(list.display(i), list.code(i));
  // With no items there is no current entry, so ExamDefinitionKey gives an empty string.
  ui_->cbxExam->setCurrentIndex(list.isEmpty() ? -1 : 0);
  // After trimming, "V" reads as Valve and any other record type as Pump.
  ui_->lblPrompt->setText(QString("Select the Examination you want to add to %1 # %2...")
                              .arg(recordType.trimmed() == "V" ? "Valve" : "Pump", componentNumber.trimmed()));
  connect(ui_->btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui_->btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  shownDialog() = this;
}

TdlgISTExam::~TdlgISTExam() {
  if (shownDialog() == this) shownDialog() = nullptr;
}

TdlgISTExam *TdlgISTExam::openInstance() { return shownDialog(); }

QString TdlgISTExam::ExamDefinitionKey() const { return ui_->cbxExam->currentData().toString(); }

std::optional<QString> TdlgISTExam::Choose(const QStringList &items, const QString &recordType,
                                           const QString &componentNumber, QWidget *parent) {
  if (items.isEmpty()) {
    ErrorBox("All available Exams have already been assigned to this component.");
    return std::nullopt;
  }
  TdlgISTExam dialog(items, recordType, componentNumber, parent);
  // OK with an empty key counts as a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.ExamDefinitionKey().isEmpty()) return std::nullopt;
  return dialog.ExamDefinitionKey();
}

} // namespace quenda
