#pragma once
#include "plotter/page_renderer.h"
#include <QDate>
#include <QDialog>
#include <QStyle>
#include <functional>

class QPrinter;
class QToolButton;

namespace quenda {

class TdmOps;
class TdlgPlotStatus;

// The trend plot window: one page of the session's plot set at a time, drawn from the stored
// page commands by the plotter renderer, with paging, printing and saving as files. Shown
// modally by the plot commands, and only when there are plots.
class TfrmTrendPlot : public QDialog {
  Q_OBJECT

public:
  static constexpr char kCaption[] = "Quenda Trend Plot";
  // Page proportions: 11 x 8.5 inches, landscape.
  static constexpr double kPageWidthInches = 11;
  static constexpr double kPageHeightInches = 8.5;

  explicit TfrmTrendPlot(TdmOps &dm, QWidget *parent = nullptr);
  ~TfrmTrendPlot() override;

  QDate ReportDate() const { return reportDate_; }
  void setReportDate(const QDate &date) { reportDate_ = date; }

  // Builds and stores every plot's page, with the "Constructing Plots..." note showing.
  void ConstructPlots();
  bool HasPlots() const { return plotCount_ > 0; }
  int PlotCount() const { return plotCount_; }
  int CurrentPlot() const { return currentPlot_; }

  void PrevPlot();
  void NextPlot();
  // The print dialog, then the chosen pages on the printer.
  void Print();
  // Prints pages from..to (1-based, inclusive) with the status note up; Esc on the note
  // aborts the job. False when the job was aborted or failed (nothing is said).
  bool PrintPages(QPrinter &printer, int from, int to);
  // Asks for a file and saves the shown page, or every page, in the format its name asks for.
  void SavePlots(bool allPages);
  // Saves without asking: a PDF holds the pages in one document; SVG and PNG files are
  // written one per page, numbered "-1", "-2", ... before the suffix when there are several.
  void SavePlotsTo(const QString &path, bool allPages);

  // Closes the window as its Exit button does (the inactivity log-out uses it).
  Q_INVOKABLE void closeForLogout();
  // The window while it exists, else null.
  static TfrmTrendPlot *openInstance();

  // The print dialog: configures the printer (page range included); false when cancelled.
  // Tests replace it.
  std::function<bool(QPrinter &printer, int pageCount)> printDialog;

  // Where a page goes in a drawing area of the given size: the largest 11 x 8.5 rectangle
  // from the top left, inset by 5 units.
  static QRect ScreenPageRect(QSize area);
  // Where a page goes on a printer sheet: half an inch from the left and right, an inch from
  // the top and half an inch from the bottom of the physical page, in the coordinates of the
  // printable area that starts at `offset`.
  static QRect PrintPageRect(QPoint offset, QSize physicalPage, int dpiX, int dpiY);

protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  class PaintBox;
  void paintPage(QPainter &painter, QSize area);
  void updateButtons();
  QToolButton *speedButton(const char *name, const QString &hint, QStyle::StandardPixmap icon);

  TdmOps &dm_;
  QDate reportDate_;
  int plotCount_ = 0;
  int currentPlot_ = 1;
  plotter::THP7550 renderer_;
  PaintBox *PaintBox1_ = nullptr;
  QToolButton *Exitbutton_ = nullptr, *Printbuton_ = nullptr, *PrevButton_ = nullptr, *NextButton_ = nullptr,
              *SaveButton_ = nullptr, *SaveAllButton_ = nullptr;
};

// The plot window of a plot command: the session's plot set is built into pages for the report
// date and, when there is at least one plot, shown modally.
void ShowTrendPlots(TdmOps &dm, const QDate &reportDate, QWidget *parent);

} // namespace quenda
