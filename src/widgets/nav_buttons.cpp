/*
 * Holds the fixed facts of the ten navigator buttons: the order they are shown in, their hint,
 * glyph and object name, and the rule that enables each one from a NavSituation snapshot. Each
 * lookup is a switch over the enum, with an empty or false result after it for values outside the
 * enumerators. Nothing is kept between calls, so a caller can work out every button's state again
 * from a fresh NavSituation whenever the dataset changes.
 */
#include "widgets/nav_buttons.h"

namespace quenda::widgets {

QList<NavButton> allNavButtons() {
  return {NavButton::First, NavButton::Prior,  NavButton::Next, NavButton::Last,
          NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
          NavButton::Cancel, NavButton::Refresh};
}

bool navButtonEnabled(NavButton button, const NavSituation &s) {
  // A closed dataset disables every button, Refresh included, whatever the other flags say.
  if (!s.active)
    return false;
  // Example: an open, writable dataset at the first of three rows while browsing enables Next,
  // Last, Insert, Delete, Edit and Refresh, and disables First, Prior, Post and Cancel.
  const bool browsingWritable = s.canModify && !s.editing;
  switch (button) {
  case NavButton::First:
  case NavButton::Prior:
    // bof and eof default to true, so a situation with no row disables all four moves.
    return !s.bof;
  case NavButton::Next:
  case NavButton::Last:
    return !s.eof;
  case NavButton::Insert:
    return browsingWritable;
  case NavButton::Delete:
  case NavButton::Edit:
    return browsingWritable && !s.empty;
  case NavButton::Post:
  case NavButton::Cancel:
    return s.canModify && s.editing;
  // Refresh does not need canModify, so a read-only dataset can still be refreshed while browsing.
  case NavButton::Refresh:
    return !s.editing;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

QString defaultNavHint(NavButton button) {
  switch (button) {
  case NavButton::First: return QStringLiteral("First record");
  case NavButton::Prior: return QStringLiteral("Previous record");
  case NavButton::Next: return QStringLiteral("Next record");
  case NavButton::Last: return QStringLiteral("Last record");
  case NavButton::Insert: return QStringLiteral("Insert new record");
  case NavButton::Delete: return QStringLiteral("Delete current record");
  case NavButton::Edit: return QStringLiteral("Edit current record");
  case NavButton::Post: return QStringLiteral("Post changes to current record");
  case NavButton::Cancel: return QStringLiteral("Cancel changes made to current record");
  case NavButton::Refresh: return QStringLiteral("Refresh data");
  }
  return {};
}

QString navButtonGlyph(NavButton button) {
  switch (button) {
  case NavButton::First: return QStringLiteral("|\u25C0");
  case NavButton::Prior: return QStringLiteral("\u25C0");
  case NavButton::Next: return QStringLiteral("\u25B6");
  case NavButton::Last: return QStringLiteral("\u25B6|");
  case NavButton::Insert: return QStringLiteral("+");
  case NavButton::Delete: return QStringLiteral("\u2212");
  case NavButton::Edit: return QStringLiteral("\u25B2");
  case NavButton::Post: return QStringLiteral("\u2713");
  case NavButton::Cancel: return QStringLiteral("\u2717");
  case NavButton::Refresh: return QStringLiteral("\u21BB");
  }
  return {};
}

QString navButtonName(NavButton button) {
  switch (button) {
  case NavButton::First: return QStringLiteral("First");
  case NavButton::Prior: return QStringLiteral("Prior");
  case NavButton::Next: return QStringLiteral("Next");
  case NavButton::Last: return QStringLiteral("Last");
  case NavButton::Insert: return QStringLiteral("Insert");
  case NavButton::Delete: return QStringLiteral("Delete");
  case NavButton::Edit: return QStringLiteral("Edit");
  case NavButton::Post: return QStringLiteral("Post");
  case NavButton::Cancel: return QStringLiteral("Cancel");
  case NavButton::Refresh: return QStringLiteral("Refresh");
  }
  return {};
}

} // namespace quenda::widgets
