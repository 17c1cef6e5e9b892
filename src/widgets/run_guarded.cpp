#include "widgets/run_guarded.h"
#include "base/prompts.h"
#include "db/db_error.h"

namespace quenda {

bool RunGuarded(const std::function<void()> &command) {
  try {
    command();
    return true;
  } catch (const db::Abort &) {
    // Stopped on purpose by a handler that has already said what was needed.
  } catch (const std::exception &error) {
    ErrorBox(QString::fromUtf8(error.what()));
  }
  return false;
}

} // namespace quenda
