/*
 * Runs a command and returns true when it finishes and false when it throws. A db::Abort ends it
 * silently, while any other std::exception is shown in an error box.
 */
#include "shell/windows/run_guarded.h"
#include "base/prompts.h"
#include "db/db_error.h"

namespace quenda {

bool RunGuarded(const std::function<void()> &command) {
  try {
    command();
    return true;
  } catch (const db::Abort &) {
  } catch (const std::exception &error) {
    ErrorBox(QString::fromUtf8(error.what()));
  }
  return false;
}

} // namespace quenda
