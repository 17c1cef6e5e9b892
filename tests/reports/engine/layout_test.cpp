/*
 * Lays out report templates over a small orders database with layoutReport and checks the result
 * against the draw items of each page. The draw items are read through the fixture's texts,
 * allTexts and find helpers. The tests cover band and item positions, page breaks with a second
 * pass for the page count, group totals, keep-together, nested detail pipelines, subreports, memos
 * split across pages, expressions, error messages, reprinted headings, and text that is cut short
 * or wrapped. Positions are in millimetres on a Letter page with 6.35 mm margins.
 */
#include "report_fixture.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_functions.h"
#include "reports/engine/template_xml.h"
#include "reports/engine/text_measure.h"

using namespace quenda::reports;
using namespace quenda::reports::test;

namespace {

// Sorts the bands so each test may list them in any order.
ReportTemplate report(QVector<Band> bands) {
  ReportTemplate t;
  t.bands = std::move(bands);
  t.sortBands();
  return t;
}

// An 8 mm footer whose page number item sits 1 mm below the footer's top edge.
Band pageFooter() {
  return band(BandType::PageFooter, 8, {item("System", "PageNo", {0, 1, 60, 6}, {{"value", "PageNofM"}})});
}

// The left margin is the same 6.35 mm, so x positions in the tests also start at kTop.
constexpr double kTop = 6.35;
// The body ends at 273.05 mm, the page height of 279.4 mm less the bottom margin.
constexpr double kBottom = 279.4 - 6.35;

} // namespace

TEST_F(ReportTest, ListPlacesBandsAndItemsAtTheirPositions) {
  addOrder("North", 1, "Acme", 10);
  addOrder("North", 2, "Bolt", 20);
  addOrder("South", 3, "Cog", 5);
  openOrders();
  const ReportTemplate t = report({band(BandType::PageHeader, 10, {text("Heading", {0, 0, 50, 6}, "Orders")}),
                                   band(BandType::Detail, 6, {field("Customer", {10, 0, 40, 6}, "CUSTOMER")}),
                                   pageFooter()});
  const LaidOutReport r = layoutReport(t, data);
  ASSERT_EQ(r.pageCount(), 1);
  EXPECT_EQ(texts(r, 0), QStringList({"Orders", "Acme", "Bolt", "Cog", "Page 1 of 1"}));
  // The page header starts at the top-left margin corner.
  EXPECT_EQ(find(r, 0, "Orders")->rect, QRectF(kTop, kTop, 50, 6));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(find(r, 0, QStringList{"Acme", "Bolt", "Cog"}[i])->rect, QRectF(kTop + 10, kTop + 10 + 6 * i, 40, 6));
  // The footer band starts 8 mm above the body end, and its item 1 mm lower.
  EXPECT_DOUBLE_EQ(find(r, 0, "Page 1 of 1")->rect.top(), kBottom - 8 + 1);
}

TEST_F(ReportTest, PagesBreakWhereTheBodyIsFullAndCountInASecondPass) {
  db.begin();
  for (int i = 1; i <= 100; ++i) addOrder("North", i, QStringLiteral("C%1").arg(i, 3, 10, QChar('0')), i);
  db.commit();
  openOrders();
  data.firstPageNumber = 5;
  const ReportTemplate t = report({band(BandType::PageHeader, 10, {text("Heading", {0, 0, 50, 6}, "Orders")}),
                                   band(BandType::Detail, 6, {field("Customer", {0, 0, 40, 6}, "CUSTOMER")}),
                                   pageFooter()});
  // Three pages of 41, 41 and 18 rows hold the 100 orders.
  const LaidOutReport r = layoutReport(t, data);
  // (273.05 - 8 - 16.35) / 6 = 41 rows a page.
  ASSERT_EQ(r.pageCount(), 3);
  // 273.05 less the 8 mm footer and the 16.35 mm header end leaves 248.7 mm, and 248.7 / 6 =
  // 41.45, so 41 whole rows fit on a page.
  const int rowsPerPage[] = {41, 41, 18};
  int next = 1;
  for (int p = 0; p < 3; ++p) {
    const QStringList page = texts(r, p);
    ASSERT_EQ(page.size(), rowsPerPage[p] + 2) << p;
    EXPECT_EQ(page.front(), "Orders");
    // Numbering starts at 5 and there are three pages, so the total is 5 + 3 - 1 = 7. This total
    // is known only after all pages exist.
    EXPECT_EQ(page.back(), QStringLiteral("Page %1 of 7").arg(5 + p));
    EXPECT_EQ(page[1], QStringLiteral("C%1").arg(next, 3, 10, QChar('0')));
    // Each page's first row starts right under the 10 mm page header.
    EXPECT_DOUBLE_EQ(find(r, p, page[1])->rect.top(), kTop + 10);
    next += rowsPerPage[p];
  }
}

TEST_F(ReportTest, GroupFootersShowTheGroupsLastRecordAndTheirTotals) {
  addOrder("North", 1, "Acme", 10);
  addOrder("North", 2, "Bolt", 20.5);
  addOrder("South", 3, "Cog", 5);
  openOrders();
  Band header = band(BandType::GroupHeader, 6, {field("Area", {0, 0, 30, 6}, "AREA")}, "Area");
  header.groupExpression = "AREA";
  const ReportTemplate t = report(
      {header, band(BandType::Detail, 6, {field("Customer", {10, 0, 40, 6}, "CUSTOMER")}),
       band(BandType::GroupFooter, 6,
            {field("FooterArea", {0, 0, 30, 6}, "AREA"), total("AreaSum", {40, 0, 20, 6}, "Sum", "AMOUNT", "Group"),
             total("AreaCount", {70, 0, 20, 6}, "Count", "", "Group"),
             total("RunningMax", {100, 0, 20, 6}, "Max", "CUSTOMER", "Report")},
            "Area"),
       band(BandType::Summary, 6, {total("GrandSum", {40, 0, 20, 6}, "Sum", "AMOUNT", "Report")})});
  // Footer fields show the group's last record, so North's footer shows Bolt. Group sums and
  // counts reset for each group: 30.5 and 2 for North, 5 and 1 for South. The Report-scope Max
  // over CUSTOMER runs across groups and compares text, giving Bolt and then Cog. The summary sums
  // all three orders to 35.5.
  const LaidOutReport r = layoutReport(t, data);
  EXPECT_EQ(allTexts(r), QStringList({"North", "Acme", "Bolt", "North", "30.5", "2", "Bolt", "South", "Cog", "South", "5",
                                      "1", "Cog", "35.5"}));
}

TEST_F(ReportTest, KeepTogetherAndGroupHeadersMoveToTheNextPage) {
  struct Case {
    int rowsInFirstGroup;
    bool keepTogether;
    int pageOfSecondGroup;
  };
  // Bands of 10 (header), 50 (detail), 10 (footer) on a 266.7 mm body.
  const Case cases[] = {
      {3, false, 0},  // 170 used: the second group starts below the first
      {3, true, 1},   // it would not fit whole (120 > 96.7): it moves
      {4, false, 1},  // 220 used: its header would be alone at the page end
  };
  // Each case rebuilds the table and pipelines so the cases do not share rows.
  for (const Case &c : cases) {
    db.exec("DELETE FROM ORDERS");
    // Group A gets 1 to 4 rows depending on the case, and group B always gets two rows.
    for (int i = 0; i < c.rowsInFirstGroup; ++i) addOrder("A", i + 1, "a", 1);
    for (int i = 0; i < 2; ++i) addOrder("B", i + 10, "b", 1);
    queries.clear();
    openOrders();
    Band header = band(BandType::GroupHeader, 10, {field("Area", {0, 0, 30, 6}, "AREA")}, "Area");
    header.groupExpression = "AREA";
    header.keepTogether = c.keepTogether;
    const ReportTemplate t = report({header, band(BandType::Detail, 50, {field("Customer", {0, 0, 40, 6}, "CUSTOMER")}),
                                     band(BandType::GroupFooter, 10, {text("End", {0, 0, 30, 6}, "end")}, "Area")});
    const LaidOutReport r = layoutReport(t, data);
    // -1 remains if no page holds group B's area text.
    int page = -1;
    for (int p = 0; p < r.pageCount(); ++p)
      if (texts(r, p).contains("B")) page = p;
    EXPECT_EQ(page, c.pageOfSecondGroup) << c.rowsInFirstGroup << " " << c.keepTogether;
    // When group B moves, its header must open the new page.
    if (c.pageOfSecondGroup > 0) {
      EXPECT_EQ(texts(r, page).first(), "B");
    }
  }
}

TEST_F(ReportTest, NestedDetailsFollowTheirMastersRecords) {
  addOrder("North", 1, "Acme", 10);
  addOrder("North", 2, "Bolt", 20);
  addOrder("South", 3, "Cog", 5);
  addItem(1, 1, "Bolt M6", 4);
  addItem(1, 2, "Nut M6", 6);
  addItem(3, 1, "Washer", 2);
  addRemark(1, 2, "Zinc plated");
  addRemark(1, 2, "Rush");
  addRemark(3, 1, "Spare");
  openOrders();
  // Remarks link to Items on two fields, ORDER_NO and LINE, separated by a semicolon.
  open("Items", "SELECT * FROM ITEMS ORDER BY ORDER_NO, LINE", "Master", "ORDER_NO");
  open("Remarks", "SELECT * FROM REMARKS ORDER BY REMARK", "Items", "ORDER_NO;LINE");
  const ReportTemplate t = report(
      {band(BandType::Detail, 6, {field("Customer", {0, 0, 40, 6}, "CUSTOMER")}),
       band(BandType::SubDetailHeader, 6, {text("PartsHeading", {10, 0, 40, 6}, "Parts:")}, "Items"),
       band(BandType::SubDetail, 6, {field("Part", {10, 0, 40, 6}, "PART")}, "Items"),
       band(BandType::SubDetailFooter, 6,
            {total("Quantity", {10, 0, 40, 6}, "Sum", "QTY", "Band"), field("Owner", {60, 0, 40, 6}, "CUSTOMER")}, "Items"),
       band(BandType::SubDetail, 6, {field("Remark", {20, 0, 40, 6}, "REMARK")}, "Remarks")});
  const LaidOutReport r = layoutReport(t, data);
  EXPECT_EQ(allTexts(r), QStringList({"Acme", "Parts:", "Bolt M6", "Nut M6", "Rush", "Zinc plated", "10", "Acme", "Bolt",
                                      "Cog", "Parts:", "Washer", "Spare", "2", "Cog"}));
  // Remark bands keep their own x offset of 20 within the page margin.
  EXPECT_DOUBLE_EQ(find(r, 0, "Rush")->rect.left(), kTop + 20);
}

TEST_F(ReportTest, SubReportPrintsANestedTemplateBelowItsBand) {
  addOrder("North", 1, "Acme", 10);
  addOrder("North", 2, "Bolt", 20);
  addItem(2, 1, "Gear", 1);
  addItem(2, 2, "Shaft", 1);
  openOrders();
  open("Items", "SELECT * FROM ITEMS ORDER BY ORDER_NO, LINE", "Master", "ORDER_NO");
  const ReportTemplate nested = report({band(BandType::ColumnHeader, 5, {text("Col", {0, 0, 20, 5}, "Part")}),
                                        band(BandType::Detail, 5, {field("Part", {0, 0, 40, 5}, "PART")})});
  const ReportTemplate t = report({band(BandType::Detail, 6,
                                        {field("Customer", {0, 0, 40, 6}, "CUSTOMER"),
                                         item("SubReport", "Parts", {30, 0, 100, 6}, {{"pipeline", "Items"}, {"template", saveTemplate(nested)}})})});
  // The nested template's column header prints even for Acme, which has no items. Its rows are
  // placed at the subreport item's x offset of 30.
  const LaidOutReport r = layoutReport(t, data);
  EXPECT_EQ(allTexts(r), QStringList({"Acme", "Part", "Bolt", "Part", "Gear", "Shaft"}));
  EXPECT_DOUBLE_EQ(find(r, 0, "Gear")->rect.left(), kTop + 30);
}

TEST_F(ReportTest, LongMemoSplitsAcrossPagesWithoutLosingALine) {
  QStringList paragraphs;
  // 120 wrapping paragraphs are far more than one page can hold.
  for (int i = 1; i <= 120; ++i) paragraphs << QStringLiteral("Paragraph %1 of the inspection notes, long enough to wrap once or twice on a line of eighty millimetres.").arg(i);
  const QString notes = paragraphs.join('\n');
  addOrder("North", 1, "Acme", 10, notes);
  openOrders();
  ReportItem memo = item("Memo", "Notes", {0, 0, 80, 5}, {{"field", "NOTES"}});
  // stretch lets the memo grow past its 5 mm height; word wrap breaks lines at the column width.
  memo.stretch = true;
  memo.style.wordWrap = true;
  ReportItem after = text("After", {0, 6, 30, 5}, "End of notes");
  // shift moves this text down by as much as the memo grows, so it ends up after the last memo
  // line.
  after.shift = true;
  const ReportTemplate t = report({band(BandType::PageHeader, 10, {text("Heading", {0, 0, 50, 6}, "Orders")}),
                                   band(BandType::Detail, 11, {field("Customer", {90, 0, 40, 5}, "CUSTOMER"), memo, after}),
                                   pageFooter()});
  const LaidOutReport r = layoutReport(t, data);
  ASSERT_GE(r.pageCount(), 3);
  QStringList printed;
  for (int p = 0; p < r.pageCount(); ++p) {
    for (const DrawItem &d : r.pages[size_t(p)].items) {
      if (d.band == BandType::Detail) {
        // No detail piece may cross into the 8 mm page footer; 1e-6 allows for rounding.
        EXPECT_LE(d.rect.bottom(), kBottom - 8 + 1e-6) << p;
      }
      // Memo pieces carry the Lines flag; joining their lines across all pages rebuilds the whole
      // memo.
      if (d.flags & DrawItem::Lines) printed << d.text.split('\n');
    }
    EXPECT_EQ(texts(r, p).first(), "Orders");
    EXPECT_EQ(texts(r, p).last(), QStringLiteral("Page %1 of %2").arg(p + 1).arg(r.pageCount()));
  }
  // The wrap width is the 80 mm column less 0.4 mm of padding on each side; no line may be lost or
  // doubled where the memo splits between pages.
  EXPECT_EQ(printed, wrapText(notes, memo.style.font(), 80 - 0.8));
  const QStringList last = texts(r, r.pageCount() - 1);
  // The shifted text is the last body text, just above the page number.
  EXPECT_EQ(last.at(last.size() - 2), "End of notes");
}

TEST_F(ReportTest, ExpressionsReachEveryPipelineAndRegisteredFunctions) {
  // Registered with one minimum and one maximum argument, this function returns an empty string,
  // which the cases below concatenate and print.
  registerReportFunction("GetQualStatusName", 1, 1, [](const QVariantList &) { return QVariant(QString()); });
  registerReportFunction("Twice", 1, 1, [](const QVariantList &args) { return QVariant(args.at(0).toDouble() * 2); });
  addOrder("North", 7, "Acme", 12.5);
  openOrders();
  open("Globals", "SELECT 'Inspection list' AS Title, 3 AS InitialPageNo");
  struct Case {
    QString expression;
    QString format;
    QString expected;
  };
  // Order 7 has an amount of 12.5 and is due on 8 January. Title comes from the separate Globals
  // pipeline, and Twice(7) gives 14 printed with the #,##0.00 pattern.
  const Case cases[] = {
      {"AMOUNT * 2", "", "25"},
      {"Twice(ORDER_NO)", "#,##0.00", "14.00"},
      {"UPPER(CUSTOMER) + ' / ' + Title", "", "ACME / Inspection list"},
      {"'[' + GetQualStatusName(CUSTOMER) + ']'", "", "[]"},
      {"GetQualStatusName('')", "", ""},
      {"DUE", "dd.MM.yyyy", "08.01.2024"},
  };
  for (const Case &c : cases) {
    ReportItem e = item("Expression", "Calc", {0, 0, 60, 6}, {{"expression", c.expression}, {"format", c.format}});
    const LaidOutReport r = layoutReport(report({band(BandType::Detail, 6, {e})}), data);
    EXPECT_EQ(texts(r, 0), QStringList{c.expected}) << c.expression.toStdString();
  }
}

TEST_F(ReportTest, BadItemsStopTheRunWithAMessageNamingThem) {
  addOrder("North", 1, "Acme", 10);
  openOrders();
  Band badGroup = band(BandType::GroupHeader, 6, {}, "Area");
  badGroup.groupExpression = "REGION";
  struct Case {
    QVector<Band> bands;
    QString message;
  };
  const Case cases[] = {
      {{band(BandType::Detail, 6, {field("Who", {0, 0, 30, 6}, "CLIENT")})}, "Item \"Who\" in band \"Detail\": There is no field \"CLIENT\"."},
      {{band(BandType::Detail, 6, {field("Who", {0, 0, 30, 6}, "CUSTOMER", "Ghost")})}, "Item \"Who\" in band \"Detail\": The report has no pipeline \"Ghost\"."},
      {{band(BandType::Detail, 6, {item("Expression", "Calc", {0, 0, 30, 6}, {{"expression", "AMOUNT +"}})})}, "Item \"Calc\" in band \"Detail\""},
      {{band(BandType::Detail, 6, {item("Expression", "Calc", {0, 0, 30, 6}, {{"expression", "Nope(1)"}})})}, "Unknown function"},
      {{band(BandType::Summary, 6, {total("Bad", {0, 0, 30, 6}, "Sum", "CUSTOMER", "Report")})}, "Item \"Bad\" in band \"Summary\": Sum needs a number"},
      {{band(BandType::Detail, 6, {item("Image", "Logo", {0, 0, 30, 6}, {{"data", QByteArray("not a picture")}})})}, "Item \"Logo\" in band \"Detail\": The picture cannot be decoded"},
      {{band(BandType::Detail, 6, {item("System", "When", {0, 0, 30, 6}, {{"value", "Weather"}})})}, "Item \"When\" in band \"Detail\": Unknown system value"},
      {{band(BandType::Detail, 6, {item("Gadget", "G1", {0, 0, 30, 6})})}, "Item \"G1\" in band \"Detail\": Unknown item type \"Gadget\"."},
      {{badGroup, band(BandType::Detail, 6, {})}, "Band \"Group Header [Area]\": Unknown field REGION"},
  };
  for (const Case &c : cases) {
    try {
      layoutReport(report(c.bands), data);
      ADD_FAILURE() << "no error for " << c.message.toStdString();
    } catch (const ReportError &e) {
      // Some expected messages are only a fragment from inside the full error, so a contained
      // match is also accepted.
      EXPECT_TRUE(e.message().startsWith(c.message) || e.message().contains(c.message)) << e.message().toStdString();
    }
  }
}

TEST_F(ReportTest, EmptyPipelineGivesNoRecordsAndNoPages) {
  openOrders();
  const LaidOutReport r = layoutReport(report({band(BandType::Detail, 6, {field("Customer", {0, 0, 40, 6}, "CUSTOMER")})}), data);
  // With no rows, layout sets noRecords and creates no page at all, not even headers.
  EXPECT_TRUE(r.noRecords);
  EXPECT_EQ(r.pageCount(), 0);
  EXPECT_EQ(noRecordsText(), "There are no records to print.");
}

// A group or a list that runs onto another page starts that page with its heading again,
// marked "(continued)"; the first heading and a group that starts on a page of its own are not
// marked, and a heading is not repeated once its group has ended.
TEST_F(ReportTest, ContinuationPagesRepeatGroupAndListHeadings) {
  db.begin();
  // Orders 1 and 2 are in North and order 3 in South, which makes a second group start on page 2.
  for (int i = 1; i <= 3; ++i) addOrder(i < 3 ? "North" : "South", i, QStringLiteral("Customer %1").arg(i), i);
  // 60 items under order 1 overflow the first page.
  for (int line = 1; line <= 60; ++line) addItem(1, line, QStringLiteral("Part %1").arg(line), line);
  addItem(2, 1, "Gear", 1);
  addItem(3, 1, "Shaft", 1);
  db.commit();
  openOrders();
  open("Items", "SELECT * FROM ITEMS ORDER BY ORDER_NO, LINE", "Master", "ORDER_NO");
  Band area = band(BandType::GroupHeader, 6,
                   {field("Area", {0, 0, 30, 6}, "AREA"), item("System", "More", {35, 0, 30, 6}, {{"value", "Continued"}})}, "Area");
  area.groupExpression = "AREA";
  area.reprint = true;
  Band parts = band(BandType::SubDetailHeader, 6, {text("PartHeading", {10, 0, 40, 6}, "Part"), text("QtyHeading", {60, 0, 20, 6}, "Qty")}, "Items");
  parts.reprint = true;
  const ReportTemplate t = report({band(BandType::PageHeader, 10, {text("Heading", {0, 0, 50, 6}, "Orders")}), area,
                                   band(BandType::Detail, 6, {field("Customer", {0, 0, 40, 6}, "CUSTOMER")}), parts,
                                   band(BandType::SubDetail, 6, {field("Part", {10, 0, 40, 6}, "PART", "Items")}, "Items"),
                                   pageFooter()});
  const LaidOutReport r = layoutReport(t, data);
  ASSERT_EQ(r.pageCount(), 2);
  const QStringList first = texts(r, 0), second = texts(r, 1);
  // The Continued system value prints empty on the first heading.
  EXPECT_EQ(first.mid(0, 6), QStringList({"Orders", "North", "", "Customer 1", "Part", "Qty"}));
  EXPECT_FALSE(first.contains("(continued)"));
  // Page 2 goes on with order 1's parts: area and list headings first, then the next part.
  const int lastOnFirst = first.at(first.size() - 2).mid(5).toInt();  // before the page footer
  ASSERT_GT(lastOnFirst, 20);
  // The reprinted headings come before the next part, so no item is lost or repeated at the break.
  EXPECT_EQ(second.mid(0, 6), QStringList({"Orders", "North", "(continued)", "Part", "Qty", QStringLiteral("Part %1").arg(lastOnFirst + 1)}));
  // The reprinted area header sits just under the 10 mm page header, and the parts heading follows
  // 6 mm lower.
  EXPECT_DOUBLE_EQ(find(r, 1, "(continued)")->rect.top(), kTop + 10);
  EXPECT_DOUBLE_EQ(find(r, 1, "Qty")->rect.top(), kTop + 16);
  // After order 1 its list heading is done; the next orders print theirs once, and South, a
  // group of its own, is not continued.
  const int gear = int(second.indexOf("Gear"));
  // South starts fresh on this page, so its Continued value is empty.
  EXPECT_EQ(second.mid(gear - 3, 6), QStringList({"Customer 2", "Part", "Qty", "Gear", "South", ""}));
  // There are three part headings: the reprint for order 1, then one each for orders 2 and 3.
  EXPECT_EQ(second.count("Part"), 3);
  EXPECT_EQ(second.count("(continued)"), 1);
}

// Texts that neither stretch nor wrap end with an ellipsis inside their column; stretching
// ones break into lines and keep every word.
TEST_F(ReportTest, LongTextsEndInAnEllipsisOrWrapInsideTheirColumn) {
  const QString description = "Component cooling water motor-operated isolation valve";
  addOrder("North", 1, description, 10);
  openOrders();
  ReportItem cut = field("Cut", {0, 0, 40, 5}, "CUSTOMER");
  ReportItem wrapped = field("Wrapped", {50, 0, 40, 5}, "CUSTOMER");
  wrapped.stretch = true;
  const ReportTemplate t = report({band(BandType::Detail, 5, {cut, wrapped, field("Fits", {100, 0, 40, 5}, "AREA")})});
  const LaidOutReport r = layoutReport(t, data);
  const QFont font = cut.style.font();
  const DrawItem *cutText = nullptr, *wrappedText = nullptr;
  for (const DrawItem &d : r.pages[0].items) {
    // The two items are told apart by their left edge, since both print the same field.
    if (d.rect.left() == kTop) cutText = &d;
    if (d.rect.left() == kTop + 50) wrappedText = &d;
  }
  ASSERT_TRUE(cutText && wrappedText);
  // U+2026 is the single-character ellipsis.
  EXPECT_TRUE(cutText->text.endsWith(QChar(0x2026))) << cutText->text.toStdString();
  EXPECT_TRUE(description.startsWith(cutText->text.chopped(1)));
  // The cut text, ellipsis included, must fit inside the 40 mm column less 0.4 mm of padding on
  // each side.
  EXPECT_LE(textWidthMm(font, cutText->text), 40 - 2 * 0.4);
  // Joining the wrapped lines with spaces must give back the full text, so wrapping only breaks at
  // spaces.
  EXPECT_EQ(wrappedText->text.split('\n').join(' '), description);
  EXPECT_GT(wrappedText->rect.height(), 5);
  EXPECT_NE(find(r, 0, "North"), nullptr);
}
