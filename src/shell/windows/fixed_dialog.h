#pragma once
#include <QSize>

class QDialog;
class QWidget;

namespace quenda {

// A dialog of fixed size: a title bar with its close button only (nothing to maximise or
// minimise), at least `least` large, and always wide enough for its whole title, also when
// the title changes later ("Change Password - User: ...").
void MakeFixedDialog(QDialog &dialog, QSize least = {});

// The width a title bar needs to show the window's title in full, with its icon and buttons.
int TitleBarWidth(const QWidget &window);

} // namespace quenda
