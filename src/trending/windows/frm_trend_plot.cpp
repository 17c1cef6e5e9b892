/*
 * A window that shows the session's stored plot pages one at a time. ShowTrendPlots sets the
 * report date, calls ConstructPlots to build and count the pages through the data module, and
 * opens the window only if there are plots. The paint box asks paintPage to draw; renderer_
 * fetches the current page's commands from the plot set by its 1-based number. Printing and saving
 * read the same stored pages: printing uses a renderer of its own, and saving uses the page
 * exporters.
 */
#include "trending/windows/frm_trend_plot.h"
#include "base/export_folder.h"
#include "base/prompter.h"
#include "plotter/page_export.h"
#include "shell/data_module.h"
#include "trending/plot_set.h"
#include "trending/windows/dlg_plot_status.h"
#include "widgets/run_guarded.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace quenda {

namespace {

// The chosen file's suffix, not the filter, decides the format in SavePlotsTo.
constexpr char kSaveFilter[] = "PDF document (*.pdf);;SVG drawing (*.svg);;PNG image (*.png)";
// The renderer asks between commands; the status note gets its key presses every so often.
constexpr int kCommandsBetweenEvents = 64;

// Clears itself when the window is destroyed, so openInstance returns null after that.
QPointer<TfrmTrendPlot> &openWindow() {
  static QPointer<TfrmTrendPlot> window;
  return window;
}

bool showPrintDialog(QPrinter &printer, int pageCount, QWidget *parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  dialog.setOption(QAbstractPrintDialog::PrintToFile);
  // A page range is offered only when there is more than one page, and it is preset to all pages.
  if (pageCount > 1) {
    dialog.setMinMax(1, pageCount);
    printer.setFromTo(1, pageCount);
  }
  return dialog.exec() == QDialog::Accepted;
}

// "plots.svg" page 2 of several -> "plots-2.svg".
QString numberedPath(const QString &path, int page) {
  // completeBaseName drops only the last suffix, so "a.b.svg" page 2 becomes "a.b-2.svg".
  const QFileInfo info(path);
  const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
  return QStringLiteral("%1-%2.%3").arg(base).arg(page).arg(info.suffix());
}

} // namespace

// The white drawing area; it paints the window's current page.
class TfrmTrendPlot::PaintBox : public QWidget {
public:
  explicit PaintBox(TfrmTrendPlot &owner) : QWidget(&owner), owner_(owner) {
    setObjectName("PaintBox1");
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

protected:
  // Paints nothing of its own; the owner decides what appears and checks the size.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    owner_.paintPage(painter, size());
  }

private:
  TfrmTrendPlot &owner_;
};

TfrmTrendPlot::TfrmTrendPlot(TdmOps &dm, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dm_(dm), reportDate_(QDate::currentDate()) {
  setObjectName("frmTrendPlot");
  setWindowTitle(QString::fromLatin1(kCaption));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setMinimumSize(440, 340);

  auto *panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto *buttons = new QVBoxLayout(panel);
  buttons->setContentsMargins(2, 2, 2, 2);
  Exitbutton_ = speedButton("Exitbutton", "Exit", QStyle::SP_DialogCloseButton);
  Printbuton_ = speedButton("Printbuton", "Print Plot(s)", QStyle::SP_FileDialogDetailedView);
  PrevButton_ = speedButton("PrevButton", "Prev Plot", QStyle::SP_ArrowLeft);
  NextButton_ = speedButton("NextButton", "Next Plot", QStyle::SP_ArrowRight);
  SaveButton_ = speedButton("SaveButton", "Save Plot as File...", QStyle::SP_DialogSaveButton);
  SaveAllButton_ = speedButton("SaveAllButton", "Save All Plots as Files...", QStyle::SP_DriveFDIcon);
  for (QToolButton *b : {Exitbutton_, Printbuton_, PrevButton_, NextButton_, SaveButton_, SaveAllButton_})
    buttons->addWidget(b);
  buttons->addStretch();

  PaintBox1_ = new PaintBox(*this);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel);
  layout->addWidget(PaintBox1_, 1);

  connect(Exitbutton_, &QToolButton::clicked, this, &QDialog::close);
  // Print and the two saves run through RunGuarded; Prev and Next do not.
  connect(Printbuton_, &QToolButton::clicked, this, [this] { RunGuarded([this] { Print(); }); });
  connect(PrevButton_, &QToolButton::clicked, this, &TfrmTrendPlot::PrevPlot);
  connect(NextButton_, &QToolButton::clicked, this, &TfrmTrendPlot::NextPlot);
  connect(SaveButton_, &QToolButton::clicked, this, [this] { RunGuarded([this] { SavePlots(false); }); });
  connect(SaveAllButton_, &QToolButton::clicked, this, [this] { RunGuarded([this] { SavePlots(true); }); });

  // printDialog is a replaceable member. Print stops when it is empty or returns false.
  printDialog = [this](QPrinter &printer, int pageCount) { return showPrintDialog(printer, pageCount, this); };
  // Maps a page number to that page's stored command bytes.
  renderer_.setPageSource([this](int page) { return dm_.Plots().pageCommands(page); });
  // Maximized; where the window manager leaves that aside, the window still opens at nearly
  // the screen's size, where the page reads as on paper.
  if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    // The window is sized to 90% of the available area and centred before being maximized.
    const QRect available = screen->availableGeometry();
    resize(available.size() * 0.9);
    move(available.center() - rect().center());
  }
  setWindowState(windowState() | Qt::WindowMaximized);
  updateButtons();
  openWindow() = this;
}

TfrmTrendPlot::~TfrmTrendPlot() = default;

TfrmTrendPlot *TfrmTrendPlot::openInstance() { return openWindow(); }

QToolButton *TfrmTrendPlot::speedButton(const char *name, const QString &hint, QStyle::StandardPixmap icon) {
  auto *button = new QToolButton(this);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setIcon(style()->standardIcon(icon));
  button->setIconSize(QSize(24, 24));
  button->setAutoRaise(true);
  return button;
}

void TfrmTrendPlot::ConstructPlots() {
  {
    // The note is scoped so that it is gone before updateButtons runs. processEvents lets it paint
    // before the build blocks.
    TdlgPlotStatus status(QStringLiteral("Constructing Plots..."), this);
    status.show();
    QApplication::processEvents();
    currentPlot_ = 1;
    // The count is zeroed before the build, so if the build throws the window is left at plot 1 of
    // 0.
    plotCount_ = 0;
    plotCount_ = dm_.ConstructPlots(reportDate_);
  }
  updateButtons();
}

// Every button depends on the window being enabled. With 3 plots and plot 3 shown, Prev is on and
// Next is off.
void TfrmTrendPlot::updateButtons() {
  const bool on = isEnabled();
  PrevButton_->setEnabled(on && currentPlot_ > 1);
  NextButton_->setEnabled(on && currentPlot_ < plotCount_);
  SaveButton_->setEnabled(on && HasPlots());
  SaveAllButton_->setEnabled(on && HasPlots());
}

void TfrmTrendPlot::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  updateButtons();
  PaintBox1_->update();
}

void TfrmTrendPlot::changeEvent(QEvent *event) {
  QDialog::changeEvent(event);
  // Button states follow the window's own enabled state.
  if (event->type() == QEvent::EnabledChange) updateButtons();
}

void TfrmTrendPlot::PrevPlot() {
  // Prev and Next keep currentPlot_ within 1..plotCount_ and repaint the box.
  if (currentPlot_ <= 1) return;
  --currentPlot_;
  updateButtons();
  PaintBox1_->update();
}

void TfrmTrendPlot::NextPlot() {
  if (currentPlot_ >= plotCount_) return;
  ++currentPlot_;
  updateButtons();
  PaintBox1_->update();
}

// Fits a page of the page's proportions into the area. The width is tried first; if the height
// that follows does not fit, the height leads and the width is derived from it. The result is
// inset by 5 pixels on each side.
QRect TfrmTrendPlot::ScreenPageRect(QSize area) {
  int w = area.width();
  int a = int(std::lround(w * kPageHeightInches / kPageWidthInches));
  if (area.height() < a) {
    a = area.height();
    w = int(std::lround(a * kPageWidthInches / kPageHeightInches));
  }
  return QRect(5, 5, w - 10, a - 10);
}

QRect TfrmTrendPlot::PrintPageRect(QPoint offset, QSize physicalPage, int dpiX, int dpiY) {
  const int offx = std::max(0, offset.x());
  const int offy = std::max(0, offset.y());
  // Left and top are set half an inch and one inch in from the paper edge, less the printable
  // area's offset, because painting starts at that area's corner. With 600 dpi and an offset of
  // (100, 150), left is 200 and top is 450.
  const int left = dpiX / 2 - offx;
  const int top = dpiY - offy;
  const int right = physicalPage.width() - dpiX / 2;
  const int bottom = physicalPage.height() - dpiY / 2;
  return QRect(left, top, right - left, bottom - top);
}

void TfrmTrendPlot::paintPage(QPainter &painter, QSize area) {
  if (!HasPlots()) return;
  const QRect page = ScreenPageRect(area);
  // A window too small for the inset gives an empty rectangle, and then nothing is drawn.
  if (page.width() > 0 && page.height() > 0) renderer_.DrawPage(currentPlot_, painter, page);
  // The title is set on every paint, so it follows Prev and Next.
  setWindowTitle(QStringLiteral("Quenda: Plot %1 of %2").arg(currentPlot_).arg(plotCount_));
}

void TfrmTrendPlot::Print() {
  if (!HasPlots()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setPageOrientation(QPageLayout::Landscape);
  if (!printDialog || !printDialog(printer, plotCount_)) return;
  int from = 1, to = plotCount_;
  // The dialog's from and to pages are used only when the user picked a page range; otherwise
  // every page prints.
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  PrintPages(printer, from, to);
}

bool TfrmTrendPlot::PrintPages(QPrinter &printer, int from, int to) {
  // The range is clamped to the plots that exist: 0..10 with 4 plots prints 1..4. An empty range
  // returns false before any note is shown.
  from = std::max(from, 1);
  to = std::min(to, plotCount_);
  if (from > to) return false;
  TdlgPlotStatus status(QStringLiteral("Printing..."), this);
  bool aborted = false;
  // Esc sets aborted and aborts the printer. The loop and the renderer's abort check both see the
  // flag.
  status.setOnEscape([&] {
    aborted = true;
    printer.abort();
  });
  status.show();
  // The job has a renderer of its own: the screen repaints while the job lets events through.
  plotter::THP7550 renderer;
  renderer.setPageSource([this](int page) { return dm_.Plots().pageCommands(page); });
  int commands = 0;
  // Called between commands. Every 64th call lets events through so that the note can receive Esc
  // while a page draws.
  renderer.setAbortCheck([&] {
    if (++commands % kCommandsBetweenEvents == 0) QApplication::processEvents();
    return aborted;
  });

  bool printed = false;
  QPainter painter;
  try {
    if (painter.begin(&printer)) {
      const QPageLayout layout = printer.pageLayout();
      const int dpi = printer.resolution();
      const QRect rect = PrintPageRect(layout.paintRectPixels(dpi).topLeft(), layout.fullRectPixels(dpi).size(),
                                       printer.logicalDpiX(), printer.logicalDpiY());
      for (int page = from; page <= to && !aborted; ++page) {
        // A new page is started only between pages. A failure there ends the job without success.
        if (page > from && !printer.newPage()) break;
        renderer.DrawPage(page, painter, rect);
        QApplication::processEvents();
        // Success is recorded only once the last page is drawn without an abort.
        printed = page == to && !aborted;
      }
    }
  } catch (const std::exception &) {
    // A failed job ends like an aborted one: quietly, with the window still open.
    printed = false;
  }
  // On failure an active job is aborted and the painter ended. Any output file is then removed.
  if (!printed && painter.isActive()) printer.abort();
  if (painter.isActive()) painter.end();
  // A job cut short leaves no half-written file behind.
  if (!printed && !printer.outputFileName().isEmpty()) QFile::remove(printer.outputFileName());
  return printed;
}

void TfrmTrendPlot::SavePlots(bool allPages) {
  if (!HasPlots()) return;
  const QString name = allPages ? QStringLiteral("Trend Plots.pdf") : QStringLiteral("Trend Plot %1.pdf").arg(currentPlot_);
  const auto path = prompter().saveFile(allPages ? QStringLiteral("Save All Plots") : QStringLiteral("Save Plot"),
                                        ExportDialogPath(name), QString::fromLatin1(kSaveFilter));
  // A cancelled save dialog leaves nothing to do.
  if (!path) return;
  RememberExportFolder(*path);
  SavePlotsTo(*path, allPages);
}

void TfrmTrendPlot::SavePlotsTo(const QString &path, bool allPages) {
  const std::optional<plotter::PageFileFormat> format = plotter::PageFileFormatForPath(path);
  if (!format)
    throw std::runtime_error(QStringLiteral("\"%1\" is not the name of a PDF, SVG or PNG file.").arg(path).toStdString());
  const QList<QByteArray> pages =
      allPages ? dm_.Plots().allPages() : QList<QByteArray>{dm_.Plots().pageCommands(currentPlot_)};
  // A PDF file takes every page. One page in another format goes to the path as given. Several
  // pages go to numbered files: three pages saved as "plots.png" become plots-1.png, plots-2.png
  // and plots-3.png.
  if (*format == plotter::PageFileFormat::Pdf || pages.size() == 1) {
    if (*format == plotter::PageFileFormat::Pdf) plotter::ExportPdf(pages, path);
    else plotter::ExportPage(pages.front(), path, *format);
    return;
  }
  for (int i = 0; i < pages.size(); ++i) plotter::ExportPage(pages[i], numberedPath(path, i + 1), *format);
}

// Clicking Exit closes the window the same way the user would.
void TfrmTrendPlot::closeForLogout() { Exitbutton_->click(); }

// The window lives on the stack. It is built and counted first, and shown modally only when there
// are plots, so an empty set opens no window.
void ShowTrendPlots(TdmOps &dm, const QDate &reportDate, QWidget *parent) {
  TfrmTrendPlot window(dm, parent);
  window.setReportDate(reportDate);
  window.ConstructPlots();
  if (window.HasPlots()) window.exec();
}

} // namespace quenda
