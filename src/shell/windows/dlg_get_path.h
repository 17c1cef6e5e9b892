#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TdlgGetPath;
}

namespace quenda {

// Asks where the shared data folder is: a path typed or chosen with the folder browser.
// The program folder is refused, since every workstation's copy of the program would
// otherwise keep its own data.
class TdlgGetPath : public QDialog {
  Q_OBJECT

public:
  // An empty prompt gives the standard one.
  TdlgGetPath(const QString &prompt, const QString &path, const QString &programFolder,
              QWidget *parent = nullptr);
  ~TdlgGetPath() override;

  // Shows the dialog modally. On OK path receives the choice (with a final separator) and the
  // result is true unless it is empty; on Cancel path is left as it was.
  static bool ask(QString &path, const QString &prompt, const QString &programFolder,
                  QWidget *parent = nullptr);

  static QString defaultPrompt();

  QString prompt() const;
  // The path as the dialog would return it: trimmed, with a final separator.
  QString path() const;

  // What OK does: refuses the program folder with a message and keeps the dialog open,
  // otherwise closes it accepted.
  void okClicked();
  // What "..." does: the folder browser, starting at the typed path.
  void browseClicked();

private:
  void applySeparator();

  std::unique_ptr<Ui::TdlgGetPath> ui_;
  QString programFolder_;
};

} // namespace quenda
