/*
 * Converts report templates to and from XML rooted at QuendaReport. saveTemplate writes the root
 * with the format version, a Page element, then each band with its items; each item gets a Style
 * and one typed Property per props entry. loadTemplate passes the blob to Reader, which walks the
 * same structure with a QXmlStreamReader. Reader checks each attribute as it reads it and throws
 * ReportError with the stream's line and column at the first problem. Numbers are written in their
 * shortest round-tripping form, so values saved are read back unchanged.
 */
#include "reports/engine/template_xml.h"
#include "reports/engine/item_registry.h"
#include "reports/engine/report_error.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quenda::reports {

namespace {

const QString kRoot = QStringLiteral("QuendaReport");

// 'g' with FloatingPointShortest writes the fewest digits that parse back to the same double, so
// 6.35 is written as "6.35".
QString number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }
QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
// An invalid colour, such as a transparent background, becomes an empty attribute that color()
// reads back as invalid. A valid colour is written as #AARRGGBB, so alpha is kept.
QString colorText(const QColor &color) { return color.isValid() ? color.name(QColor::HexArgb) : QString(); }

// alignmentText joins the matching words with "|" in this table's order, so Left|VCenter is
// written as "left|vcenter"; style() parses the words back through the same table.
const std::pair<Qt::Alignment, const char *> kAlignments[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignRight, "right"}, {Qt::AlignHCenter, "hcenter"}, {Qt::AlignJustify, "justify"},
    {Qt::AlignTop, "top"},   {Qt::AlignBottom, "bottom"}, {Qt::AlignVCenter, "vcenter"}};

QString alignmentText(Qt::Alignment alignment) {
  QStringList parts;
  for (const auto &[flagValue, name] : kAlignments)
    if (alignment & flagValue) parts << QString::fromLatin1(name);
  return parts.join(QLatin1Char('|'));
}

void writeStyle(QXmlStreamWriter &w, const ItemStyle &s) {
  w.writeStartElement(QStringLiteral("Style"));
  w.writeAttribute(QStringLiteral("font"), s.fontFamily);
  w.writeAttribute(QStringLiteral("size"), number(s.fontSize));
  w.writeAttribute(QStringLiteral("bold"), flag(s.bold));
  w.writeAttribute(QStringLiteral("italic"), flag(s.italic));
  w.writeAttribute(QStringLiteral("underline"), flag(s.underline));
  w.writeAttribute(QStringLiteral("color"), colorText(s.color));
  w.writeAttribute(QStringLiteral("background"), colorText(s.background));
  w.writeAttribute(QStringLiteral("align"), alignmentText(s.alignment));
  w.writeAttribute(QStringLiteral("borders"), QString::number(s.borders));
  w.writeAttribute(QStringLiteral("borderWidth"), number(s.borderWidth));
  w.writeAttribute(QStringLiteral("borderColor"), colorText(s.borderColor));
  w.writeAttribute(QStringLiteral("wrap"), flag(s.wordWrap));
  w.writeEndElement();
}

// The type attribute lets property() rebuild the value: Int and LongLong both become "int" and
// read back as qlonglong, byte arrays are written as Base64, and any other type is written as its
// toString() text.
void writeProperty(QXmlStreamWriter &w, const QString &name, const QVariant &value) {
  w.writeStartElement(QStringLiteral("Property"));
  w.writeAttribute(QStringLiteral("name"), name);
  switch (value.typeId()) {
  case QMetaType::Bool:
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("bool"));
    w.writeCharacters(flag(value.toBool()));
    break;
  case QMetaType::Int:
  case QMetaType::LongLong:
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("int"));
    w.writeCharacters(QString::number(value.toLongLong()));
    break;
  case QMetaType::Double:
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("number"));
    w.writeCharacters(number(value.toDouble()));
    break;
  case QMetaType::QByteArray:
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("bytes"));
    w.writeCharacters(QString::fromLatin1(value.toByteArray().toBase64()));
    break;
  default:
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("text"));
    w.writeCharacters(value.toString());
  }
  w.writeEndElement();
}

// Reads one element's attributes with checks; every failure names where it is.
class Reader {
public:
  explicit Reader(const QByteArray &blob) : xml_(blob) {}

  ReportTemplate read() {
    // Returns false when no start element comes before the end or an error, which covers empty and
    // non-XML input.
    if (!xml_.readNextStartElement()) fail(QStringLiteral("The document is empty or not XML."));
    if (xml_.name() != kRoot) fail(QStringLiteral("This is not a report template."));
    bool ok = false;
    const int version = xml_.attributes().value(QStringLiteral("version")).toInt(&ok);
    if (!ok || version < 1) fail(QStringLiteral("The template has no format version."));
    if (version > ReportTemplate::kFormatVersion)
      fail(QStringLiteral("The template was written in format %1 by a newer version of the program; this version reads up to format %2.")
               .arg(version)
               .arg(ReportTemplate::kFormatVersion));
    ReportTemplate report;
    // A missing name or pipeline gives an empty string, replacing the struct's default pipeline.
    report.name = text(QStringLiteral("name"));
    report.pipeline = text(QStringLiteral("pipeline"));
    bool sawPage = false;
    // Only Page and Band may follow the root. A repeated Page overwrites the earlier one, and
    // bands keep the file's order because sortBands is not called.
    while (xml_.readNextStartElement()) {
      if (xml_.name() == QLatin1String("Page")) {
        report.page.size = QSizeF(positive(QStringLiteral("width")), positive(QStringLiteral("height")));
        report.page.margins = QMarginsF(real(QStringLiteral("left")), real(QStringLiteral("top")), real(QStringLiteral("right")),
                                        real(QStringLiteral("bottom")));
        // Width and height must be positive, while margins may be any finite number; this check
        // rejects margins that together leave no printable area.
        if (report.page.printable().isEmpty()) fail(QStringLiteral("The margins leave no room on the page."));
        sawPage = true;
        // All of Page's attributes have been read, so the rest of the element, children included,
        // is skipped without checks.
        xml_.skipCurrentElement();
      } else if (xml_.name() == QLatin1String("Band")) {
        report.bands << band();
      } else {
        fail(QStringLiteral("Unexpected element <%1>.").arg(xml_.name()));
      }
    }
    // The loop also stops on a parse error, which is reported here instead of as a missing Page.
    if (xml_.hasError()) fail(xml_.errorString());
    if (!sawPage) fail(QStringLiteral("The template has no page settings."));
    // Anything after the root element other than white space means a damaged blob.
    while (!xml_.atEnd()) {
      xml_.readNext();
      if (xml_.hasError()) fail(xml_.errorString());
      if (xml_.isStartElement()) fail(QStringLiteral("Unexpected content after the template."));
    }
    return report;
  }

private:
  // Reads the current Band's attributes, then its Item children. A missing or unknown type fails,
  // and a missing height fails as not a number.
  Band band() {
    Band b;
    const QString typeName = text(QStringLiteral("type"));
    const auto type = parseBandType(typeName);
    if (!type) fail(QStringLiteral("Unknown band type \"%1\".").arg(typeName));
    b.type = *type;
    b.height = real(QStringLiteral("height"));
    if (b.height < 0) fail(QStringLiteral("A band cannot have a negative height."));
    b.pipeline = text(QStringLiteral("pipeline"));
    b.group = text(QStringLiteral("group"));
    b.groupExpression = text(QStringLiteral("groupExpression"));
    b.newPage = boolean(QStringLiteral("newPage"));
    b.keepTogether = boolean(QStringLiteral("keepTogether"));
    b.reprint = boolean(QStringLiteral("reprint"));
    // Returns false at the band's end tag, so the loop in read() continues with the next sibling.
    while (xml_.readNextStartElement()) {
      if (xml_.name() != QLatin1String("Item")) fail(QStringLiteral("Unexpected element <%1> in a band.").arg(xml_.name()));
      b.items << item();
    }
    return b;
  }

  ReportItem item() {
    ReportItem i;
    i.type = text(QStringLiteral("type"));
    i.name = text(QStringLiteral("name"));
    // The type must already be registered in ItemRegistry when the template is loaded.
    if (!ItemRegistry::instance().find(i.type))
      fail(QStringLiteral("Item \"%1\" has an unknown type \"%2\".").arg(i.name, i.type));
    i.rect = QRectF(real(QStringLiteral("x")), real(QStringLiteral("y")), real(QStringLiteral("width")), real(QStringLiteral("height")));
    if (i.rect.width() < 0 || i.rect.height() < 0) fail(QStringLiteral("Item \"%1\" has a negative size.").arg(i.name));
    i.stretch = boolean(QStringLiteral("stretch"));
    i.shift = boolean(QStringLiteral("shift"));
    // Style and Property may come in any order. A later Style replaces an earlier one, and a
    // repeated property name keeps its last value.
    while (xml_.readNextStartElement()) {
      if (xml_.name() == QLatin1String("Style")) {
        i.style = style();
      } else if (xml_.name() == QLatin1String("Property")) {
        const QString name = text(QStringLiteral("name"));
        const QString type = text(QStringLiteral("type"));
        // readElementText consumes the element through its end tag, so unlike Style and Page no
        // skip follows.
        const QString value = xml_.readElementText();
        if (xml_.hasError()) fail(xml_.errorString());
        i.props.insert(name, property(type, value, i.name, name));
      } else {
        fail(QStringLiteral("Unexpected element <%1> in item \"%2\".").arg(xml_.name(), i.name));
      }
    }
    return i;
  }

  // Needs the attributes writeStyle produces: a missing size or borderWidth fails as not a number,
  // and size must also be above zero.
  ItemStyle style() {
    ItemStyle s;
    s.fontFamily = text(QStringLiteral("font"));
    s.fontSize = positive(QStringLiteral("size"));
    s.bold = boolean(QStringLiteral("bold"));
    s.italic = boolean(QStringLiteral("italic"));
    s.underline = boolean(QStringLiteral("underline"));
    s.color = color(QStringLiteral("color"));
    s.background = color(QStringLiteral("background"));
    // Cleared first so that only the listed words set flags; an empty align attribute leaves no
    // alignment at all.
    s.alignment = {};
    for (const QString &part : text(QStringLiteral("align")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
      bool known = false;
      for (const auto &[flagValue, name] : kAlignments) {
        if (part == QLatin1String(name)) {
          s.alignment |= flagValue;
          known = true;
        }
      }
      if (!known) fail(QStringLiteral("Unknown alignment \"%1\".").arg(part));
    }
    // Read as a double and truncated, so "3.9" gives 3, which is BorderLeft|BorderTop.
    s.borders = int(real(QStringLiteral("borders")));
    s.borderWidth = real(QStringLiteral("borderWidth"));
    s.borderColor = color(QStringLiteral("borderColor"));
    s.wordWrap = boolean(QStringLiteral("wrap"));
    xml_.skipCurrentElement();
    return s;
  }

  QVariant property(const QString &type, const QString &value, const QString &item, const QString &name) {
    bool ok = true;
    QVariant result;
    // For bool, only exactly "1" is true and other text does not fail. For int and number, ok
    // comes from the parse, so "12x" fails.
    if (type == QLatin1String("text")) result = value;
    else if (type == QLatin1String("bool")) result = value == QLatin1String("1");
    else if (type == QLatin1String("int")) result = value.toLongLong(&ok);
    else if (type == QLatin1String("number")) result = value.toDouble(&ok);
    else if (type == QLatin1String("bytes")) {
      // AbortOnBase64DecodingErrors makes invalid Base64 fail instead of decoding what it can; the
      // result converts to false on failure.
      const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      ok = bool(decoded);
      result = *decoded;
    } else {
      fail(QStringLiteral("Property \"%1\" of item \"%2\" has an unknown type \"%3\".").arg(name, item, type));
    }
    if (!ok) fail(QStringLiteral("Property \"%1\" of item \"%2\" has a malformed value.").arg(name, item));
    return result;
  }

  QString text(const QString &name) { return xml_.attributes().value(name).toString(); }
  // Anything but exactly "1", including a missing attribute, reads as false.
  bool boolean(const QString &name) { return xml_.attributes().value(name) == QLatin1String("1"); }
  double real(const QString &name) {
    const auto attribute = xml_.attributes().value(name);
    bool ok = false;
    const double value = attribute.toDouble(&ok);
    // Rejects missing or non-numeric text and also infinity and NaN, so no non-finite geometry
    // reaches the template.
    if (!ok || !std::isfinite(value)) fail(QStringLiteral("Attribute \"%1\" of <%2> is not a number.").arg(name, xml_.name()));
    return value;
  }
  double positive(const QString &name) {
    const double value = real(name);
    if (value <= 0) fail(QStringLiteral("Attribute \"%1\" of <%2> must be greater than zero.").arg(name, xml_.name()));
    return value;
  }
  QColor color(const QString &name) {
    const QString value = text(name);
    // An empty or missing attribute means an invalid colour, which matches colorText's empty
    // output.
    if (value.isEmpty()) return {};
    QColor c = QColor::fromString(value);
    if (!c.isValid()) fail(QStringLiteral("\"%1\" is not a colour.").arg(value));
    return c;
  }

  // The line and column are the stream's position at the moment the check failed.
  [[noreturn]] void fail(const QString &what) {
    throw ReportError(QStringLiteral("The report template cannot be read (line %1, column %2): %3")
                          .arg(xml_.lineNumber())
                          .arg(xml_.columnNumber())
                          .arg(what));
  }

  QXmlStreamReader xml_;
};

} // namespace

// Each attribute of the root, Page, bands, items and styles is written even when empty, because
// Reader requires the numeric ones.
QByteArray saveTemplate(const ReportTemplate &report) {
  QByteArray blob;
  QXmlStreamWriter w(&blob);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(kRoot);
  w.writeAttribute(QStringLiteral("version"), QString::number(ReportTemplate::kFormatVersion));
  w.writeAttribute(QStringLiteral("name"), report.name);
  w.writeAttribute(QStringLiteral("pipeline"), report.pipeline);
  w.writeStartElement(QStringLiteral("Page"));
  w.writeAttribute(QStringLiteral("width"), number(report.page.size.width()));
  w.writeAttribute(QStringLiteral("height"), number(report.page.size.height()));
  w.writeAttribute(QStringLiteral("left"), number(report.page.margins.left()));
  w.writeAttribute(QStringLiteral("top"), number(report.page.margins.top()));
  w.writeAttribute(QStringLiteral("right"), number(report.page.margins.right()));
  w.writeAttribute(QStringLiteral("bottom"), number(report.page.margins.bottom()));
  w.writeEndElement();
  for (const Band &b : report.bands) {
    w.writeStartElement(QStringLiteral("Band"));
    w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
    w.writeAttribute(QStringLiteral("height"), number(b.height));
    w.writeAttribute(QStringLiteral("pipeline"), b.pipeline);
    w.writeAttribute(QStringLiteral("group"), b.group);
    w.writeAttribute(QStringLiteral("groupExpression"), b.groupExpression);
    w.writeAttribute(QStringLiteral("newPage"), flag(b.newPage));
    w.writeAttribute(QStringLiteral("keepTogether"), flag(b.keepTogether));
    w.writeAttribute(QStringLiteral("reprint"), flag(b.reprint));
    for (const ReportItem &i : b.items) {
      w.writeStartElement(QStringLiteral("Item"));
      w.writeAttribute(QStringLiteral("type"), i.type);
      w.writeAttribute(QStringLiteral("name"), i.name);
      w.writeAttribute(QStringLiteral("x"), number(i.rect.x()));
      w.writeAttribute(QStringLiteral("y"), number(i.rect.y()));
      w.writeAttribute(QStringLiteral("width"), number(i.rect.width()));
      w.writeAttribute(QStringLiteral("height"), number(i.rect.height()));
      w.writeAttribute(QStringLiteral("stretch"), flag(i.stretch));
      w.writeAttribute(QStringLiteral("shift"), flag(i.shift));
      writeStyle(w, i.style);
      // QVariantMap iterates in key order, so properties come out sorted by name.
      for (auto it = i.props.cbegin(); it != i.props.cend(); ++it) writeProperty(w, it.key(), it.value());
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return blob;
}

ReportTemplate loadTemplate(const QByteArray &blob) {
  // Blank or whitespace-only input gets its own message; other non-XML input fails inside
  // Reader::read.
  if (blob.trimmed().isEmpty()) throw ReportError(QStringLiteral("The report template is empty."));
  return Reader(blob).read();
}

} // namespace quenda::reports
