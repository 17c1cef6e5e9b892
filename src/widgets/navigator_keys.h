#pragma once
#include "widgets/nav_buttons.h"

class QWidget;

namespace quenda::widgets {

// The record keys of a window with navigators: Insert or Ctrl+N adds a record, Ctrl+S or
// Ctrl+Enter posts, Escape cancels. A key acts as a click on the matching button of one of the
// window's navigators, so the window's own handling (its rights, its "Cancel changes?") runs as
// for the mouse. The navigator is the one over the data of the focused control; failing that,
// for posting and cancelling the first that can, for a new record the first when the focus is
// on no navigator's data. Escape with nothing to cancel goes on as before (a dialog closes).
// Navigators install the keys on their window when shown and refresh them as they change.
void InstallRecordKeys(QWidget &window);
void RefreshRecordKeys(QWidget &window);

// The keys of a button as its hint names them (" [Esc]"); empty for a button without keys.
QString RecordKeysHint(NavButton button);

} // namespace quenda::widgets
