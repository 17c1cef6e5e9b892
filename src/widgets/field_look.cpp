#include "widgets/field_look.h"
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace quenda::widgets {

QColor moneyGreen() { return QColor(192, 220, 192); }

QColor fieldLookColor(FieldLook look) {
  const QPalette palette = QApplication::palette();
  switch (look) {
  case FieldLook::Browsing:
    return moneyGreen();
  case FieldLook::Editing:
    // The colour entry fields normally have: the palette's base, not the window's face.
    return palette.color(QPalette::Active, QPalette::Base);
  case FieldLook::ReadOnly:
    // Midlight sits between the button face and its highlight edge, the shade desktop
    // themes use for the lit side of 3-D frames; Light is the bright edge itself and would
    // be hard to tell from an editable white field.
    return palette.color(QPalette::Active, QPalette::Midlight);
  }
  return {};
}

namespace {

bool paintsThroughBase(const QWidget *widget) {
  return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
         qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractScrollArea *>(widget);
}

} // namespace

void applyFieldLook(QWidget *widget, FieldLook look) {
  if (!widget)
    return;
  const QColor color = fieldLookColor(look);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, color);
  if (!paintsThroughBase(widget)) {
    palette.setColor(QPalette::Window, color);
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
}

void applyFieldLook(const QList<QWidget *> &widgets, FieldLook look) {
  for (QWidget *widget : widgets)
    applyFieldLook(widget, look);
}

} // namespace quenda::widgets
