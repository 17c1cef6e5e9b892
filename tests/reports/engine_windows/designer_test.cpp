/*
 * Drives the report designer and preview windows end to end against a small orders database. The
 * tests cover building a grouped list with a sub-detail from a blank template, keyboard and mouse
 * editing with undo, refusing bad property values, closing with unsaved changes, and the preview's
 * paging, search, zoom, printing and export. The DesignerTest fixture fills the Master orders
 * pipeline and an Items detail pipeline. It also routes the windows' questions to a
 * ScriptedPrompter, whose recorded texts and queued answers the tests check and set beforehand.
 * Screenshots are saved by shoot only when an environment variable names a folder.
 */
#include "report_fixture.h"
#include "base/scripted_prompter.h"
#include "reports/engine/template_xml.h"
#include "reports/engine/windows/design_scene.h"
#include "reports/engine/windows/report_designer_window.h"
#include "reports/engine/windows/report_preview_window.h"
#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoStack>

using namespace quenda;
using namespace quenda::reports;
using namespace quenda::reports::test;

namespace {

// Saves a picture of a window when QUENDA_SHOT_DIR names a folder (for looking at by hand).
void shoot(QWidget &window, const QString &name) {
  // With no folder set, nothing is grabbed, so normal runs skip the pictures.
  const QString folder = qEnvironmentVariable("QUENDA_SHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  // Pending events are processed first so the grabbed picture shows the window as it currently is.
  QApplication::processEvents();
  window.grab().save(folder + "/" + name + ".png");
}

class DesignerTest : public ReportTest {
protected:
  // Three orders in two areas, with items only under orders 1 and 3, so order 2 lays out with an
  // empty sub-detail.
  void SetUp() override {
    ReportTest::SetUp();
    addOrder("North", 1, "Acme", 10);
    addOrder("North", 2, "Bolt", 20);
    addOrder("South", 3, "Cog", 5);
    addItem(1, 1, "Bolt M6", 4);
    addItem(1, 2, "Nut M6", 6);
    addItem(3, 1, "Washer", 2);
    openOrders();
    // Items is a detail of Master joined on ORDER_NO and sorted by order and line, so each order's
    // items come out together.
    open("Items", "SELECT * FROM ITEMS ORDER BY ORDER_NO, LINE", "Master", "ORDER_NO");
  }

  // A point inside a band's body, in scene millimetres.
  static QPointF inBand(ReportDesignerWindow &d, int band, double x, double y) {
    // bandBody is the band's body rectangle in scene millimetres, and the offsets are taken from
    // its top-left corner.
    return d.scene().bandBody(band).topLeft() + QPointF(x, y);
  }
  static int bandIndex(const ReportDesignerWindow &d, BandType type, const QString &key = {}) {
    const Band *b = d.report().findBand(type, key);
    // The index is the pointer's offset into the band array, or -1 when no band of that type and
    // key exists.
    return b ? int(b - d.report().bands.constData()) : -1;
  }

  ScriptedPrompter prompts;
  // The scope is built from prompts, so it must be declared after it, because members initialise
  // in declaration order.
  PrompterScope scope{prompts};
};

} // namespace

TEST_F(DesignerTest, BuildsAGroupedListWithASubDetailFromScratchAndPreviewsIt) {
  ReportTemplate blank;
  blank.name = "Orders";
  ReportDesignerWindow designer(blank, &data);
  designer.show();

  // addItem and setProperty act on the band or item added or selected last, so the order of these
  // calls decides where each item lands.
  designer.addBand(BandType::PageHeader);
  designer.addItem("Text");
  designer.setProperty("text", "Orders by area");
  designer.setProperty("Width", "80");
  designer.setProperty("Bold", "True");
  designer.addBand(BandType::Detail);
  // Adding a group header also creates the matching group footer, which selectBand finds further
  // down.
  designer.addBand(BandType::GroupHeader, "Area", "AREA");
  designer.addBand(BandType::SubDetail, "Items");
  designer.addBand(BandType::PageFooter);
  designer.addItem("System");
  designer.dropField("Master", "AREA", inBand(designer, bandIndex(designer, BandType::GroupHeader, "Area"), 0, 0));
  // Dropping at 5.2, 0.4 mm snaps to the 1 mm grid, giving the (5, 0) checked below.
  designer.dropField("Master", "CUSTOMER", inBand(designer, bandIndex(designer, BandType::Detail), 5.2, 0.4));
  designer.dropField("Items", "PART", inBand(designer, bandIndex(designer, BandType::SubDetail, "Items"), 15, 0));
  designer.selectBand(bandIndex(designer, BandType::GroupFooter, "Area"));
  // A Sum of AMOUNT in the group footer gives 10 + 20 = 30 for North and 5 for South, as the
  // preview texts show.
  designer.addItem("Expression");
  designer.setProperty("expression", "AMOUNT");
  designer.setProperty("aggregate", "Sum");
  designer.setProperty("Left", "60");

  const ReportTemplate &r = designer.report();
  QStringList order;
  for (const Band &b : r.bands) order << b.caption();
  // Bands are kept in layout order, not in the order they were added.
  EXPECT_EQ(order, QStringList({"Page Header", "Group Header [Area]", "Detail", "Sub-Detail [Items]", "Group Footer [Area]", "Page Footer"}));
  const ReportItem *customer = r.findItem("Customer1");
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->rect.topLeft(), QPointF(5, 0));  // dropped on the grid
  EXPECT_EQ(customer->prop("pipeline"), "");          // the band's own pipeline
  EXPECT_EQ(r.findItem("Part1")->prop("pipeline"), "");  // the sub-detail band reads Items
  EXPECT_TRUE(r.findItem("Text1")->style.bold);

  shoot(designer, "designer");
  ReportPreviewWindow *preview = designer.preview();
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->isMaximized() || preview->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(preview->zoomMode(), ReportPreviewWindow::ZoomMode::PageWidth);
  preview->resize(1100, 850);  // no window manager maximises it under a bare X server
  shoot(*preview, "preview");
  if (!qEnvironmentVariableIsEmpty("QUENDA_SHOT_DIR")) preview->exportTo(qEnvironmentVariable("QUENDA_SHOT_DIR") + "/report.pdf");
  // Order 2 has no items, so its customer line is followed directly by the North total.
  EXPECT_EQ(allTexts(preview->report()),
            QStringList({"Orders by area", "North", "Acme", "Bolt M6", "Nut M6", "Bolt", "30", "South", "Cog", "Washer", "5", "Page 1 of 1"}));
  // What the designer built is a template like any other.
  EXPECT_EQ(loadTemplate(saveTemplate(r)), r);
}

TEST_F(DesignerTest, ArrowKeysMoveAndResizeAndUndoTakesThemBack) {
  ReportTemplate t;
  t.bands = {band(BandType::Detail, 20, {text("A", {10, 2, 20, 5}, "a"), text("B", {40, 8, 10, 5}, "b"), text("C", {70, 4, 30, 5}, "c")})};
  ReportDesignerWindow designer(t, &data);
  designer.show();
  designer.selectItems({"A"});
  // Each arrow key moves the item by 1 mm, and Shift+Right widens it by 1 mm instead, giving (12,
  // 3, 21, 5).
  QTest::keyClick(&designer, Qt::Key_Right);
  QTest::keyClick(&designer, Qt::Key_Right);
  QTest::keyClick(&designer, Qt::Key_Down);
  QTest::keyClick(&designer, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(designer.report().findItem("A")->rect, QRectF(12, 3, 21, 5));
  EXPECT_EQ(designer.undoStack().count(), 2);  // key moves merge into one step
  // The first undo takes back only the resize; the second takes back the merged move.
  designer.undoStack().undo();
  EXPECT_EQ(designer.report().findItem("A")->rect, QRectF(12, 3, 20, 5));
  designer.undoStack().undo();
  EXPECT_EQ(designer.report(), t);
  designer.undoStack().redo();
  EXPECT_EQ(designer.report().findItem("A")->rect.topLeft(), QPointF(12, 3));

  // B is selected first, yet the distribution below still keeps A, B and C in left-to-right order.
  designer.selectItems({"B", "A", "C"});
  // All tops end at 8, B's top; A started at 3 and C at 4.
  designer.alignSelected(ReportDesignerWindow::Align::Top);
  designer.distributeSelected(Qt::Horizontal);
  const ReportTemplate &r = designer.report();
  EXPECT_EQ(r.findItem("A")->rect.top(), 8);
  EXPECT_EQ(r.findItem("C")->rect.top(), 8);
  // 12..100 holds 60 mm of items: two gaps of 14 mm.
  EXPECT_DOUBLE_EQ(r.findItem("A")->rect.left(), 12);
  // A ends at 32 and C starts at 70, so the outer items stay put and B moves to 32 + 14 = 46.
  EXPECT_DOUBLE_EQ(r.findItem("B")->rect.left(), 46);
  EXPECT_DOUBLE_EQ(r.findItem("C")->rect.left(), 70);
}

TEST_F(DesignerTest, MouseDragMovesAnItemIntoAnotherBandOnTheGrid) {
  ReportTemplate t;
  t.bands = {band(BandType::PageHeader, 10, {text("Title", {0, 0, 30, 5}, "Orders")}), band(BandType::Detail, 10, {})};
  ReportDesignerWindow designer(t, &data);
  designer.resize(1000, 700);
  designer.show();
  QVERIFY2(QTest::qWaitForWindowExposed(&designer), "not shown");
  // The design view is looked up by its object name.
  auto *view = designer.findChild<QGraphicsView *>("gvDesign");
  ASSERT_TRUE(view);
  // Maps a scene point in millimetres to viewport pixels and sends the mouse event straight to the
  // viewport, as a real pointer would.
  auto send = [&](QEvent::Type type, QPointF sceneMm, Qt::MouseButtons buttons) {
    const QPoint at = view->mapFromScene(sceneMm);
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
  };
  // The title sits at its band's origin. Grabbing it 5, 2 mm inside and releasing at 25.3, 3.2 in
  // the next band puts its corner near (20.3, 1.2), which snaps to (20, 1).
  const QPointF from = designer.scene().bandBody(0).topLeft() + QPointF(5, 2);
  const QPointF to = designer.scene().bandBody(1).topLeft() + QPointF(25.3, 3.2);
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  // A midway move makes the drag pass through intermediate positions like a real one.
  send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_TRUE(designer.report().bands[0].items.isEmpty());
  ASSERT_EQ(designer.report().bands[1].items.size(), 1);
  const QPointF placed = designer.report().bands[1].items[0].rect.topLeft();
  // The 1 mm tolerance absorbs rounding from millimetres to whole pixels, while the check after it
  // separately requires a whole-millimetre grid value.
  EXPECT_NEAR(placed.x(), 20, 1);
  EXPECT_NEAR(placed.y(), 1, 1);
  EXPECT_EQ(placed.x(), std::round(placed.x()));  // on the 1 mm grid
  // One undo returns the item to its first band and position, so the cross-band move is a single
  // undo step.
  designer.undoStack().undo();
  EXPECT_EQ(designer.report(), t);
}

TEST_F(DesignerTest, CancelAsksBeforeDroppingChangesAndBadValuesAreRefused) {
  ReportTemplate t;
  t.bands = {band(BandType::Detail, 10, {text("A", {0, 0, 30, 5}, "a")})};
  ReportDesignerWindow designer(t, &data);
  designer.show();
  designer.selectItems({"A"});
  // A non-numeric width is refused with a message and leaves the report unchanged.
  designer.setProperty("Width", "wide");
  EXPECT_EQ(prompts.texts(), QStringList({"\"wide\" is not a number."}));
  EXPECT_EQ(designer.report(), t);
  designer.setProperty("Width", "42");
  // Answers are queued before the action that asks; No keeps the window open with the changes.
  prompts.answer(MsgButton::No);
  designer.reject();
  EXPECT_TRUE(designer.isVisible());
  EXPECT_EQ(prompts.texts().last(), "Discard the changes made to the report?");
  // With Yes the dialog closes as rejected and the edits are dropped.
  prompts.answer(MsgButton::Yes);
  designer.reject();
  EXPECT_FALSE(designer.isVisible());
  EXPECT_EQ(designer.result(), QDialog::Rejected);
}

TEST_F(DesignerTest, PreviewNavigatesSearchesPrintsAndExports) {
  // 117 more orders inside one transaction give 120 rows, enough for three pages of 6 mm detail
  // lines.
  db.begin();
  for (int i = 4; i <= 120; ++i) addOrder("West", i, QStringLiteral("Customer %1").arg(i), i);
  db.commit();
  // The orders pipeline is reopened so the report reads the added rows.
  queries.clear();
  openOrders();
  ReportTemplate t;
  t.bands = {band(BandType::Detail, 6, {field("Customer", {0, 0, 60, 6}, "CUSTOMER")}),
             band(BandType::PageFooter, 8, {item("System", "PageNo", {0, 1, 60, 6}, {{"value", "PageNofM"}})})};
  t.sortBands();
  ReportPreviewWindow *preview = ReportPreviewWindow::showPreview(layoutReport(t, data), "Orders", nullptr, &t, &data);
  // The test owns the window, so delete-on-close is turned off to keep closing from deleting it
  // while the unique_ptr still holds it.
  const std::unique_ptr<ReportPreviewWindow> owner(preview);
  preview->setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_EQ(preview->report().pageCount(), 3);
  // Page indexes are zero-based and setPage clamps, so 5 becomes the last page, index 2.
  preview->setPage(5);
  EXPECT_EQ(preview->page(), 2);
  // The search ignores case and starts at the current page. "customer 99" is on that page, while
  // the first customer's name only appears earlier, so the next search wraps round to page 0.
  EXPECT_TRUE(preview->findNext("customer 99"));
  EXPECT_EQ(preview->page(), 2);
  EXPECT_TRUE(preview->findNext("ACME"));
  EXPECT_EQ(preview->page(), 0);
  EXPECT_FALSE(preview->findNext("Nobody"));
  preview->setZoomPercent(200);
  EXPECT_NEAR(preview->zoomPercent(), 200, 0.5);
  preview->setZoomMode(ReportPreviewWindow::ZoomMode::WholePage);
  // Fitting the whole page needs less than 200 %.
  EXPECT_LT(preview->zoomPercent(), 200);

  TestDir out;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(out.file("page2.pdf"));
  // printPages takes one-based page numbers, unlike setPage, so 2..2 prints only the second page;
  // pdftotext then reads its text back.
  preview->printPages(printer, 2, 2);
  QProcess pdftotext;
  pdftotext.start("pdftotext", {out.file("page2.pdf"), "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
  EXPECT_TRUE(printed.contains("Page 2 of 3"));
  EXPECT_FALSE(printed.contains("Page 1 of 3"));

  // The export dialog starts in the documents folder, then where the last export went; never
  // in the working folder a bare file name would be saved in.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // When the documents folder does not exist, the expected start is the home folder.
  const QString startFolder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
  prompts.answerFile(out.file("orders.csv"));
  preview->findChild<QAction *>("actExportCsv")->trigger();
  EXPECT_TRUE(QFile::exists(out.file("orders.csv")));
  // The proposed file name is the report title plus the export's extension.
  EXPECT_EQ(prompts.questions().back().initial, QDir(startFolder).filePath("Orders.csv"));
  preview->findChild<QAction *>("actExportPdf")->trigger();
  // After the CSV export, the PDF export proposes the folder that export went to.
  EXPECT_EQ(prompts.questions().back().initial, QDir(out.path()).filePath("Orders.pdf"));
  // An unknown extension makes the export fail and tells the user why.
  EXPECT_FALSE(preview->exportTo(out.file("orders.doc")));
  EXPECT_TRUE(prompts.texts().last().contains("is not a file type"));
}

TEST_F(DesignerTest, PrintingToAFileTitlesItByTheReport) {
  // The title is also the document name that the print dialog under X proposes as file name.
  ReportTemplate t;
  t.bands = {band(BandType::Detail, 6, {field("Customer", {0, 0, 60, 6}, "CUSTOMER")})};
  t.sortBands();
  ReportPreviewWindow *preview = ReportPreviewWindow::showPreview(layoutReport(t, data), "Open Orders", nullptr, &t, &data);
  const std::unique_ptr<ReportPreviewWindow> owner(preview);
  preview->setAttribute(Qt::WA_DeleteOnClose, false);
  TestDir out;
  // The zero timer fires inside the modal print dialog's event loop, where it fills the file name
  // field and accepts the dialog. A failed ASSERT there only leaves the lambda.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto *file = dialog->findChild<QLineEdit *>("filename");
    ASSERT_NE(file, nullptr);
    file->setText(out.file("orders.pdf"));
    dialog->accept();
  });
  // trigger stays in the dialog until the timer callback accepts it, then prints to the named PDF
  // file.
  preview->findChild<QAction *>("actPrint")->trigger();
  QProcess pdfinfo;
  pdfinfo.start("pdfinfo", {out.file("orders.pdf")});
  ASSERT_TRUE(pdfinfo.waitForFinished(30000));
  // pdfinfo reports the PDF's Title, which must be the name passed to showPreview.
  EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains(QRegularExpression("Title: +Open Orders")));
}
