/*
 * Builds a one-sheet XLSX workbook in memory and writes it as a zip archive. Cells are appended as
 * XML text to cells_ row by row: newRow opens each row and closes the one before, so newRow must
 * come before the first cell of every row. Number formats are collected as cells use them and then
 * written into the styles part, where a cell's s attribute is the format's index plus two. save
 * packs four fixed XML parts, together with the generated styles and sheet parts, into a temporary
 * file and renames it over the target.
 */
#include "reports/engine/xlsx_sheet.h"
#include "reports/engine/report_error.h"
#include <QFile>
#include <QLocale>
#include <cmath>
#include <zip.h>

namespace quenda::reports {

namespace {

// Id of the first custom number format; format i of numberFormats_ is written as numFmtId 164 + i.
constexpr int kFirstCustomFormat = 164;
constexpr int kFirstFormatStyle = 2;  // styles 0 (plain) and 1 (bold heading) come first

// The day count spreadsheets use for dates (30 December 1899 is day 0).
double serialDay(const QDateTime &stamp) {
  // Whole days since the epoch plus the time as a fraction of 86 400 000 ms: noon on 1 January
  // 2000 gives 36526.5.
  return QDate(1899, 12, 30).daysTo(stamp.date()) + stamp.time().msecsSinceStartOfDay() / 86400000.0;
}

QString columnName(int column) {
  QString name;
  // Bijective base 26, with the letters A to Z standing for 1 to 26: column 0 is A, 25 is Z, 26 is
  // AA and 701 is ZZ; the n - 1 steps keep Z from carrying the way a zero digit would.
  for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
  return name;
}

QString escaped(const QString &text) {
  // toHtmlEscaped turns <, >, & and the double quote into entities, which covers both element text
  // and the formatCode attribute.
  QString out = text.toHtmlEscaped();
  // Control characters other than tab and line breaks are not allowed in XML.
  out.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
  return out;
}

// The C locale keeps the decimal separator a point whatever the user's locale, and
// FloatingPointShortest gives the shortest text that reads back as the same double.
QString number(double value) { return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest); }

// Fixed package parts: the content types, the root relationship to the workbook, one sheet named
// Sheet1, and the workbook's links, rId1 to the sheet and rId2 to the styles.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";
const char kPackageRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
const char kWorkbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char kWorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

} // namespace

void XlsxSheet::newRow() {
  // Closes the open row unless this is the first one; sheetXml closes the last row.
  if (rows_ > 0) cells_ += QStringLiteral("</row>");
  ++rows_;
  column_ = 0;
  // Rows are numbered from 1, so a cell added before the first newRow would get row number 0.
  cells_ += QStringLiteral("<row r=\"%1\">").arg(rows_);
}

void XlsxSheet::addCell(const QString &attributes, const QString &content) {
  // The last two arguments are filled in a single arg call, so a percent sign followed by a digit
  // inside the cell's content is not taken for a placeholder.
  cells_ += QStringLiteral("<c r=\"%1%2\"%3>%4</c>").arg(columnName(column_++)).arg(rows_).arg(attributes, content);
}

void XlsxSheet::addHeading(const QString &text) {
  // Style 1 is the bold font. Text is written inline, so the workbook needs no shared-string part,
  // and xml:space keeps leading and trailing spaces.
  addCell(QStringLiteral(" s=\"1\" t=\"inlineStr\""), QStringLiteral("<is><t xml:space=\"preserve\">%1</t></is>").arg(escaped(text)));
}

void XlsxSheet::addText(const QString &text) {
  addCell(QStringLiteral(" t=\"inlineStr\""), QStringLiteral("<is><t xml:space=\"preserve\">%1</t></is>").arg(escaped(text)));
}

void XlsxSheet::addNumber(double value, const QString &numberFormat) {
  // Infinity and NaN cannot be stored as a numeric value, so their text goes in as a string cell.
  if (!std::isfinite(value)) return addText(number(value));
  // A blank format adds no s attribute, which leaves the default style 0; any other format is
  // trimmed and then looked up or added.
  const QString styled = numberFormat.trimmed().isEmpty() ? QString() : QStringLiteral(" s=\"%1\"").arg(style(numberFormat.trimmed()));
  addCell(styled, QStringLiteral("<v>%1</v>").arg(number(value)));
}

void XlsxSheet::addDate(const QDate &date) {
  // Dates use the first preset format, style 2, and are written as the serial day at midnight;
  // date-times use style 3.
  addCell(QStringLiteral(" s=\"%1\"").arg(style(numberFormats_[0])), QStringLiteral("<v>%1</v>").arg(number(serialDay(QDateTime(date, QTime(0, 0))))));
}

void XlsxSheet::addDateTime(const QDateTime &stamp) {
  addCell(QStringLiteral(" s=\"%1\"").arg(style(numberFormats_[1])), QStringLiteral("<v>%1</v>").arg(number(serialDay(stamp))));
}

void XlsxSheet::addBoolean(bool value) { addCell(QStringLiteral(" t=\"b\""), value ? QStringLiteral("<v>1</v>") : QStringLiteral("<v>0</v>")); }

// No element is written; the next cell's reference simply skips a column letter.
void XlsxSheet::addEmpty() { ++column_; }

int XlsxSheet::style(const QString &numberFormat) {
  // Each format is kept once, and a repeated format reuses its index. The first new format, e.g.
  // "0.000#", lands at index 2, which makes it style 4 with numFmtId 166.
  qsizetype at = numberFormats_.indexOf(numberFormat);
  if (at < 0) {
    numberFormats_ << numberFormat;
    at = numberFormats_.size() - 1;
  }
  return kFirstFormatStyle + int(at);
}

QString XlsxSheet::stylesXml() const {
  QString formats, styles;
  for (int i = 0; i < numberFormats_.size(); ++i) {
    // The numFmt and xf entries are built in the same order, so the xf at cellXfs position 2 + i
    // refers to numFmtId 164 + i.
    formats += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(kFirstCustomFormat + i).arg(escaped(numberFormats_[i]));
    styles += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>")
                  .arg(kFirstCustomFormat + i);
  }
  // Font 1 is the bold font used by style 1; the cellXfs count is the two fixed styles plus one
  // per format.
  return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                        R"(<numFmts count="%1">%2</numFmts>)"
                        R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
                        R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
                        R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
                        R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
                        R"(<cellXfs count="%3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
                        R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>%4</cellXfs>)"
                        R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
                        R"(</styleSheet>)")
      .arg(numberFormats_.size())
      .arg(formats)
      .arg(kFirstFormatStyle + numberFormats_.size())
      .arg(styles);
}

QString XlsxSheet::sheetXml() const {
  return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                        R"(<sheetData>%1</sheetData></worksheet>)")
      .arg(rows_ > 0 ? cells_ + QStringLiteral("</row>") : QString());
}

void XlsxSheet::save(const QString &path) const {
  const auto failed = [&](const QString &why) {
    return ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, why));
  };
  const QList<std::pair<const char *, QByteArray>> parts{
      {"[Content_Types].xml", QByteArray(kContentTypes)},  {"_rels/.rels", QByteArray(kPackageRels)},
      {"xl/workbook.xml", QByteArray(kWorkbook)},          {"xl/_rels/workbook.xml.rels", QByteArray(kWorkbookRels)},
      {"xl/styles.xml", stylesXml().toUtf8()},             {"xl/worksheets/sheet1.xml", sheetXml().toUtf8()}};
  // Written beside the file and renamed at the end, so a failure leaves no half workbook.
  const QString partial = path + QStringLiteral(".part");
  int error = 0;
  // ZIP_TRUNCATE empties any .part file left behind by an earlier run.
  zip_t *zip = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) {
    zip_error_t e;
    // zip_open reports failure only as a code, which is turned into text through a zip_error_t.
    zip_error_init_with_code(&e, error);
    const QString why = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    throw failed(why);
  }
  for (const auto &[name, bytes] : parts) {
    // With a last argument of 0, libzip neither copies nor frees the buffer; it reads the buffer
    // at zip_close, so parts must stay alive until then.
    zip_source_t *source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source || zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that zip_file_add refused still belongs to the caller, so it is freed here;
      // discarding the archive and removing the partial file leaves nothing behind.
      if (source) zip_source_free(source);
      const QString why = QString::fromUtf8(zip_strerror(zip));
      zip_discard(zip);
      QFile::remove(partial);
      throw failed(why);
    }
  }
  if (zip_close(zip) < 0) {  // the parts are read here, while they still live
    const QString why = QString::fromUtf8(zip_strerror(zip));
    // A failed zip_close leaves the archive open, so it is discarded to release it.
    zip_discard(zip);
    QFile::remove(partial);
    throw failed(why);
  }
  // QFile::rename does not replace an existing file, so the old file is removed first.
  QFile::remove(path);
  if (!QFile::rename(partial, path)) {
    QFile::remove(partial);
    throw failed(QStringLiteral("it cannot be replaced"));
  }
}

} // namespace quenda::reports
