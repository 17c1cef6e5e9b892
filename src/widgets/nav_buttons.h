#pragma once
#include <QList>
#include <QString>

namespace quenda::widgets {

// The standard buttons of a record navigator.
enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

// Every standard button, in the order a navigator shows them.
QList<NavButton> allNavButtons();

// What the enabling of the standard buttons depends on.
struct NavSituation {
  bool active = false;     // the dataset is open
  bool editing = false;    // in edit or insert state
  bool bof = true;         // at the first row (or no row)
  bool eof = true;         // at the last row (or no row)
  bool empty = true;       // no rows at all
  bool canModify = false;  // open and not read-only
};

// Moving is possible where there is somewhere to go; Insert, Edit, Delete and Refresh only
// while browsing (so that a pending edit is never posted or thrown away as a side effect of a
// button that does something else); Post and Cancel only while editing.
bool navButtonEnabled(NavButton button, const NavSituation &situation);

// The default hint of a button.
QString defaultNavHint(NavButton button);
// The short text shown on a button.
QString navButtonGlyph(NavButton button);
// The object name of a button inside the navigator: "First", "Prior", ...
QString navButtonName(NavButton button);

} // namespace quenda::widgets
