/*
 * Parses a standard-report XML file into definition columns and a layout, and checks that the
 * layout survives the template format. It also writes a batch of such reports into STDREPORTS in
 * one transaction. FileReader walks the XML once with a single stream reader: the root's
 * attributes and each Column element fill the columns map, and the Layout element is read band by
 * band and item by item, each method consuming its own element's children. Every fault goes
 * through fail, which throws a ReportError carrying the file path and the reader's current line.
 */
#include "reports/rules/std_report_file.h"
#include "db/connection.h"
#include "db/table.h"
#include "db/transaction.h"
#include "reports/engine/item_registry.h"
#include "reports/engine/item_type.h"
#include "reports/engine/report_error.h"
#include "reports/engine/template_xml.h"
#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

namespace quenda::reports {

namespace {

// Item attributes that are read into ItemStyle or into the item's place; any attribute outside
// both lists is kept as a free property.
const QStringList kStyleAttributes{"font", "size", "bold", "italic", "underline", "color", "background", "align",
                                   "borders", "borderWidth", "wrap"};
const QStringList kPlaceAttributes{"name", "x", "y", "w", "h", "stretch", "shift"};

class FileReader {
public:
  FileReader(const QString &path, const QByteArray &data) : path_(path), xml_(data) {}

  StdReportFile read() {
    StdReportFile f;
    // The root must be StandardReport. Its own attributes become columns too, and a later Column
    // element of the same name replaces that value.
    if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("StandardReport")) fail("not a standard report");
    for (const auto &a : xml_.attributes()) f.columns.insert(a.name().toString(), a.value().toString());
    while (xml_.readNextStartElement()) {
      if (xml_.name() == QLatin1String("Column")) {
        const QString name = attr("name");
        const QString type = attr("type");
        const QString text = xml_.readElementText();
        // Text with no whitespace at either end is kept exactly; anything else is treated as an
        // indented block.
        f.columns.insert(name, typed(type, text.trimmed() == text ? text : trimBlock(text)));
      } else if (xml_.name() == QLatin1String("Layout")) {
        f.layout = layout();
      } else {
        fail("unexpected <" + xml_.name().toString() + ">");
      }
    }
    if (xml_.hasError()) fail(xml_.errorString());
    return f;
  }

private:
  // SQL written indented inside the element: without the surrounding blank lines and indent.
  static QString trimBlock(const QString &text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    auto indentOf = [](const QString &l) {
      int n = 0;
      while (n < l.size() && l[n] == QLatin1Char(' ')) ++n;
      return n;
    };
    // The smallest indent of the non-blank lines; it stays 1000 only when no lines are left. For
    // lines indented 4 and 6, both lose 4 spaces, leaving 0 and 2.
    int indent = 1000;
    for (const QString &l : lines)
      if (!l.trimmed().isEmpty()) indent = qMin(indent, indentOf(l));
    // Lines holding only blanks after the cut become empty, so blank lines inside the block carry
    // no spaces.
    for (QString &l : lines) l = l.mid(qMin(indent, indentOf(l))).trimmed().isEmpty() ? QString() : l.mid(qMin(indent, indentOf(l)));
    return lines.join(QLatin1Char('\n'));
  }
  // A column value is text unless its type says int or bool. An int that does not parse becomes 0,
  // and a bool is true only for 1 or for true in any case.
  QVariant typed(const QString &type, const QString &text) {
    if (type.isEmpty() || type == QLatin1String("text")) return text;
    if (type == QLatin1String("int")) return text.toInt();
    if (type == QLatin1String("bool")) return text == QLatin1String("1") || text.compare("true", Qt::CaseInsensitive) == 0;
    fail("unknown column type " + type);
  }
  ReportTemplate layout() {
    ReportTemplate t;
    if (!attr("pipeline").isEmpty()) t.pipeline = attr("pipeline");
    // Only the value landscape swaps the default page's width and height.
    if (attr("orientation") == QLatin1String("landscape")) t.page.size = t.page.size.transposed();
    while (xml_.readNextStartElement()) {
      if (xml_.name() != QLatin1String("Band")) fail("unexpected <" + xml_.name().toString() + "> in the layout");
      t.bands << band();
    }
    t.sortBands();
    return t;
  }
  Band band() {
    Band b;
    const auto type = parseBandType(attr("type"));
    if (!type) fail("unknown band type " + attr("type"));
    b.type = *type;
    b.height = number("height", 8);
    b.pipeline = attr("pipeline");
    b.group = attr("group");
    b.groupExpression = attr("expression");
    b.newPage = attr("newPage") == QLatin1String("1");
    b.keepTogether = attr("keepTogether") == QLatin1String("1");
    b.reprint = attr("reprint") == QLatin1String("1");
    while (xml_.readNextStartElement()) b.items << item();
    return b;
  }
  ReportItem item() {
    ReportItem i;
    i.type = xml_.name().toString();
    const ItemType *type = ItemRegistry::instance().find(i.type);
    if (!type) fail("unknown item type " + i.type);
    type->initItem(i);  // the type's own defaults (a shape's frame, a line's direction)
    i.name = attr("name");
    i.rect = QRectF(number("x", 0), number("y", 0), number("w", 20), number("h", 5));
    i.stretch = attr("stretch") == QLatin1String("1");
    i.shift = attr("shift") == QLatin1String("1");
    ItemStyle &s = i.style;
    if (!attr("font").isEmpty()) s.fontFamily = attr("font");
    s.fontSize = number("size", 9);
    s.bold = attr("bold") == QLatin1String("1");
    s.italic = attr("italic") == QLatin1String("1");
    s.underline = attr("underline") == QLatin1String("1");
    if (!attr("color").isEmpty()) s.color = QColor::fromString(attr("color"));
    if (!attr("background").isEmpty()) s.background = QColor::fromString(attr("background"));
    const QString align = attr("align");
    if (align == QLatin1String("right")) s.alignment = Qt::AlignRight | Qt::AlignVCenter;
    else if (align == QLatin1String("center")) s.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    else if (align == QLatin1String("top")) s.alignment = Qt::AlignLeft | Qt::AlignTop;
    // Borders default to what initItem set for the type, and the stored value is truncated to an
    // integer, so 3.7 gives 3.
    s.borders = int(number("borders", s.borders));
    s.borderWidth = number("borderWidth", 0.2);
    s.wordWrap = attr("wrap") == QLatin1String("1");
    // Every attribute outside both lists is kept as a text property under its own name.
    for (const auto &a : xml_.attributes()) {
      const QString name = a.name().toString();
      if (!kStyleAttributes.contains(name) && !kPlaceAttributes.contains(name)) i.props.insert(name, a.value().toString());
    }
    const QString content = xml_.readElementText().trimmed();
    // Element text becomes the expression of an Expression item and the text property of any other
    // type; blank content sets neither.
    if (!content.isEmpty()) i.props.insert(i.type == QLatin1String("Expression") ? "expression" : "text", content);
    // The counter is shared by all types in the file, so an unnamed Label that follows an unnamed
    // Expression becomes Label2.
    if (i.name.isEmpty()) i.name = QStringLiteral("%1%2").arg(i.type).arg(++counter_);
    return i;
  }
  QString attr(const char *name) const { return xml_.attributes().value(QLatin1String(name)).toString(); }
  // An absent or empty attribute gives the fallback, while present text that is not a number fails
  // the whole read.
  double number(const char *name, double fallback) {
    const QString text = attr(name);
    if (text.isEmpty()) return fallback;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) fail(QStringLiteral("attribute %1 is not a number").arg(QLatin1String(name)));
    return v;
  }
  [[noreturn]] void fail(const QString &what) const {
    throw ReportError(QStringLiteral("%1 (line %2): %3").arg(path_).arg(xml_.lineNumber()).arg(what));
  }

  QString path_;
  QXmlStreamReader xml_;
  int counter_ = 0;
};

} // namespace

StdReportFile ReadStdReportFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw ReportError(QStringLiteral("Cannot read %1.").arg(path));
  StdReportFile f = FileReader(path, file.readAll()).read();
  // The layout must be one the engine reads back as it is.
  if (loadTemplate(saveTemplate(f.layout)) != f.layout) throw ReportError(QStringLiteral("%1: the layout does not survive storing.").arg(path));
  return f;
}

// Everything up to commit runs inside one transaction, so a throw on any report, such as one with
// no RecNo, leaves the commit undone.
int StoreStdReports(db::Connection &ops, const QList<StdReportFile> &reports) {
  db::Transaction transaction(ops);
  db::Table t(ops, "STDREPORTS.ADT");
  t.setIndexName("PRIMARY");
  t.open();
  for (const StdReportFile &r : reports) {
    const QString recNo = r.columns.value("RecNo").toString();
    if (recNo.isEmpty()) throw ReportError(QStringLiteral("A standard report has no RecNo."));
    // An existing row with the same RecNo is deleted and a new one appended, so columns the file
    // leaves out are not carried over from the old row.
    if (t.locate("RecNo", recNo)) t.deleteRecord();
    t.append();
    for (auto it = r.columns.cbegin(); it != r.columns.cend(); ++it) {
      // Modified is stored as a date-time parsed from ISO text; all other columns are written as
      // read.
      if (it.key() == QLatin1String("Modified"))
        t.fieldByName(it.key()).setValue(QDateTime::fromString(it.value().toString(), Qt::ISODate));
      else
        t.fieldByName(it.key()).setValue(it.value());
    }
    // Template is written after the columns, so a Template column in the file is overwritten by
    // the stored layout.
    t.fieldByName("Template").setValue(saveTemplate(r.layout));
    t.post();
  }
  t.close();
  transaction.commit();
  return int(reports.size());
}

} // namespace quenda::reports
