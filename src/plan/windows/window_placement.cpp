/*
 * Restores, saves and raises plan windows. Size and position live in an INI file under the
 * sections a PlacementSections names, and a restored window is kept on the primary screen.
 */
#include "plan/windows/window_placement.h"
#include "base/ini_out.h"
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quenda::plan {

void LimitToScreen(QWidget &window) {
  if (const QScreen *screen = QApplication::primaryScreen()) window.setMaximumSize(screen->size() + QSize(10, 10));
}

void ReadPlacement(QWidget &window, const TIniOut &ini, const PlacementSections &sections, QSize least) {
  // A missing or too small saved size falls back to least: with least 600 wide, a saved width of
  // 400 gives 600.
  const int width = std::max(least.width(), ini.ReadInteger(sections.size, "Width", least.width()));
  const int height = std::max(least.height(), ini.ReadInteger(sections.size, "Height", least.height()));
  int left = ini.ReadInteger(sections.place, "Left", 20);
  int top = ini.ReadInteger(sections.place, "Top", 20);
  if (const QScreen *screen = QApplication::primaryScreen()) {
    // The window is moved up or left so it ends at the screen's edge: a 1080-high screen, a
    // 700-high window and a saved Top of 500 give 380. A window larger than the screen gives a
    // negative value, which the move below raises to 0.
    top = std::min(top, screen->size().height() - height);
    left = std::min(left, screen->size().width() - width);
  }
  window.resize(width, height);
  window.move(std::max(0, left), std::max(0, top));
}

void SavePlacement(const QWidget &window, TIniOut &ini, const PlacementSections &sections) {
  const bool normalState = !window.isMaximized() && !window.isMinimized();
  // geometry() is the current size only in the normal state; while maximised or minimised,
  // normalGeometry() gives the size the window returns to.
  const QRect normal = normalState ? window.geometry() : window.normalGeometry();
  ini.WriteInteger(sections.size, "Width", normal.width());
  ini.WriteInteger(sections.size, "Height", normal.height());
  // x() and y() include the window frame, which is what move() in ReadPlacement expects back.
  ini.WriteInteger(sections.place, "Left", normalState ? window.x() : normal.left());
  ini.WriteInteger(sections.place, "Top", normalState ? window.y() : normal.top());
}

void BringForward(QWidget &window) {
  // showNormal restores a minimised window; show alone would leave it minimised.
  if (window.isMinimized()) window.showNormal();
  else window.show();
  window.raise();
  window.activateWindow();
}

} // namespace quenda::plan
