#pragma once
#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TdlgPassword;
}

namespace quenda {

// Asks for the system administration password before user accounts can be managed.
class TdlgPassword : public QDialog {
  Q_OBJECT

public:
  explicit TdlgPassword(QWidget *parent = nullptr);
  ~TdlgPassword() override;

  // Shows the dialog modally; the typed password, or nullopt on Cancel.
  static std::optional<QString> ask(QWidget *parent = nullptr);

  QString password() const;
  void setPassword(const QString &text);

private:
  std::unique_ptr<Ui::TdlgPassword> ui_;
};

} // namespace quenda
