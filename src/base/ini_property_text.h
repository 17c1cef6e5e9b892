#pragma once
#include <QMetaProperty>
#include <QString>
#include <stdexcept>

class QObject;

namespace quenda {

// How object properties are written to and read from a settings file: one line of text per
// property, whatever its type. Writing and reading agree, so a saved value restores the same.
//
//   integers     decimal; empty text leaves the property unchanged
//   QColor       a classic colour name ("clRed", "clMoneyGreen", "clNone" for no colour) or
//                "#rrggbb" / "#aarrggbb"; reading also accepts a decimal number with red in
//                the low byte, as older settings files hold
//   QCursor      the Qt::CursorShape key ("ArrowCursor") or its number
//   enumerations the key name; flags "[A,B]", read back from every key named in the text
//   bool         "1"/"0"; reads true when the text begins with 1, T, t, Y or y
//   floating     the shortest text that reads back to the same number
//   QString      as is; QChar the first character
//   QStringList  lines joined with "|"
//   QObject*     a child of the property's holder is a nested object: its own writable
//                properties joined with "|"; any other object is referenced by objectName
//   other types  empty, and never restored
class PropertyTextError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

QString propertyToText(const QObject *object, const QMetaProperty &property);

// Applies text to the property of object; component references are looked up on owner.
// Throws PropertyTextError when the text does not fit the property.
void textToProperty(QObject *object, const QMetaProperty &property, const QString &text,
                    QObject *owner);

// The owner itself when name is the owner's objectName, else the first descendant so named;
// names compare without regard to case. Null when there is none.
QObject *findComponent(QObject *owner, const QString &name);

// The property of object whose name equals name without regard to case (invalid when none).
QMetaProperty findProperty(const QObject *object, const QString &name);

} // namespace quenda
