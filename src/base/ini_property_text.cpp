/*
 * Converts QObject properties to and from one line of settings text, choosing the format from the
 * property's kind as worked out by kindOf. Reading and writing each switch on that kind and
 * delegate to a helper per type: colours, enumerations and flags, text lists, integers, floats and
 * QObject pointers. A QObject pointer either names another component, looked up from the owner
 * with findComponent, or holds a nested child whose writable properties are joined with "|". Text
 * that does not fit, or a property that refuses the value, raises PropertyTextError through misfit
 * or writeOrFail.
 */
#include "base/ini_property_text.h"
#include <cmath>
#include <QColor>
#include <QCursor>
#include <QLocale>
#include <QMetaEnum>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>
#include <array>
#include <limits>

namespace quenda {

namespace {

enum class Kind { Integer, Color, Cursor, Char, Bool, Enum, Flags, Float, String, StringList, Object, Other };

// Enumerations are checked before the type switch, so an enum or flags property is written by its
// key names rather than falling to another kind. A property whose type has no case here becomes
// Object if it points to a QObject, otherwise Other.
Kind kindOf(const QMetaProperty &p) {
  if (p.isEnumType() && p.enumerator().isValid())
    return p.isFlagType() ? Kind::Flags : Kind::Enum;
  const QMetaType type = p.metaType();
  switch (type.id()) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
  case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong:
  case QMetaType::ULongLong: case QMetaType::SChar: case QMetaType::UChar:
    return Kind::Integer;
  case QMetaType::QColor: return Kind::Color;
  case QMetaType::QCursor: return Kind::Cursor;
  case QMetaType::QChar: case QMetaType::Char: return Kind::Char;
  case QMetaType::Bool: return Kind::Bool;
  case QMetaType::Double: case QMetaType::Float: return Kind::Float;
  case QMetaType::QString: return Kind::String;
  case QMetaType::QStringList: return Kind::StringList;
  default: break;
  }
  if (type.flags() & QMetaType::PointerToQObject)
    return Kind::Object;
  return Kind::Other;
}

// Never returns. That is why the Color, Enum and Cursor cases in textToProperty need no return
// after calling it.
[[noreturn]] void misfit(const QMetaProperty &p, const QString &text) {
  throw PropertyTextError(QStringLiteral("\"%1\" is not a value for %2")
                              .arg(text, QString::fromLatin1(p.name())).toStdString());
}

// The property's own setter may reject a value that converted fine; that rejection also becomes a
// PropertyTextError.
void writeOrFail(QObject *object, const QMetaProperty &p, const QVariant &value) {
  if (!p.write(object, value))
    throw PropertyTextError(QStringLiteral("%1 cannot be set")
                                .arg(QString::fromLatin1(p.name())).toStdString());
}

// --- colours ---

struct NamedColor {
  const char *name;
  QRgb rgb;
};

// The table's values carry no alpha byte, so comparisons OR in 0xFF000000 to match the opaque qRgb
// values.
constexpr std::array<NamedColor, 20> namedColors{{
    {"clBlack", 0x000000}, {"clMaroon", 0x800000}, {"clGreen", 0x008000},
    {"clOlive", 0x808000}, {"clNavy", 0x000080}, {"clPurple", 0x800080},
    {"clTeal", 0x008080}, {"clGray", 0x808080}, {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000}, {"clLime", 0x00FF00}, {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0},
    {"clCream", 0xFFFBF0}, {"clMedGray", 0xA0A0A4},
}};
const char *const noColor = "clNone";

QString colorToText(const QColor &c) {
  if (!c.isValid())
    return QString::fromLatin1(noColor);
  // Only opaque colours get a name. For example, QColor(255,0,0) is "clRed", while the same red at
  // alpha 128 is written "#80ff0000".
  if (c.alpha() == 255)
    for (const NamedColor &n : namedColors)
      if (qRgb(c.red(), c.green(), c.blue()) == (n.rgb | 0xFF000000u))
        return QString::fromLatin1(n.name);
  return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

std::optional<QColor> textToColor(const QString &text) {
  // The names are tried before the "#" and number forms, and case is ignored, so "CLRED" also
  // reads as red.
  if (text.compare(QLatin1String(noColor), Qt::CaseInsensitive) == 0)
    return QColor();
  for (const NamedColor &n : namedColors)
    if (text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
      return QColor::fromRgb(n.rgb);
  // Text starting with "#" that QColor cannot parse is refused rather than read as a number.
  if (text.startsWith(u'#')) {
    const QColor c = QColor::fromString(text);
    return c.isValid() ? std::optional(c) : std::nullopt;
  }
  bool ok = false;
  // A decimal number above 0xFFFFFF, or a negative one, fails here.
  const uint n = text.toUInt(&ok);
  if (!ok || n > 0xFFFFFF)
    return std::nullopt;
  // Red is the low byte: 255 gives pure red, while 16711680 (0xFF0000) gives pure blue.
  return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
}

// --- enumerations ---

QString enumToText(const QMetaEnum &e, qlonglong value) {
  // The value is cast to int before the lookup.
  if (const char *key = e.valueToKey(int(value)))
    return QString::fromLatin1(key);
  // Out of range: the type's lowest value stands in for it.
  int lowest = 0;
  // For keys A=0, B=1 and C=2, the value 7 has no key and is written as "A". An enumeration with
  // no keys gives empty text.
  for (int i = 1; i < e.keyCount(); ++i)
    if (e.value(i) < e.value(lowest))
      lowest = i;
  return e.keyCount() > 0 ? QString::fromLatin1(e.key(lowest)) : QString();
}

std::optional<int> keyValue(const QMetaEnum &e, const QString &name) {
  for (int i = 0; i < e.keyCount(); ++i)
    if (name.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0)
      return e.value(i);
  return std::nullopt;
}

// For example, 4 is a single bit, while 0 and 6 are not.
bool isSingleBit(int v) {
  return v != 0 && (v & (v - 1)) == 0;
}

// Only single-bit keys are listed, so combined masks and zero-valued keys never appear twice or
// alone. With A=1, B=2 and C=4, the value 5 gives "[A,C]" and 0 gives "[]".
QString flagsToText(const QMetaEnum &e, qlonglong value) {
  QStringList names;
  for (int i = 0; i < e.keyCount(); ++i)
    if (isSingleBit(e.value(i)) && (value & e.value(i)))
      names << QString::fromLatin1(e.key(i));
  return u'[' + names.join(u',') + u']';
}

// Every member named in the text, whatever separates the names. Whole names only, so that a
// member whose name is part of another's is not switched on by it.
int textToFlags(const QMetaEnum &e, const QString &text) {
  static const QRegularExpression nonName(QStringLiteral("[^A-Za-z0-9_]+"));
  // Empty text or a text of unknown names gives 0, so reading flags never raises a misfit. Names
  // of combined masks are ignored just as flagsToText leaves them out.
  int value = 0;
  for (const QString &word : text.split(nonName, Qt::SkipEmptyParts))
    if (const auto v = keyValue(e, word); v && isSingleBit(*v))
      value |= *v;
  return value;
}

// --- text lists ---

// Reading splits at "|" and drops a final empty line, so a line holding "|" or an empty last
// line would come back different: such a list is refused rather than saved wrong.
QString listToText(const QMetaProperty &p, const QStringList &lines) {
  // The check runs before the join, so no partial text is ever returned.
  for (const QString &line : lines)
    if (line.contains(u'|'))
      throw PropertyTextError(QStringLiteral("The line \"%1\" of %2 holds \"|\" and cannot be saved")
                                  .arg(line, QString::fromLatin1(p.name())).toStdString());
  if (!lines.isEmpty() && lines.last().isEmpty())
    throw PropertyTextError(QStringLiteral("The empty last line of %1 cannot be saved")
                                .arg(QString::fromLatin1(p.name())).toStdString());
  return lines.join(u'|');
}

QStringList textToList(const QString &text) {
  if (text.isEmpty())
    return {};
  // For example, "a||b" gives three lines with an empty middle one, and "a|b|" gives two lines. An
  // empty list is written as "" and read back as an empty list.
  QStringList lines = text.split(u'|');
  if (lines.last().isEmpty())
    lines.removeLast(); // a final separator ends the last line, it does not start another
  return lines;
}

// --- objects ---

// The properties a nested object is saved and restored by, in declaration order. QObject's
// own objectName is left out: it names the object rather than holding a setting.
QList<QMetaProperty> nestedProperties(const QObject *object) {
  QList<QMetaProperty> props;
  const QMetaObject *meta = object->metaObject();
  // Starting at QObject's own property count skips objectName, along with any other QObject
  // property.
  for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    if (p.isReadable() && p.isWritable())
      props << p;
  }
  return props;
}

QObject *heldObject(const QObject *object, const QMetaProperty &p) {
  return p.read(object).value<QObject *>();
}

// Only a direct child of the holder counts as nested. Any other object, even a deeper descendant,
// is saved by its objectName.
bool isNested(const QObject *holder, const QObject *held) {
  return held && held->parent() == holder;
}

// One field per property: a field holding "|" itself (a list, a text, an object nested in
// turn) would shift every field after it, so such an object is refused rather than saved wrong.
QString objectToText(const QObject *object) {
  QStringList fields;
  for (const QMetaProperty &p : nestedProperties(object)) {
    const QString text = propertyToText(object, p);
    // The check also catches a nested object's own "|"-joined fields, so objects nest only one
    // level.
    if (text.contains(u'|'))
      throw PropertyTextError(QStringLiteral("The value \"%1\" of %2 holds \"|\" and cannot be saved in its object")
                                  .arg(text, QString::fromLatin1(p.name())).toStdString());
    fields << text;
  }
  return fields.join(u'|');
}

void textToObject(QObject *object, const QString &text, QObject *owner) {
  // Fields are matched to properties by position. Extra fields are ignored, and properties without
  // a field keep their values.
  const QStringList fields = text.split(u'|');
  const QList<QMetaProperty> props = nestedProperties(object);
  for (qsizetype i = 0; i < props.size() && i < fields.size(); ++i) {
    // Every field stands for one property, so a reference does not end the restore; an empty
    // one (none was set) leaves the property as it is.
    if (kindOf(props[i]) == Kind::Object && fields[i].trimmed().isEmpty())
      continue;
    textToProperty(object, props[i], fields[i], owner);
  }
}

void setReference(QObject *object, const QMetaProperty &p, const QString &text, QObject *owner) {
  // A name that matches a component is tried first. Its type must inherit the property's pointer
  // type when that type has a meta-object.
  QObject *target = findComponent(owner, text);
  const QMetaObject *wanted = p.metaType().metaObject();
  if (target && (!wanted || target->metaObject()->inherits(wanted))) {
    // The variant holds the pointer itself, typed as the property's own pointer type.
    writeOrFail(object, p, QVariant(p.metaType(), &target));
    return;
  }
  QObject *held = heldObject(object, p);
  // Text that names no component is taken as the fields of the nested child. A component of the
  // wrong type, or text for a property that holds no nested child, is refused.
  if (!target && isNested(object, held))
    textToObject(held, text, owner);
  else
    misfit(p, text);
}

// --- numbers ---

bool isUnsignedType(QMetaType type) {
  const int id = type.id();
  return id == QMetaType::UInt || id == QMetaType::ULong || id == QMetaType::ULongLong ||
         id == QMetaType::UShort || id == QMetaType::UChar;
}

void setInteger(QObject *object, const QMetaProperty &p, const QString &text) {
  // Surrounding spaces are dropped, so " 12 " reads as 12.
  const QString t = text.trimmed();
  if (t.isEmpty())
    return; // an empty setting keeps what the window already has
  const bool isUnsigned = isUnsignedType(p.metaType());
  bool ok = false;
  // Negative text fails toULongLong, so "-1" is refused for an unsigned property.
  const QVariant value = isUnsigned ? QVariant(t.toULongLong(&ok)) : QVariant(t.toLongLong(&ok));
  // The number is parsed at 64-bit width, converted to the property's type and compared back. A
  // value like 300 for an unsigned char cannot survive that round trip, so it is refused.
  QVariant converted = value;
  // A number the property's type cannot hold is refused rather than cut down.
  if (!ok || !converted.convert(p.metaType()) ||
      (isUnsigned ? converted.toULongLong() != value.toULongLong()
                  : converted.toLongLong() != value.toLongLong()))
    misfit(p, text);
  writeOrFail(object, p, converted);
}

QString floatToText(const QVariant &v) {
  const double d = v.toDouble();
  // -0.0 compares equal to 0, so signbit is what tells the two apart.
  if (d == 0 && std::signbit(d))
    return QStringLiteral("-0");  // the number texts lose the sign of a negative zero
  // A float gets max_digits10 (9) significant digits so that it reads back as the same float. For
  // example, 0.1f is written as "0.100000001".
  if (v.metaType().id() == QMetaType::Float)
    return QString::number(double(v.toFloat()), 'g', std::numeric_limits<float>::max_digits10);
  return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Null for a null owner or an empty name. findChildren searches every level below the owner, and
// the first match in its order wins.
QObject *findComponent(QObject *owner, const QString &name) {
  if (!owner || name.isEmpty())
    return nullptr;
  // The owner is checked before its children, so a child that shares the owner's name is never
  // returned.
  if (owner->objectName().compare(name, Qt::CaseInsensitive) == 0)
    return owner;
  for (QObject *child : owner->findChildren<QObject *>())
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return child;
  return nullptr;
}

QMetaProperty findProperty(const QObject *object, const QString &name) {
  const QMetaObject *meta = object->metaObject();
  // Inherited properties, objectName included, are searched too. The first name that matches
  // without regard to case wins.
  for (int i = 0; i < meta->propertyCount(); ++i)
    if (name.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
      return meta->property(i);
  return {};
}

QString propertyToText(const QObject *object, const QMetaProperty &p) {
  const QVariant v = p.read(object);
  switch (kindOf(p)) {
  case Kind::Integer:
    // Unsigned values go through toULongLong, so a large unsigned value is never written as a
    // negative number.
    return isUnsignedType(p.metaType()) ? QString::number(v.toULongLong()) : QString::number(v.toLongLong());
  case Kind::Color: return colorToText(v.value<QColor>());
  // The cursor is written by its shape's key. Bitmap and custom cursors write a key that
  // textToProperty then refuses.
  case Kind::Cursor: return enumToText(QMetaEnum::fromType<Qt::CursorShape>(), v.value<QCursor>().shape());
  // A null character is written as empty text, which reading then refuses.
  case Kind::Char: return v.toChar().isNull() ? QString() : QString(v.toChar());
  case Kind::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case Kind::Enum: return enumToText(p.enumerator(), v.toLongLong());
  case Kind::Flags: return flagsToText(p.enumerator(), v.toLongLong());
  case Kind::Float: return floatToText(v);
  case Kind::String: return v.toString();
  case Kind::StringList: return listToText(p, v.toStringList());
  case Kind::Object: {
    const QObject *held = heldObject(object, p);
    if (!held)
      return {};
    // A null pointer is written as empty text. A nested child is written as its fields; any other
    // object is written as its name.
    return isNested(object, held) ? objectToText(held) : held->objectName();
  }
  case Kind::Other: break;
  }
  return {};
}

// Throws PropertyTextError through misfit or writeOrFail. Integer properties with empty text, and
// Other properties, leave the object unchanged.
void textToProperty(QObject *object, const QMetaProperty &p, const QString &text, QObject *owner) {
  switch (kindOf(p)) {
  case Kind::Integer:
    setInteger(object, p, text);
    return;
  case Kind::Color:
    // The text is trimmed, so " clRed" is accepted.
    if (const auto c = textToColor(text.trimmed()))
      return writeOrFail(object, p, *c);
    misfit(p, text);
  case Kind::Cursor: {
    bool isNumber = false;
    const int n = text.trimmed().toInt(&isNumber);
    const QMetaEnum shapes = QMetaEnum::fromType<Qt::CursorShape>();
    // A number is taken as the shape itself and a name is looked up without regard to case. Either
    // must be a real shape key, which rules out numbers such as 99.
    const auto shape = isNumber ? std::optional(n) : keyValue(shapes, text.trimmed());
    // Bitmap and custom cursors need an image a setting cannot hold.
    if (!shape || !shapes.valueToKey(*shape) || *shape == Qt::BitmapCursor || *shape == Qt::CustomCursor)
      misfit(p, text);
    return writeOrFail(object, p, QCursor(Qt::CursorShape(*shape)));
  }
  case Kind::Char:
    if (text.isEmpty())
      misfit(p, text);
    // A plain char property takes the Latin-1 form of the first character. A QChar takes the
    // character as it is.
    return writeOrFail(object, p, p.metaType().id() == QMetaType::Char
                                      ? QVariant::fromValue(char(text[0].toLatin1()))
                                      : QVariant(text[0]));
  case Kind::Bool:
    // Only the first character of the untrimmed text counts. "Yes" and "true" read true; "0", "no"
    // and empty read false.
    return writeOrFail(object, p, !text.isEmpty() && QStringLiteral("1TtYy").contains(text[0]));
  case Kind::Enum:
    // Names are matched without regard to case, so "arrowcursor" matches "ArrowCursor".
    if (const auto v = keyValue(p.enumerator(), text.trimmed()))
      return writeOrFail(object, p, *v);
    misfit(p, text);
  case Kind::Flags:
    // Unknown names are dropped rather than refused, so this case throws only if the property
    // rejects the value.
    return writeOrFail(object, p, textToFlags(p.enumerator(), text));
  case Kind::Float: {
    bool ok = false;
    double d = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
      misfit(p, text);
    // Reading "-0" may lose its sign, so any zero written with a leading minus is restored as
    // -0.0, mirroring floatToText.
    if (d == 0 && text.trimmed().startsWith(u'-'))
      d = -0.0;
    return writeOrFail(object, p, p.metaType().id() == QMetaType::Float ? QVariant(float(d)) : QVariant(d));
  }
  case Kind::String:
    // Text is stored untrimmed, so leading and trailing spaces in a setting are kept.
    return writeOrFail(object, p, text);
  case Kind::StringList:
    return writeOrFail(object, p, textToList(text));
  case Kind::Object:
    // The name is trimmed before the lookup. Nested fields are passed on from this trimmed text as
    // well.
    return setReference(object, p, text.trimmed(), owner);
  case Kind::Other:
    return; // nothing was saved for it, so there is nothing to restore
  }
}

} // namespace quenda
