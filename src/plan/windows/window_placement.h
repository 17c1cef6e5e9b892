#pragma once
#include <QSize>
#include <QString>

class QWidget;

namespace quenda {

class TIniOut;

namespace plan {

// Where a plan window stands between sessions: its size under one settings section and its
// position (Left, Top) under another, which may be the same.
struct PlacementSections {
  QString size;
  QString place;
};

// Lets a resizable window grow to a little more than the primary screen, no further.
void LimitToScreen(QWidget &window);

// Gives the window its saved size, never below `least`, and its saved position, moved up or
// left where it would reach past the screen's bottom or right edge.
void ReadPlacement(QWidget &window, const TIniOut &ini, const PlacementSections &sections, QSize least);

// Saves the window's normal size and position, also while it is maximised or minimised; the
// position is the frame's, as move() takes it back.
void SavePlacement(const QWidget &window, TIniOut &ini, const PlacementSections &sections);

// Shows the window, restored when minimised, in front of the others.
void BringForward(QWidget &window);

} // namespace plan
} // namespace quenda
