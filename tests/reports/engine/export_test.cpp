/*
 * Checks that a run exports the same orders report as PDF, CSV, XLSX, HTML and PNG files, and
 * inspects each output with an outside reader: the pdftotext tool, a small CSV parser, libzip for
 * the XLSX package, QTextDocument for HTML and QImage for PNG. The ExportTest fixture adds three
 * orders in two areas and builds one template with a page header, an area group, a detail row, a
 * group total and a page footer. Most tests run that template through runReport. The HTML test
 * lays the report out first and calls exportHtml itself. The last test checks that no files are
 * written when there are no records, and that a missing folder raises ReportError.
 */
#include "report_fixture.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_export.h"
#include "reports/engine/report_runner.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <zip.h>

using namespace quenda::reports;
using namespace quenda::reports::test;

namespace {

// Gives an empty array when the file cannot be opened, so a missing export shows up as a failed
// comparison rather than an exception.
QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads one entry of a zip archive through libzip. It gives an empty array if the archive cannot
// be opened or the entry is missing, which lets the tests use isEmpty() as a check that the entry
// exists.
QByteArray zipEntry(const QString &archive, const char *name) {
  int error = 0;
  zip_t *zip = zip_open(archive.toLocal8Bit().constData(), ZIP_RDONLY, &error);
  if (!zip) return {};
  QByteArray content;
  zip_stat_t st;
  if (zip_stat(zip, name, 0, &st) == 0) {
    if (zip_file_t *file = zip_fopen(zip, name, 0)) {
      content.resize(qsizetype(st.size));
      // zip_fread returns -1 on error, so the size is clamped at zero; the second resize also
      // trims the buffer to the bytes actually read.
      content.resize(qsizetype(std::max<zip_int64_t>(0, zip_fread(file, content.data(), st.size))));
      zip_fclose(file);
    }
  }
  zip_close(zip);
  return content;
}

// Splits CSV text into records of fields (quoted fields may hold commas, quotes, line breaks).
QList<QStringList> parseCsv(const QString &text) {
  // A record is closed only at a CRLF pair, so the tests rely on the export ending every line with
  // CRLF, the last one included. A lone CR or LF outside quotes stays in the field text.
  QList<QStringList> rows;
  QStringList row;
  QString fieldText;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for one literal quote. For example, "Bolt ""B"""
      // reads as Bolt "B".
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') fieldText += '"', ++i;
      else if (c == '"') quoted = false;
      else fieldText += c;
    } else if (c == '"') {
      // A quote opens quoted mode wherever it appears, even in the middle of a field.
      quoted = true;
    } else if (c == ',') {
      row << fieldText;
      fieldText.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row << fieldText;
      fieldText.clear();
      rows << row;
      row.clear();
      ++i;
    } else {
      fieldText += c;
    }
  }
  return rows;
}

class ExportTest : public ReportTest {
protected:
  // North holds Acme 10.25 and Bolt 20, so its group total is 30.25; South holds Cog alone. The
  // fixture makes even order numbers paid, so only Bolt is true, and it sets DUE to 2 to 4 January
  // for orders 1 to 3.
  void SetUp() override {
    ReportTest::SetUp();
    addOrder("North", 1, "Acme, Ltd", 10.25);
    addOrder("North", 2, "Bolt \"B\"", 20);
    addOrder("South", 3, "Cog", 5);
    openOrders();
    Band header = band(BandType::GroupHeader, 7, {field("Area", {0, 0, 30, 6}, "AREA")}, "Area");
    header.groupExpression = "AREA";
    // The check box sits furthest right at x 120, so PAID becomes the last export column.
    ReportItem paid = item("CheckBox", "Paid", {120, 1, 4, 4}, {{"field", "PAID"}});
    ReportItem amount = field("Amount", {60, 0, 30, 6}, "AMOUNT");
    amount.props["format"] = "#,##0.00";
    ReportItem customer = field("Customer", {10, 0, 45, 6}, "CUSTOMER");
    customer.style.background = QColor(230, 240, 255);
    customer.style.borders = BorderAll;
    t.name = "Orders";
    // The Line item, the page header and footer, and the group footer total print in the PDF but
    // give no CSV column.
    t.bands = {band(BandType::PageHeader, 10, {text("Heading", {0, 0, 80, 8}, "Open orders")}), header,
               band(BandType::Detail, 6,
                    {customer, amount, field("Due", {95, 0, 25, 6}, "DUE"), paid,
                     item("Line", "Rule", {0, 5.5, 130, 0.5})}),
               band(BandType::GroupFooter, 7, {item("Expression", "AreaSum", {60, 0, 30, 6}, {{"expression", "AMOUNT"}, {"aggregate", "Sum"}, {"scope", "Group"}})}, "Area"),
               band(BandType::PageFooter, 8, {item("System", "PageNo", {0, 1, 60, 6}, {{"value", "PageNofM"}})})};
    // Puts the bands into the order the layout expects, whatever order they were listed in.
    t.sortBands();
  }
  ReportTemplate t;
  TestDir out;
};

} // namespace

TEST_F(ExportTest, PdfHoldsSelectableText) {
  const QString path = out.file("orders.pdf");
  const RunResult result = runReport(t, data, ExportFormat::Pdf, path);
  ASSERT_FALSE(result.noRecords);
  QProcess pdftotext;
  // -layout keeps the page's row order in the text, and "-" sends it to standard output rather
  // than a file.
  pdftotext.start("pdftotext", {"-layout", path, "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  // 30.25 is the North group sum, and 01/02/2024 is Acme's due date as the report prints it.
  for (const char *expected : {"Open orders", "North", "Acme, Ltd", "Bolt \"B\"", "10.25", "30.25", "01/02/2024", "South", "Page 1 of 1"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // Rows keep their order on the page.
  EXPECT_LT(text.indexOf("Acme"), text.indexOf("Bolt"));
  // The North group footer total must come before the South group header.
  EXPECT_LT(text.indexOf("30.25"), text.indexOf("South"));
}

TEST_F(ExportTest, CsvHasOneLinePerDetailRecordWithItsGroup) {
  const QString path = out.file("orders.csv");
  ASSERT_FALSE(runReport(t, data, ExportFormat::Csv, path).noRecords);
  const QList<QStringList> rows = parseCsv(QString::fromUtf8(readFile(path)));
  // One heading record plus one record for each of the three orders.
  ASSERT_EQ(rows.size(), 4);
  // The group field leads, then the detail items from left to right: Customer at x 10, Amount at
  // 60, Due at 95 and Paid at 120.
  EXPECT_EQ(rows[0], QStringList({"AREA", "CUSTOMER", "AMOUNT", "DUE", "PAID"}));
  EXPECT_EQ(rows[1], QStringList({"North", "Acme, Ltd", "10.25", "01/02/2024", "False"}));
  // The #,##0.00 format turns 20 into 20.00, and PAID prints as True or False.
  EXPECT_EQ(rows[2], QStringList({"North", "Bolt \"B\"", "20.00", "01/03/2024", "True"}));
  EXPECT_EQ(rows[3], QStringList({"South", "Cog", "5.00", "01/04/2024", "False"}));
}

TEST_F(ExportTest, CsvGivesOneLinePerSubDetailRecordUnderItsMaster) {
  addItem(1, 1, "Bolt M6", 4);
  addItem(1, 2, "Nut M6", 6);
  addItem(3, 1, "Washer", 2);
  // Items is a detail pipeline of Master, linked by ORDER_NO.
  open("Items", "SELECT * FROM ITEMS ORDER BY ORDER_NO, LINE", "Master", "ORDER_NO");
  ReportTemplate steps;
  steps.bands = {band(BandType::Detail, 6, {field("Customer", {0, 0, 40, 6}, "CUSTOMER"), field("Number", {45, 0, 10, 6}, "ORDER_NO")}),
                 band(BandType::SubDetailHeader, 6, {text("PartsHeading", {10, 0, 40, 6}, "Parts:")}, "Items"),
                 band(BandType::SubDetail, 6,
                      {field("Qty", {60, 0, 20, 6}, "QTY", "Items"), field("Part", {10, 0, 40, 6}, "PART", "Items"),
                       field("Owner", {90, 0, 20, 6}, "CUSTOMER", "Master"), field("Order", {110, 0, 20, 6}, "ORDER_NO", "Items")},
                      "Items")};
  steps.sortBands();
  const QString path = out.file("parts.csv");
  // The Part column is headed Parts, taken from the "Parts:" heading above it without the colon.
  // Owner reads the master CUSTOMER that is already the first column, so it adds no column. The
  // second ORDER_NO column is named with its pipeline, Items.ORDER_NO, so the two headings stay
  // distinct.
  ASSERT_FALSE(runReport(steps, data, ExportFormat::Csv, path).noRecords);
  // An order without items keeps its line.
  EXPECT_EQ(parseCsv(QString::fromUtf8(readFile(path))),
            QList<QStringList>({{"CUSTOMER", "ORDER_NO", "Parts", "QTY", "Items.ORDER_NO"},
                                {"Acme, Ltd", "1", "Bolt M6", "4", "1"},
                                {"Acme, Ltd", "1", "Nut M6", "6", "1"},
                                {"Bolt \"B\"", "2", "", "", ""},
                                {"Cog", "3", "Washer", "2", "3"}}));
}

TEST_F(ExportTest, XlsxHasTypedCells) {
  const QString path = out.file("orders.xlsx");
  ASSERT_FALSE(runReport(t, data, ExportFormat::Xlsx, path).noRecords);
  // Only the first worksheet is checked; an empty string means the entry is missing.
  const QString sheet = QString::fromUtf8(zipEntry(path, "xl/worksheets/sheet1.xml"));
  ASSERT_FALSE(sheet.isEmpty());
  for (const char *expected : {"CUSTOMER", "Acme, Ltd", "Cog"})
    EXPECT_TRUE(sheet.contains(QString::fromUtf8(expected))) << expected;
  // The quote may be written as &quot; or as a raw quote; both are valid XML text.
  EXPECT_TRUE(QRegularExpression(R"(Bolt (&quot;|")B(&quot;|"))").match(sheet).hasMatch()) << sheet.toStdString();
  // After the group column: C2 is the amount as a number; D2 the date as a day number with a date
  // format; E3 a boolean.
  EXPECT_TRUE(QRegularExpression(R"(<c r="C2"[^>]*><v>10.25</v></c>)").match(sheet).hasMatch()) << sheet.toStdString();
  EXPECT_TRUE(QRegularExpression(R"(<c r="D2" s="\d+"><v>45293</v></c>)").match(sheet).hasMatch()) << sheet.toStdString();
  EXPECT_TRUE(QRegularExpression(R"(<c r="E3" t="b"><v>1</v></c>)").match(sheet).hasMatch()) << sheet.toStdString();
  // Four rows (a heading and three records) means no fifth row may exist.
  EXPECT_FALSE(sheet.contains("r=\"A5\""));
  // These parts must exist in the package besides the worksheet.
  for (const char *part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml"})
    EXPECT_FALSE(zipEntry(path, part).isEmpty()) << part;
}

// The export columns are headed as the report heads them, and decimals keep the scale the
// report prints them with.
TEST_F(ExportTest, ColumnsCarryTheReportsHeadingsAndDecimalsTheirScale) {
  // The table is refilled with two orders, and the earlier queries are dropped so that Master is
  // bound again to a query that sees the new rows.
  db.exec("DELETE FROM ORDERS");
  addOrder("North", 1, "Acme", 810.18);
  addOrder("North", 2, "Bolt", 0.3);
  queries.clear();
  // GROSS is computed in SQL: 810.18 * 1.1 gives 891.198 and 0.3 * 1.1 gives 0.33.
  open("Master", "SELECT AREA, ORDER_NO, CUSTOMER, AMOUNT, AMOUNT * 1.1 AS GROSS FROM ORDERS ORDER BY ORDER_NO");
  ReportItem amount = field("Amount", {60, 0, 30, 6}, "AMOUNT");
  amount.props["format"] = "0.000#";
  ReportItem gross = item("Expression", "Gross", {95, 0, 30, 6}, {{"expression", "GROSS"}});
  ReportItem number = field("Number", {0, 0, 12, 6}, "ORDER_NO");
  number.props["heading"] = "Order no.";
  ReportTemplate headed;
  headed.bands = {band(BandType::PageHeader, 12,
                       {text("Title", {0, 0, 200, 6}, "All orders of the year"), text("H1", {15, 6, 40, 6}, "Customer"),
                        text("H2", {60, 6, 30, 6}, "Amount:"), text("H3", {95, 6, 20, 6}, "Gross")}),
                  band(BandType::Detail, 6, {number, field("Customer", {15, 0, 40, 6}, "CUSTOMER"), amount, gross})};
  headed.sortBands();
  const QString csvPath = out.file("headed.csv");
  ASSERT_FALSE(runReport(headed, data, ExportFormat::Csv, csvPath).noRecords);
  // Order no. comes from the item's heading property. Customer, Amount and Gross come from page
  // header texts above the columns, with the trailing colon dropped from "Amount:". The wide title
  // is not used as a heading. The 0.000# pattern prints 810.18 as 810.180 and 0.3 as 0.300.
  EXPECT_EQ(parseCsv(QString::fromUtf8(readFile(csvPath))),
            QList<QStringList>({{"Order no.", "Customer", "Amount", "Gross"},
                                {"1", "Acme", "810.180", "891.198"},
                                {"2", "Bolt", "0.300", "0.33"}}));
  const QString xlsxPath = out.file("headed.xlsx");
  ASSERT_FALSE(runReport(headed, data, ExportFormat::Xlsx, xlsxPath).noRecords);
  const QString sheet = QString::fromUtf8(zipEntry(xlsxPath, "xl/worksheets/sheet1.xml"));
  const QString styles = QString::fromUtf8(zipEntry(xlsxPath, "xl/styles.xml"));
  // The XLSX headings match the CSV ones.
  EXPECT_TRUE(sheet.contains(">Order no.<") && sheet.contains(">Amount<")) << sheet.toStdString();
  // The amount as the number stored, shown with the report's pattern.
  EXPECT_TRUE(QRegularExpression(R"(<c r="C2" s="\d+"><v>810.18</v></c>)").match(sheet).hasMatch()) << sheet.toStdString();
  // The cell keeps the raw number, and the report's pattern is carried as a number format in the
  // styles part.
  EXPECT_TRUE(styles.contains("formatCode=\"0.000#\"")) << styles.toStdString();
  EXPECT_TRUE(QRegularExpression(R"(<c r="D2"><v>891.198</v></c>)").match(sheet).hasMatch()) << sheet.toStdString();
  // Guards against long runs of binary rounding digits in the written numbers.
  EXPECT_FALSE(sheet.contains("99999")) << sheet.toStdString();
}

TEST_F(ExportTest, HtmlIsOneSelfContainedFileInBothLayouts) {
  const LaidOutReport pages = layoutReport(t, data);
  for (HtmlLayout layout : {HtmlLayout::Pages, HtmlLayout::Continuous}) {
    // Both layouts write to the same path, so each pass reads only the file it has just written.
    const QString path = out.file("orders.html");
    exportHtml(pages, path, layout, "Orders");
    const QString html = QString::fromUtf8(readFile(path));
    // Any http source would make the page depend on an outside resource.
    EXPECT_FALSE(html.contains("src=\"http")) << "no outside resources";
    QTextDocument doc;
    doc.setHtml(html);
    const QString plain = doc.toPlainText();
    for (const char *expected : {"Open orders", "Acme, Ltd", "Bolt \"B\"", "30.25", "Page 1 of 1"})
      EXPECT_TRUE(plain.contains(QString::fromUtf8(expected))) << expected;
    // The report has one page, so both layouts must hold exactly one page block.
    EXPECT_EQ(html.count("class=\"page\""), 1);
  }
}

TEST_F(ExportTest, PngWritesOnePicturePerPage) {
  // 37 more orders bring the total to 40, which needs a second page.
  for (int i = 4; i <= 40; ++i) addOrder("West", i, QStringLiteral("Customer %1").arg(i), i);
  queries.clear();
  openOrders();
  const RunResult result = runReport(t, data, ExportFormat::Png, out.file("orders.png"));
  ASSERT_EQ(result.pages, 2);
  // Each page goes to its own file, named by adding _1, _2 and so on to the given name.
  ASSERT_EQ(result.files, QStringList({out.file("orders_1.png"), out.file("orders_2.png")}));
  const QImage first(result.files[0]);
  EXPECT_EQ(first.size(), QSize(1275, 1650));  // Letter at 150 dpi
  // Something is drawn where the heading sits, nothing in the right margin.
  auto dark = [&](QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) count += qGray(first.pixel(x, y)) < 128;
    return count;
  };
  // At 150 dpi the 6.35 mm margin is about 37 px, so this box covers the start of the heading
  // text.
  EXPECT_GT(dark(QRect(37, 37, 300, 47)), 50);
  // The last 35 px are about 5.9 mm, inside the 6.35 mm right margin, so they must stay blank.
  EXPECT_EQ(dark(QRect(1240, 0, 35, 1650)), 0);
}

TEST_F(ExportTest, EmptyReportWritesNothingAndUnwritableFilesAreRefused) {
  db.exec("DELETE FROM ORDERS");
  queries.clear();
  openOrders();
  for (const char *name : {"none.pdf", "none.csv", "none.xlsx", "none.html", "none.png"}) {
    // formatOfFile picks the format from the file name's extension.
    const RunResult result = runReport(t, data, *formatOfFile(name), out.file(name));
    EXPECT_TRUE(result.noRecords) << name;
    EXPECT_TRUE(result.files.isEmpty());
  }
  // Hidden files are listed too, so no temporary file may be left behind either.
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  addOrder("North", 1, "Acme", 1);
  queries.clear();
  openOrders();
  // The missing subfolder is never created, so each format must fail to write and raise
  // ReportError.
  for (const char *name : {"orders.pdf", "orders.csv", "orders.xlsx", "orders.html"})
    EXPECT_THROW(runReport(t, data, *formatOfFile(name), out.file(QStringLiteral("missing/") + name)), ReportError) << name;
}
