#include "shell/main/guarded_application.h"
#include "base/prompts.h"
#include "db/db_error.h"

namespace quenda {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const db::Abort &) {
    // Abort stops an operation on purpose and says nothing.
  } catch (const std::exception &error) {
    ErrorBox(QString::fromUtf8(error.what()));
  } catch (...) {
    ErrorBox("Unexpected error.");
  }
  return false;
}

} // namespace quenda
