#pragma once
#include "reports/engine/page.h"
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"
#include <QMainWindow>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace quenda::reports {

class PageView;

// The preview of a laid-out report: page navigation, zoom (whole page, page width, steps),
// text search, printing and the exports. The template and data, when given, serve the CSV
// and XLSX exports, which read the records rather than the pages.
class ReportPreviewWindow : public QMainWindow {
  Q_OBJECT
public:
  enum class ZoomMode { PageWidth, WholePage, Fixed };

  ReportPreviewWindow(LaidOutReport report, QWidget *parent = nullptr);
  void setSource(const ReportTemplate &report, const ReportData *data);

  // Creates the window maximised at page width; it deletes itself when closed.
  static ReportPreviewWindow *showPreview(LaidOutReport report, const QString &title, QWidget *parent = nullptr,
                                          const ReportTemplate *source = nullptr, const ReportData *data = nullptr);

  const LaidOutReport &report() const { return report_; }
  int page() const;  // 0-based
  void setPage(int page);
  ZoomMode zoomMode() const { return zoomMode_; }
  void setZoomMode(ZoomMode mode);
  // Percent of the page's real size on the screen.
  void setZoomPercent(int percent);
  double zoomPercent() const;
  // Finds the next text item containing text (case-insensitive) after the last hit, going to
  // its page; false when there is none.
  bool findNext(const QString &text);
  // Prints pages from..to (1-based, inclusive) on the printer.
  void printPages(QPrinter &printer, int from, int to) const;
  // Writes the report in the format the file name asks for; errors go to the user.
  bool exportTo(const QString &path);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildUi();
  void applyZoom();
  void updateControls();
  void print();
  void askExport(const QString &filter, const QString &suffix);

  LaidOutReport report_;
  std::optional<ReportTemplate> source_;
  const ReportData *data_ = nullptr;
  PageView *view_ = nullptr;
  QScrollArea *scroll_ = nullptr;
  QSpinBox *pageBox_ = nullptr;
  QLabel *pageCount_ = nullptr;
  QComboBox *zoomBox_ = nullptr;
  QLineEdit *searchEdit_ = nullptr;
  ZoomMode zoomMode_ = ZoomMode::PageWidth;
  double fixedScale_ = 1.0;
  int hitPage_ = -1;
  int hitItem_ = -1;
};

} // namespace quenda::reports
