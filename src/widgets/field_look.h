#pragma once
#include <QColor>
#include <QList>

class QWidget;

namespace quenda::widgets {

// How a data field looks, so that every window colours its fields the same way.
enum class FieldLook {
  Browsing,  // the field's table is browsed: money green
  Editing,   // the field's table is being edited or inserted: the window colour
  ReadOnly,  // the field can never be typed into: the light 3-D colour
};

// The background of fields (and grids) of a browsing table: red 192, green 220, blue 192.
QColor moneyGreen();

// The colour of a look under the application's current palette.
QColor fieldLookColor(FieldLook look);

// Paints the widget's background in the look's colour: entry fields, lists and grids through
// their base colour; check boxes, labels and panels through their window colour.
void applyFieldLook(QWidget *widget, FieldLook look);
void applyFieldLook(const QList<QWidget *> &widgets, FieldLook look);

// Browsing or Editing, by whether the field's table is being edited.
inline FieldLook lookForEditing(bool editing) {
  return editing ? FieldLook::Editing : FieldLook::Browsing;
}

} // namespace quenda::widgets
