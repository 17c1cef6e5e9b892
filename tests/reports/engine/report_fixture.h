/*
 * Provides the shared gtest fixture and small builders for report tests. ReportTest sets up a
 * database in a temporary directory with ORDERS, ITEMS and REMARKS tables. It fills them through
 * addOrder, addItem and addRemark, opens queries as named pipelines in the ReportData passed to
 * layout and export, and reads laid-out pages back as sorted text lists. Tests must add rows
 * before opening the pipelines that read them. After changing rows they clear queries and open
 * them again.
 */
#pragma once
#include "db/catalog.h"
#include "db/connection.h"
#include "db/query.h"
#include "reports/engine/report_data.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_template.h"
#include "support/temp_dir.h"
#include <QDate>
#include <gtest/gtest.h>
#include <memory>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace quenda::reports::test {

// Items and bands written briefly.
inline ReportItem item(const QString &type, const QString &name, QRectF rect, QVariantMap props = {}) {
  // Builds a bare item of any type; the helpers below fill the props each item type reads.
  ReportItem i;
  i.type = type;
  i.name = name;
  i.rect = rect;
  i.props = std::move(props);
  return i;
}
inline ReportItem text(const QString &name, QRectF rect, const QString &value) {
  return item(QStringLiteral("Text"), name, rect, {{"text", value}});
}
// An empty pipeline means the band's own data source is used.
inline ReportItem field(const QString &name, QRectF rect, const QString &fieldName, const QString &pipeline = {}) {
  return item(QStringLiteral("Field"), name, rect, {{"field", fieldName}, {"pipeline", pipeline}});
}
// Builds an Expression item with an aggregate. The count total passes an empty expression, and
// scope is a name such as Group, Band or Report.
inline ReportItem total(const QString &name, QRectF rect, const QString &function, const QString &expression,
                        const QString &scope) {
  return item(QStringLiteral("Expression"), name, rect,
              {{"expression", expression}, {"aggregate", function}, {"scope", scope}});
}
// The key names the group for group headers and footers, and the pipeline for every other band
// type.
inline Band band(BandType type, double height, QVector<ReportItem> items, const QString &key = {}) {
  Band b;
  b.type = type;
  b.height = height;
  b.items = std::move(items);
  if (type == BandType::GroupHeader || type == BandType::GroupFooter) b.group = key;
  else b.pipeline = key;
  return b;
}

// A small order database: ORDERS by area, their ITEMS, and NOTES per item.
class ReportTest : public ::testing::Test {
protected:
  // Field specs read name, type, length and decimals, separated by |.
  void SetUp() override {
    db.setPath(dir.path());
    db.connectDatabase();
    auto &catalog = db.catalog();
    using db::parseFieldSpec;
    catalog.createTable("ORDERS", {parseFieldSpec("AREA|CHARACTER|10|0"), parseFieldSpec("ORDER_NO|INTEGER|4|0"),
                                   parseFieldSpec("CUSTOMER|CHARACTER|30|0"), parseFieldSpec("AMOUNT|NUMERIC|12|2"),
                                   parseFieldSpec("DUE|DATE|8|0"), parseFieldSpec("PAID|LOGICAL|1|0"),
                                   parseFieldSpec("NOTES|MEMO|10|0")});
    catalog.createTable("ITEMS", {parseFieldSpec("ORDER_NO|INTEGER|4|0"), parseFieldSpec("LINE|INTEGER|4|0"),
                                  parseFieldSpec("PART|CHARACTER|20|0"), parseFieldSpec("QTY|INTEGER|4|0")});
    catalog.createTable("REMARKS", {parseFieldSpec("ORDER_NO|INTEGER|4|0"), parseFieldSpec("LINE|INTEGER|4|0"),
                                    parseFieldSpec("REMARK|CHARACTER|40|0")});
  }

  void addOrder(const QString &area, int number, const QString &customer, double amount, const QString &notes = {}) {
    // DUE is 2 January for order 1 and moves one day per number, wrapping every 28 orders; PAID is
    // true for even order numbers.
    db.exec("INSERT INTO ORDERS (AREA, ORDER_NO, CUSTOMER, AMOUNT, DUE, PAID, NOTES) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {area, number, customer, amount, QDate(2024, 1, number % 28 + 1).toString(Qt::ISODate), number % 2 == 0, notes});
  }
  void addItem(int order, int line, const QString &part, int qty) {
    db.exec("INSERT INTO ITEMS (ORDER_NO, LINE, PART, QTY) VALUES (?, ?, ?, ?)", {order, line, part, qty});
  }
  void addRemark(int order, int line, const QString &remark) {
    db.exec("INSERT INTO REMARKS (ORDER_NO, LINE, REMARK) VALUES (?, ?, ?)", {order, line, remark});
  }

  // Opens a query and binds it as a pipeline (master when masterName is empty).
  db::Query &open(const QString &name, const QString &sql, const QString &masterName = {}, const QString &link = {}) {
    // The queries are held through unique_ptr so their addresses stay fixed when the vector grows,
    // because data keeps pointers to them.
    queries.push_back(std::make_unique<db::Query>(db));
    db::Query &q = *queries.back();
    q.setSql(sql);
    q.open();
    // A link such as "ORDER_NO;LINE" joins a detail to its master on several fields.
    if (masterName.isEmpty()) data.addPipeline(name, &q);
    else data.addDetailPipeline(name, &q, masterName, link);
    return q;
  }
  void openOrders() { open("Master", "SELECT * FROM ORDERS ORDER BY AREA, ORDER_NO"); }

  // Texts of a page, top to bottom, left to right.
  static QStringList texts(const LaidOutReport &report, int page) {
    // Only Text draw items are kept; lines, boxes and pictures are skipped.
    std::vector<const DrawItem *> items;
    for (const DrawItem &d : report.pages.at(size_t(page)).items)
      if (d.kind == DrawItem::Kind::Text) items.push_back(&d);
    // A stable sort keeps the drawing order for items at the same position.
    std::stable_sort(items.begin(), items.end(), [](auto *a, auto *b) {
      return std::pair(a->rect.top(), a->rect.left()) < std::pair(b->rect.top(), b->rect.left());
    });
    QStringList list;
    for (auto *d : items) list << d->text;
    return list;
  }
  static QStringList allTexts(const LaidOutReport &report) {
    QStringList list;
    for (int p = 0; p < report.pageCount(); ++p) list << texts(report, p);
    return list;
  }
  // Returns the first item on the page whose text matches exactly, of any kind, or nullptr when
  // none does.
  static const DrawItem *find(const LaidOutReport &report, int page, const QString &text) {
    for (const DrawItem &d : report.pages.at(size_t(page)).items)
      if (d.text == text) return &d;
    return nullptr;
  }

  // Members are destroyed in reverse order: data first, then the queries it points to, then the
  // connection the queries use, and the folder last.
  TestDir dir;
  db::Connection db;
  std::vector<std::unique_ptr<db::Query>> queries;
  ReportData data;
};

} // namespace quenda::reports::test
