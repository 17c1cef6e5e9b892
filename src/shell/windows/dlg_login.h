#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TdlgLogin;
}

namespace quenda {

// Asks for the user name and password at login. The edits convert to upper case as the user
// types, since accounts are stored that way.
class TdlgLogin : public QDialog {
  Q_OBJECT

public:
  explicit TdlgLogin(QWidget *parent = nullptr);
  ~TdlgLogin() override;

  QString userName() const;
  QString password() const;
  void setUserName(const QString &text);
  void setPassword(const QString &text);
  // The entry selected when the dialog shows: the one the previous attempt got wrong.
  enum Field { UserNameField, PasswordField };
  void setRetryField(Field field) { retryField_ = field; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  std::unique_ptr<Ui::TdlgLogin> ui_;
  Field retryField_ = UserNameField;
};

} // namespace quenda
