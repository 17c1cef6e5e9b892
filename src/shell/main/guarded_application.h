#pragma once
#include <QApplication>

namespace quenda {

// The program's application object. An error that no command handled is shown in an error
// box with its own text and the program goes on, instead of ending.
class GuardedApplication : public QApplication {
  Q_OBJECT
public:
  GuardedApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace quenda
