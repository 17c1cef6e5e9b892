#pragma once

class QWidget;

namespace quenda {

// Moves a top-level window to the middle of its screen's free area. Start-up windows use it
// rather than centring on a parent: the main window may not be placed yet.
void CentreOnScreen(QWidget &window);

} // namespace quenda
