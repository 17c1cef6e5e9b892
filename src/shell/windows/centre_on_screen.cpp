/*
 * Centres a window's frame, title bar included, on its screen's free area; a window with no screen
 * stays put.
 */
#include "shell/windows/centre_on_screen.h"
#include <QScreen>
#include <QWidget>

namespace quenda {

void CentreOnScreen(QWidget &window) {
  const QScreen *screen = window.screen();
  if (!screen) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

} // namespace quenda
