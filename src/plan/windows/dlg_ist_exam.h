#pragma once
#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

namespace Ui {
class TdlgISTExam;
}

namespace quenda {

// The add-exam dialog: the exam definitions a component does not carry yet, one of which the
// user picks. Items are "shown text<TAB>definition key".
class TdlgISTExam : public QDialog {
  Q_OBJECT

public:
  // recordType: the component's record type ("V" a valve, anything else a pump).
  TdlgISTExam(const QStringList &items, const QString &recordType, const QString &componentNumber,
              QWidget *parent = nullptr);
  ~TdlgISTExam() override;

  // The key of the chosen definition.
  QString ExamDefinitionKey() const;

  // Shows the dialog; an empty list is refused with a message instead. The chosen key, or
  // nothing when the user cancelled or there was nothing to add.
  static std::optional<QString> Choose(const QStringList &items, const QString &recordType,
                                       const QString &componentNumber, QWidget *parent);

  // The dialog while one is shown, else null (the inactivity logout cancels it).
  static TdlgISTExam *openInstance();

private:
  std::unique_ptr<Ui::TdlgISTExam> ui_;
};

} // namespace quenda
