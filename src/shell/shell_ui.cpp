/*
 * Holds the installed ShellUi; without one, shellUi() returns a static default that does nothing.
 */
#include "shell/shell_ui.h"

namespace quenda {

namespace {
ShellUi *installed = nullptr;
}

ShellUi &shellUi() {
  static ShellUi headless;
  return installed ? *installed : headless;
}

void setShellUi(ShellUi *ui) { installed = ui; }

} // namespace quenda
