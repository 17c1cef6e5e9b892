/*
 * Shows a laid-out report page by page in a scrolling PageView, and drives printing, export and
 * text search from one toolbar. The window keeps its own LaidOutReport and hands the view a
 * pointer to it. Navigation and search go through setPage, zoom goes through applyZoom, and both
 * end in updateControls, which brings the page box, zoom box and status bar back in line. Zoom is
 * a scale in screen pixels per millimetre; page-width and whole-page zoom are recomputed whenever
 * the viewport is resized, a fixed percent is not. The template and data given by setSource serve
 * only the CSV and XLSX exports.
 */
#include "reports/engine/windows/report_preview_window.h"
#include "base/export_folder.h"
#include "base/prompter.h"
#include "reports/engine/page_painter.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_export.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/windows/page_view.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace quenda::reports {

namespace {
// Screen pixels per millimetre at 96 dots per inch, the scale of 100% zoom: zoomPercent divides
// the view's scale by it, so a scale of about 3.78 reads as 100%.
constexpr double kScreenPxPerMm = 96 / 25.4;
// Ascending percents, listed in the zoom box and walked by Zoom In and Zoom Out; the order matters
// because both searches stop at the first step past the current zoom.
const int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
} // namespace

ReportPreviewWindow::ReportPreviewWindow(LaidOutReport report, QWidget *parent)
    : QMainWindow(parent), report_(std::move(report)) {
  setObjectName(QStringLiteral("ReportPreviewWindow"));
  setWindowTitle(QStringLiteral("Print Preview"));
  buildUi();
  // The view reads the pages through a pointer to this window's own copy, so it depends on report_
  // for as long as it shows them.
  view_->setReport(&report_);
  updateControls();
}

void ReportPreviewWindow::setSource(const ReportTemplate &report, const ReportData *data) {
  // Only the template is copied; data is kept as a pointer, so it must outlive the window for a
  // table export to work.
  source_ = report;
  data_ = data;
}

ReportPreviewWindow *ReportPreviewWindow::showPreview(LaidOutReport report, const QString &title, QWidget *parent,
                                                      const ReportTemplate *source, const ReportData *data) {
  auto *window = new ReportPreviewWindow(std::move(report), parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (!title.isEmpty()) window->setWindowTitle(title);
  if (source) window->setSource(*source, data);
  // A modal window blocks every window that is not its own child, so a preview opened from a
  // modal dialog must be modal itself to be used at all.
  if (QApplication::activeModalWidget()) window->setWindowModality(Qt::ApplicationModal);
  // The screen's size first: without a window manager to honour it, maximising does nothing.
  if (const QScreen *screen = window->screen()) window->setGeometry(screen->availableGeometry());
  // Page width is set before showing; the viewport resize that follows maximising runs applyZoom
  // again, through the event filter, with the real size.
  window->setZoomMode(ZoomMode::PageWidth);
  window->showMaximized();
  return window;
}

void ReportPreviewWindow::buildUi() {
  QToolBar *bar = addToolBar(QStringLiteral("Preview"));
  bar->setObjectName(QStringLiteral("tbPreview"));
  bar->setMovable(false);
  // Adds a toolbar action with an object name and an optional shortcut, and connects triggered to
  // the given lambda with this window as the context object.
  auto action = [&](const char *name, const QString &text, const QKeySequence &key, auto slot) {
    QAction *a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  action("actPrint", QStringLiteral("Print..."), QKeySequence::Print, [this] { print(); });
  auto *exportButton = new QToolButton(bar);
  exportButton->setObjectName(QStringLiteral("btnExport"));
  exportButton->setText(QStringLiteral("Export"));
  exportButton->setPopupMode(QToolButton::InstantPopup);
  auto *exportMenu = new QMenu(exportButton);
  const struct {
    const char *name, *text, *filter, *suffix;
  } formats[] = {{"actExportPdf", "PDF File...", "PDF files (*.pdf)", "pdf"},
                 {"actExportCsv", "CSV File...", "CSV files (*.csv)", "csv"},
                 {"actExportXlsx", "Excel Workbook...", "Excel workbooks (*.xlsx)", "xlsx"},
                 {"actExportHtml", "HTML File...", "HTML files (*.html)", "html"},
                 {"actExportPng", "PNG Pictures...", "PNG pictures (*.png)", "png"}};
  // Each export action captures its own filter and suffix by value, because the table is local to
  // buildUi.
  for (const auto &f : formats) {
    QAction *a = exportMenu->addAction(QString::fromLatin1(f.text));
    a->setObjectName(QLatin1String(f.name));
    const QString filter = QString::fromLatin1(f.filter), suffix = QString::fromLatin1(f.suffix);
    connect(a, &QAction::triggered, this, [this, filter, suffix] { askExport(filter, suffix); });
  }
  exportButton->setMenu(exportMenu);
  bar->addWidget(exportButton);
  bar->addSeparator();
  action("actFirstPage", QStringLiteral("First"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setPage(0); });
  action("actPriorPage", QStringLiteral("Prior"), QKeySequence(Qt::Key_PageUp), [this] { setPage(page() - 1); });
  pageBox_ = new QSpinBox(bar);
  pageBox_->setObjectName(QStringLiteral("edtPage"));
  // The box is 1-based and the view 0-based; the comparison skips setPage when the box already
  // shows the current page.
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) {
    if (value - 1 != page()) setPage(value - 1);
  });
  bar->addWidget(pageBox_);
  pageCount_ = new QLabel(bar);
  pageCount_->setObjectName(QStringLiteral("lblPageCount"));
  bar->addWidget(pageCount_);
  action("actNextPage", QStringLiteral("Next"), QKeySequence(Qt::Key_PageDown), [this] { setPage(page() + 1); });
  action("actLastPage", QStringLiteral("Last"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { setPage(report_.pageCount() - 1); });
  bar->addSeparator();
  action("actWholePage", QStringLiteral("Whole Page"), {}, [this] { setZoomMode(ZoomMode::WholePage); });
  action("actPageWidth", QStringLiteral("Page Width"), {}, [this] { setZoomMode(ZoomMode::PageWidth); });
  zoomBox_ = new QComboBox(bar);
  zoomBox_->setObjectName(QStringLiteral("cbxZoom"));
  zoomBox_->setEditable(true);
  zoomBox_->setInsertPolicy(QComboBox::NoInsert);
  for (int step : kZoomSteps) zoomBox_->addItem(QStringLiteral("%1%").arg(step), step);
  // Typed text such as "150 %" loses its percent sign and spaces before parsing; anything that is
  // not a positive integer is discarded when updateControls rewrites the box with the current
  // zoom.
  connect(zoomBox_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    bool ok = false;
    const int percent = zoomBox_->currentText().remove(QLatin1Char('%')).trimmed().toInt(&ok);
    if (ok && percent > 0) setZoomPercent(percent);
    else updateControls();
  });
  connect(zoomBox_, &QComboBox::activated, this, [this](int index) { setZoomPercent(zoomBox_->itemData(index).toInt()); });
  bar->addWidget(zoomBox_);
  action("actZoomIn", QStringLiteral("Zoom In"), QKeySequence::ZoomIn, [this] {
    // The half-percent margin keeps a zoom a hair below a step from landing on that same step:
    // from 100% the next pick is 125, from 87.3% it is 100, and at 400% nothing happens.
    for (int step : kZoomSteps)
      if (step > zoomPercent() + 0.5) return setZoomPercent(step);
  });
  action("actZoomOut", QStringLiteral("Zoom Out"), QKeySequence::ZoomOut, [this] {
    // Mirror of Zoom In, walking the steps from the largest down; at 25% or less nothing happens.
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
      if (*it < zoomPercent() - 0.5) return setZoomPercent(*it);
  });
  bar->addSeparator();
  searchEdit_ = new QLineEdit(bar);
  searchEdit_->setObjectName(QStringLiteral("edtSearch"));
  searchEdit_->setPlaceholderText(QStringLiteral("Find text"));
  searchEdit_->setMaximumWidth(200);
  connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { findNext(searchEdit_->text()); });
  // Any edit to the search text forgets the last hit, so the next search begins at item 0 of the
  // page on show.
  connect(searchEdit_, &QLineEdit::textChanged, this, [this] { hitPage_ = hitItem_ = -1; });
  bar->addWidget(searchEdit_);
  action("actFindNext", QStringLiteral("Find Next"), QKeySequence::FindNext, [this] { findNext(searchEdit_->text()); });
  action("actClose", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape), [this] { close(); });

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("scrPages"));
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new PageView;
  view_->setObjectName(QStringLiteral("pnlPage"));
  scroll_->setWidget(view_);
  // Viewport resizes are watched so that page-width and whole-page zoom follow the window's size.
  scroll_->viewport()->installEventFilter(this);
  setCentralWidget(scroll_);
  statusBar()->setObjectName(QStringLiteral("stbPreview"));
}

int ReportPreviewWindow::page() const { return view_->page(); }

void ReportPreviewWindow::setPage(int page) {
  // With no pages the clamp below would get an upper bound of -1, so nothing is done.
  if (report_.pageCount() == 0) return;
  view_->setPage(std::clamp(page, 0, report_.pageCount() - 1));
  scroll_->verticalScrollBar()->setValue(0);
  updateControls();
}

void ReportPreviewWindow::setZoomMode(ZoomMode mode) {
  zoomMode_ = mode;
  applyZoom();
}

void ReportPreviewWindow::setZoomPercent(int percent) {
  zoomMode_ = ZoomMode::Fixed;
  // Stored as a factor of real size; applyZoom turns it into pixels per millimetre, e.g. 150 gives
  // 1.5 × 3.78 ≈ 5.67.
  fixedScale_ = percent / 100.0;
  applyZoom();
}

double ReportPreviewWindow::zoomPercent() const { return view_->scale() / kScreenPxPerMm * 100; }

void ReportPreviewWindow::applyZoom() {
  const QSizeF page = report_.page.size;
  // The room leaves a 24-pixel margin in each direction; dividing pixels by the page's millimetres
  // gives pixels per millimetre.
  const QSize room = scroll_->viewport()->size() - QSize(24, 24);
  double scale = fixedScale_ * kScreenPxPerMm;
  // Page width subtracts a vertical scroll bar in advance, because a page filling the width is
  // taller than the viewport and brings one up. Whole page takes the tighter of the two fits: a
  // room of 800 × 600 for a 210 × 297 mm page gives min(3.81, 2.02), about 53%.
  if (zoomMode_ == ZoomMode::PageWidth) scale = (room.width() - scroll_->verticalScrollBar()->sizeHint().width()) / page.width();
  else if (zoomMode_ == ZoomMode::WholePage) scale = std::min(room.width() / page.width(), room.height() / page.height());
  view_->setScale(scale);
  updateControls();
}

bool ReportPreviewWindow::eventFilter(QObject *watched, QEvent *event) {
  // The page fits the room it has once the layout has given the view its size, not before.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoomMode_ != ZoomMode::Fixed) applyZoom();
  return QMainWindow::eventFilter(watched, event);
}

void ReportPreviewWindow::updateControls() {
  const int pages = report_.pageCount();
  // Signals are blocked so that setting the range and value does not call back into setPage.
  QSignalBlocker block(pageBox_);
  // An empty report shows 0 of 0, and the status bar shows the no-records text instead of a page
  // number.
  pageBox_->setRange(pages ? 1 : 0, pages);
  pageBox_->setValue(pages ? page() + 1 : 0);
  pageCount_->setText(QStringLiteral(" of %1 ").arg(pages));
  const QSignalBlocker blockZoom(zoomBox_);
  // A zoom that matches no step, such as 53% from whole page, leaves no entry selected, while the
  // edit text still shows the rounded percent.
  zoomBox_->setCurrentIndex(zoomBox_->findData(qRound(zoomPercent())));
  zoomBox_->setEditText(QStringLiteral("%1%").arg(qRound(zoomPercent())));
  statusBar()->showMessage(pages ? QStringLiteral("Page %1 of %2").arg(page() + 1).arg(pages) : noRecordsText());
}

bool ReportPreviewWindow::findNext(const QString &text) {
  if (text.isEmpty()) return false;
  const int pages = report_.pageCount();
  // After a hit the search resumes just past it; otherwise it starts at the first item of the page
  // on show.
  int startPage = hitPage_ < 0 ? page() : hitPage_;
  int startItem = hitPage_ < 0 ? 0 : hitItem_ + 1;
  // One pass more than there are pages, so the start page is searched again from item 0 after
  // wrapping: with 3 pages, starting at page 1 item 5, the order is page 1 from item 5, page 2,
  // page 0, then page 1 from item 0.
  for (int n = 0; n <= pages; ++n) {
    const int p = (startPage + n) % std::max(1, pages);
    const auto &items = report_.pages[size_t(p)].items;
    for (int i = n == 0 ? startItem : 0; i < int(items.size()); ++i) {
      if (items[size_t(i)].kind == DrawItem::Kind::Text && items[size_t(i)].text.contains(text, Qt::CaseInsensitive)) {
        hitPage_ = p;
        hitItem_ = i;
        setPage(p);
        view_->setMark(items[size_t(i)].rect);
        const QRectF r = items[size_t(i)].rect;
        // Item rectangles are in millimetres; multiplying by the view's scale gives the pixel
        // point to scroll to, with margins of 50 and 100 pixels.
        scroll_->ensureVisible(int(r.center().x() * view_->scale()), int(r.center().y() * view_->scale()), 50, 100);
        statusBar()->showMessage(QStringLiteral("Found on page %1").arg(p + 1));
        return true;
      }
    }
  }
  // A miss forgets the last hit, so a repeated search starts over from the page on show.
  hitPage_ = hitItem_ = -1;
  statusBar()->showMessage(QStringLiteral("\"%1\" was not found.").arg(text));
  return false;
}

void ReportPreviewWindow::printPages(QPrinter &printer, int from, int to) const {
  // Full-page mode, a paper size exactly matching the report's and zero margins put the painter's
  // origin at the paper's corner, so pages print at the positions they were laid out at.
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(report_.page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  QPainter painter;
  if (!painter.begin(&printer)) throw ReportError(QStringLiteral("The printer cannot be used."));
  const double scale = pixelsPerMm(printer);
  // The 1-based range is clamped to the report's pages; if from ends up above to, nothing is
  // printed.
  from = std::max(1, from);
  to = std::min(report_.pageCount(), to);
  for (int p = from; p <= to; ++p) {
    if (p > from) printer.newPage();
    paintPage(painter, report_, p - 1, scale);
  }
  painter.end();
}

void ReportPreviewWindow::print() {
  if (report_.pageCount() == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  // The document name titles a PDF and gives the file name the print dialog proposes.
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, report_.pageCount());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  dialog.setOption(QAbstractPrintDialog::PrintToFile);
  if (dialog.exec() != QDialog::Accepted) return;
  // The default is all pages; a page range takes the dialog's bounds, and the current page is
  // converted from 0-based to 1-based.
  int from = 1, to = report_.pageCount();
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  } else if (printer.printRange() == QPrinter::CurrentPage) {
    from = to = page() + 1;
  }
  // A printer the painter cannot begin on raises a ReportError, which is shown to the user instead
  // of leaving the method.
  try {
    printPages(printer, from, to);
  } catch (const ReportError &e) {
    prompter().message(windowTitle(), e.message(), MsgIcon::Error, MsgButton::Ok);
  }
}

void ReportPreviewWindow::askExport(const QString &filter, const QString &suffix) {
  const auto path =
      prompter().saveFile(QStringLiteral("Export Report"), ExportDialogPath(windowTitle() + QLatin1Char('.') + suffix), filter);
  if (!path) return;
  RememberExportFolder(*path);
  exportTo(*path);
}

bool ReportPreviewWindow::exportTo(const QString &path) {
  // The format comes from the chosen file name, not from the menu entry, so an extension typed in
  // the dialog decides the output.
  const auto format = formatOfFile(path);
  try {
    if (!format) throw ReportError(QStringLiteral("\"%1\" is not a file type the report can be written to.").arg(path));
    // PDF, HTML and PNG are drawn from the laid-out pages; CSV and XLSX read the records from the
    // template and data set by setSource, and a false result from them is reported with the
    // no-records text.
    switch (*format) {
    case ExportFormat::Pdf: exportPdf(report_, path, windowTitle()); break;
    case ExportFormat::Html: exportHtml(report_, path, HtmlLayout::Pages, windowTitle()); break;
    case ExportFormat::Png: exportPng(report_, path); break;
    case ExportFormat::Csv:
    case ExportFormat::Xlsx:
      if (!source_ || !data_) throw ReportError(QStringLiteral("This preview has no records to write to a table."));
      if (!(*format == ExportFormat::Csv ? exportCsv(*source_, *data_, path) : exportXlsx(*source_, *data_, path)))
        throw ReportError(noRecordsText());
      break;
    }
  } catch (const ReportError &e) {
    prompter().message(windowTitle(), e.message(), MsgIcon::Error, MsgButton::Ok);
    return false;
  }
  statusBar()->showMessage(QStringLiteral("Written to %1").arg(path));
  return true;
}

} // namespace quenda::reports
