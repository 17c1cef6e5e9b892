/*
 * Checks that report templates survive an XML save and load unchanged, and that broken template
 * bytes are refused with a readable ReportError. The everything helper builds one template that
 * uses every band type, every registered item type and every style field. That template is the
 * round-trip subject, and its saved text is also the base that each failure case edits with one
 * string replacement.
 */
#include "report_fixture.h"
#include "reports/engine/item_registry.h"
#include "reports/engine/report_error.h"
#include "reports/engine/template_xml.h"
#include <QBuffer>
#include <QImage>

using namespace quenda::reports;
using namespace quenda::reports::test;

namespace {

// A template that uses every band, every built-in item type and every style setting.
ReportTemplate everything() {
  ReportTemplate t;
  // The name mixes quotes, an ampersand and angle brackets, so saving must escape them for the XML
  // to load again.
  t.name = "Inspection \"list\" & <more>";
  t.pipeline = "Master";
  t.page.size = QSizeF(210, 297);
  t.page.margins = QMarginsF(10, 12.5, 10, 7.25);
  // A real 4 by 4 PNG is encoded into a byte array so the bytes property carries binary, non-text
  // content.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
  // n counts items across all bands, so each item gets its own position and property mix. The band
  // height 7.5 + n is 7.5 only for the first band, which is the value the bad-number case
  // replaces.
  int n = 0;
  for (BandType type : allBandTypes()) {
    Band b = band(type, 7.5 + n, {});
    if (type == BandType::GroupHeader || type == BandType::GroupFooter) {
      b.group = "Area";
      // Only the header gets a group expression and reprint, so an empty expression and a false
      // flag must also survive the round trip.
      b.groupExpression = type == BandType::GroupHeader ? "UPPER(AREA)" : "";
      b.newPage = true;
      b.keepTogether = true;
      b.reprint = type == BandType::GroupHeader;
    }
    if (type == BandType::SubDetail) b.pipeline = "Items";
    for (const QString &typeName : ItemRegistry::instance().names()) {
      ReportItem i;
      i.type = typeName;
      // uniqueItemName yields names such as "Memo1", the name the unknown-type case expects in its
      // message.
      i.name = t.uniqueItemName(typeName);
      ItemRegistry::instance().find(typeName)->initItem(i);
      i.rect.moveTo(1.25 * n, 0.1);
      // The properties cover bool, integer, double, byte and string values, and the text adds
      // quotes, markup characters and a newline.
      i.props.insert("flag", n % 2 == 0);
      i.props.insert("count", qlonglong(n));
      i.props.insert("ratio", 0.1 * n);
      i.props.insert("data", png);
      i.props.insert("text", QStringLiteral("Zeile \"%1\" <&>\nzwei").arg(n));
      i.style.fontFamily = "Liberation Serif";
      i.style.fontSize = 8.5;
      i.style.bold = n % 2;
      i.style.italic = n % 3 == 0;
      i.style.underline = true;
      i.style.color = QColor(10, 20, 30);
      i.style.background = QColor(200, 210, 220, 128);
      i.style.alignment = Qt::AlignRight | Qt::AlignBottom;
      i.style.borders = BorderLeft | BorderBottom;
      i.style.borderWidth = 0.35;
      i.style.borderColor = Qt::red;
      i.style.wordWrap = true;
      i.stretch = n % 2;
      i.shift = !i.stretch;
      b.items << i;
      ++n;
    }
    t.bands << b;
  }
  return t;
}

} // namespace

TEST(TemplateXml, RoundTripKeepsEverySetting) {
  const ReportTemplate original = everything();
  const QByteArray blob = saveTemplate(original);
  const ReportTemplate loaded = loadTemplate(blob);
  EXPECT_EQ(loaded, original);
  // Besides equality, saving the loaded copy must give the same bytes, so the written text depends
  // only on the template's content.
  EXPECT_EQ(saveTemplate(loaded), blob);
}

TEST(TemplateXml, BrokenTemplatesAreRefusedWithAReason) {
  // Each broken blob is the good output with one spot changed, so only that spot can cause the
  // refusal.
  const QByteArray good = saveTemplate(everything());
  QByteArray unknownItem = good;
  unknownItem.replace("type=\"Memo\"", "type=\"Hologram\"");
  QByteArray newer = good;
  newer.replace("version=\"1\"", "version=\"9\"");
  QByteArray badNumber = good;
  badNumber.replace("height=\"7.5\"", "height=\"tall\"");
  QByteArray badBand = good;
  badBand.replace("type=\"Summary\"", "type=\"Epilogue\"");
  QByteArray badBytes = good;
  // Putting "!!" at the start of the encoded bytes makes that value malformed.
  badBytes.replace("name=\"data\" type=\"bytes\">", "name=\"data\" type=\"bytes\">!!");
  struct Case {
    QByteArray blob;
    QString reason;
  };
  // The last case appends a second root element after a complete document, which is reported as
  // unreadable just like the truncated half.
  const Case cases[] = {
      {QByteArray(), "The report template is empty."},
      {"   \n", "The report template is empty."},
      {good.left(good.size() / 2), "cannot be read"},
      {"TPF0\x01\x02binary", "The document is empty or not XML."},
      {"<?xml version=\"1.0\"?><Report version=\"1\"/>", "This is not a report template."},
      {"<QuendaReport version=\"1\"></QuendaReport>", "The template has no page settings."},
      {"<QuendaReport><Page width=\"1\" height=\"1\" left=\"0\" top=\"0\" right=\"0\" bottom=\"0\"/></QuendaReport>", "no format version"},
      {unknownItem, "Item \"Memo1\" has an unknown type \"Hologram\"."},
      {newer, "format 9 by a newer version"},
      {badNumber, "Attribute \"height\" of <Band> is not a number."},
      {badBand, "Unknown band type \"Epilogue\"."},
      {badBytes, "has a malformed value"},
      {good + "<QuendaReport/>", "cannot be read"},
  };
  for (const Case &c : cases) {
    try {
      loadTemplate(c.blob);
      // Returning instead of throwing counts as a failure, and the expected reason only needs to
      // appear somewhere in the message.
      ADD_FAILURE() << "accepted: " << c.reason.toStdString();
    } catch (const ReportError &e) {
      EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
    }
  }
}
