#include "plan/windows/dlg_record_select.h"
#include "plan/windows/frm_ist_plan.h"
#include "plan/windows/plan_commands.h"
#include "plan/windows/trend_commands.h"
#include "trending/plot_fixture.h"
#include "trending/windows/dlg_plot_status.h"
#include "trending/windows/frm_trend_plot.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QKeyEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quenda;

namespace {

int pdfPages(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return int(QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// A printer that writes a PDF file, with the page range a user would choose.
std::function<bool(QPrinter &, int)> printToFile(const QString &path, int from = 0, int to = 0) {
  return [=](QPrinter &printer, int) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (from > 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(from, to);
    }
    return true;
  };
}

// Answers the modal windows of a plot command as they open: the record selector, then the
// plot window.
class ModalScript {
public:
  std::function<void(TdlgRecordSelect &)> onSelector;
  std::function<void(TfrmTrendPlot &)> onPlots;

  ModalScript() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (busy_) return;
      busy_ = true;
      TdlgRecordSelect *selector = TdlgRecordSelect::openInstance();
      TfrmTrendPlot *plots = TfrmTrendPlot::openInstance();
      if (selector && selector->isVisible() && onSelector) std::exchange(onSelector, nullptr)(*selector);
      else if (plots && plots->isVisible() && onPlots) std::exchange(onPlots, nullptr)(*plots);
      busy_ = false;
    });
    timer_.start();
  }

private:
  QTimer timer_;
  bool busy_ = false;
};

class TrendWindow : public PlotFixture {
protected:
  // Plots of E1 (6 tests), E3 (1 test: an empty page) and E4 (3 tests).
  TdmOps &threePlots() {
    TdmOps &dm = plantWithHistory();
    dm.ClearPlotTables();
    dm.AppendExamPlot("E1", true, "S1");
    dm.AppendExamPlot("E3", true);
    dm.AppendExamPlot("E4", true);
    return dm;
  }

  static QToolButton *button(TfrmTrendPlot &w, const char *name) { return w.findChild<QToolButton *>(name); }
  // Paints the drawing area as the screen would, which also sets the caption.
  static QImage paint(TfrmTrendPlot &w) { return w.findChild<QWidget *>("PaintBox1")->grab().toImage(); }
  static int darkPixels(const QImage &image) {
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) dark += qGray(image.pixel(x, y)) < 128;
    return dark;
  }

  TestDir out;
};

TEST_F(TrendWindow, PagingEnablingAndCaption) {
  TdmOps &dm = threePlots();
  TfrmTrendPlot w(dm);
  w.resize(900, 600);
  EXPECT_EQ(w.windowTitle(), "Quenda Trend Plot");
  const struct {
    const char *name, *hint;
  } hints[] = {{"Exitbutton", "Exit"}, {"Printbuton", "Print Plot(s)"}, {"PrevButton", "Prev Plot"}, {"NextButton", "Next Plot"}};
  for (const auto &h : hints) EXPECT_EQ(button(w, h.name)->toolTip(), h.hint) << h.name;

  w.ConstructPlots();
  ASSERT_EQ(w.PlotCount(), 3);
  const struct {
    int plot;
    bool prev, next;
    bool drawn;
  } pages[] = {{1, false, true, true}, {2, true, true, false}, {3, true, false, true}};
  for (const auto &p : pages) {
    EXPECT_EQ(w.CurrentPlot(), p.plot);
    EXPECT_EQ(button(w, "PrevButton")->isEnabled(), p.prev) << p.plot;
    EXPECT_EQ(button(w, "NextButton")->isEnabled(), p.next) << p.plot;
    EXPECT_EQ(darkPixels(paint(w)) > 100, p.drawn) << p.plot;
    EXPECT_EQ(w.windowTitle(), QString("Quenda: Plot %1 of 3").arg(p.plot));
    button(w, "NextButton")->click();
  }
  EXPECT_EQ(w.CurrentPlot(), 3);
  w.setEnabled(false);
  EXPECT_FALSE(button(w, "PrevButton")->isEnabled());
  w.setEnabled(true);
  button(w, "PrevButton")->click();
  EXPECT_EQ(w.CurrentPlot(), 2);
  EXPECT_TRUE(button(w, "NextButton")->isEnabled());
}

TEST_F(TrendWindow, WithoutPlotsNothingIsPaintedOrPrinted) {
  TdmOps &dm = plantWithHistory();
  dm.ClearPlotTables();
  TfrmTrendPlot w(dm);
  bool asked = false;
  w.printDialog = [&](QPrinter &, int) { return asked = true; };
  w.ConstructPlots();
  EXPECT_FALSE(w.HasPlots());
  EXPECT_EQ(darkPixels(paint(w)), 0);
  w.Print();
  EXPECT_FALSE(asked);
  EXPECT_EQ(w.windowTitle(), "Quenda Trend Plot");
  EXPECT_FALSE(button(w, "NextButton")->isEnabled());
}

// The window opens near the screen's size (maximized where the window manager does so), so
// that the page is drawn with text no larger than on paper and its labels clear the axes.
TEST_F(TrendWindow, OpensAtALegibleSize) {
  TfrmTrendPlot w(threePlots());
  const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
  EXPECT_GE(w.width(), available.width() * 0.85);
  EXPECT_GE(w.height(), available.height() * 0.85);
  w.ConstructPlots();
  w.show();
  QApplication::processEvents();
  const QRect page = TfrmTrendPlot::ScreenPageRect(w.findChild<QWidget *>("PaintBox1")->size());
  EXPECT_GE(page.height(), 42 * 10);  // a page that holds 10-pixel text as paper holds 12 points
  w.close();
}

TEST(TrendWindowGeometry, PagesKeepTheirProportions) {
  // Wider than 11 x 8.5: fitted to the height; narrower: to the width.
  EXPECT_EQ(TfrmTrendPlot::ScreenPageRect({1400, 850}), QRect(5, 5, 1100 - 10, 850 - 10));
  EXPECT_EQ(TfrmTrendPlot::ScreenPageRect({1100, 1000}), QRect(5, 5, 1100 - 10, 850 - 10));
  EXPECT_EQ(TfrmTrendPlot::ScreenPageRect({4, 3}).isEmpty(), true);
  // Half an inch left and right, an inch at the top, half an inch at the bottom of the sheet,
  // measured from the printable area; a negative offset counts as none.
  EXPECT_EQ(TfrmTrendPlot::PrintPageRect({25, 40}, {6600, 5100}, 600, 600), QRect(275, 560, 6300 - 275, 4800 - 560));
  EXPECT_EQ(TfrmTrendPlot::PrintPageRect({-3, -3}, {1100, 850}, 100, 100), QRect(50, 100, 1050 - 50, 800 - 100));
}

TEST_F(TrendWindow, PrintsTheChosenPagesToAFile) {
  TdmOps &dm = threePlots();
  TfrmTrendPlot w(dm);
  w.ConstructPlots();
  const struct {
    int from, to;
    int pages;
  } cases[] = {{0, 0, 3}, {2, 3, 2}, {3, 3, 1}};
  for (const auto &c : cases) {
    const QString path = out.file(QString("print-%1-%2.pdf").arg(c.from).arg(c.to));
    w.printDialog = printToFile(path, c.from, c.to);
    w.Print();
    EXPECT_EQ(pdfPages(path), c.pages) << c.from << ".." << c.to;
  }
  // A cancelled print dialog prints nothing.
  w.printDialog = [](QPrinter &, int) { return false; };
  w.Print();
}

TEST_F(TrendWindow, EscOnTheStatusNoteAbortsThePrintJob) {
  TdmOps &dm = threePlots();
  TfrmTrendPlot w(dm);
  w.ConstructPlots();
  QPrinter printer(QPrinter::HighResolution);
  const QString path = out.file("aborted.pdf");
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  QString caption;
  QTimer::singleShot(0, [&] {
    TdlgPlotStatus *status = TdlgPlotStatus::openInstance();
    ASSERT_NE(status, nullptr);
    caption = status->windowTitle();
    EXPECT_EQ(status->findChild<QWidget *>("StatMsg")->property("text").toString(), "Press ESC to cancel");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(status, &esc);
  });
  EXPECT_FALSE(w.PrintPages(printer, 1, 3));
  EXPECT_EQ(caption, "Printing...");
  EXPECT_FALSE(QFile::exists(path));
  // The window prints again afterwards.
  QPrinter again(QPrinter::HighResolution);
  again.setOutputFormat(QPrinter::PdfFormat);
  again.setOutputFileName(path);
  EXPECT_TRUE(w.PrintPages(again, 1, 3));
  EXPECT_EQ(pdfPages(path), 3);
}

TEST_F(TrendWindow, SavesTheShownPageOrEveryPage) {
  TdmOps &dm = threePlots();
  TfrmTrendPlot w(dm);
  w.ConstructPlots();
  w.SavePlotsTo(out.file("all.pdf"), true);
  EXPECT_EQ(pdfPages(out.file("all.pdf")), 3);
  w.SavePlotsTo(out.file("shown.pdf"), false);
  EXPECT_EQ(pdfPages(out.file("shown.pdf")), 1);
  w.SavePlotsTo(out.file("all.svg"), true);
  for (int page = 1; page <= 3; ++page) EXPECT_TRUE(QFile::exists(out.file(QString("all-%1.svg").arg(page))));
  w.SavePlotsTo(out.file("shown.png"), false);
  const QImage png(out.file("shown.png"));
  EXPECT_EQ(png.size(), QSize(1100, 850));
  EXPECT_GT(darkPixels(png), 100);
  EXPECT_THROW(w.SavePlotsTo(out.file("shown.txt"), false), std::runtime_error);
  EXPECT_FALSE(QFile::exists(out.file("shown.txt")));

  // Through the save dialog; cancelled, nothing is written. The next dialog starts in the
  // folder the last file went to.
  prompter.answerFile(out.file("asked.svg"));
  w.SavePlots(false);
  EXPECT_TRUE(QFile::exists(out.file("asked.svg")));
  w.SavePlots(true);
  EXPECT_EQ(prompter.questions().back().initial, QDir(out.path()).filePath("Trend Plots.pdf"));
}

TEST_F(TrendWindow, MainWindowCommandsPlotTheChosenExamsAndSurveillances) {
  TdmOps &dm = plantWithHistory();
  const struct {
    std::function<void(TdmOps &, QWidget *)> command;
    const char *caption, *ok;
    int plots;
  } cases[] = {{PlotSelectedComponentExams, "Plot selected Exams...", "Plot Selected Exams", 3},
               {PlotSelectedSurveillances, "Plot selected Surveillances...", "Plot Selected Surveillances", 3}};
  for (const auto &c : cases) {
    ModalScript script;
    QString caption, ok;
    int plots = 0;
    script.onSelector = [&](TdlgRecordSelect &s) {
      caption = s.windowTitle();
      ok = s.OKButtonCaption();
      EXPECT_TRUE(s.ShowPlotOptions());
      EXPECT_TRUE(s.ShowReportDate());
      s.selectAllRows();
      s.accept();
    };
    script.onPlots = [&](TfrmTrendPlot &w) {
      plots = w.PlotCount();
      w.closeForLogout();
    };
    c.command(dm, nullptr);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(plots, c.plots) << c.caption;
  }
  // "S1" runs E1, E2 (pass/fail), E4 and E1 again: three plots tagged with it.
  EXPECT_EQ(column(dm, "SELECT EXAM_ID || '/' || SURV_ID FROM T_PLOTS WHERE SessionID = ? ORDER BY PlotNo",
                   {dm.SessionID()}),
            QStringList({"E1/S1", "E4/S1", "E1/S1"}));
}

TEST_F(TrendWindow, WithoutTheRightNothingOpens) {
  TdmOps &dm = plantWithHistory({});
  prompter.answer(MsgButton::Ok);
  PlotSelectedComponentExams(dm, nullptr);
  EXPECT_EQ(TdlgRecordSelect::openInstance(), nullptr);
  EXPECT_EQ(int(prompter.questions().size()), 1);
}

// A test logged through a data sheet, plotted from the component editor with the tests picked
// in the selector, paged, printed to a PDF file and saved as SVG and PNG. With
// QUENDA_TREND_OUTPUT set the files are kept there to be looked at.
TEST_F(TrendWindow, LoggedExamFromTheComponentEditorToPaperAndFiles) {
  TdmOps &dm = plantWithHistory({itPLRun, itCOOpn});
  surveillance(dm, "S3", "OP-3", {"E1"});
  dm.NewTestSheet("S3", "Monthly run", day(40200));
  enter(dm, "16.25");
  ASSERT_TRUE(dm.LogTestSheet());
  const QString folder = qEnvironmentVariable("QUENDA_TREND_OUTPUT", out.path());

  ExecuteEditComponents(dm, nullptr);
  TfrmISTPlan *editor = ComponentEditor();
  ASSERT_NE(editor, nullptr);
  dm.tblComponents.first();
  dm.tblExams.first();
  ASSERT_EQ(dm.tblExams.fieldByName("EXAM_ID").asString(), "E1");

  ModalScript script;
  QString caption;
  int selected = 0;
  script.onSelector = [&](TdlgRecordSelect &s) {
    caption = s.windowTitle();
    selected = s.selectedRows().size(); // the last P_PlotLastN (30) tests: all seven
    s.selectLast(5);
    s.accept();
  };
  QStringList titles;
  script.onPlots = [&](TfrmTrendPlot &w) {
    paint(w);
    titles << w.windowTitle();
    w.printDialog = printToFile(folder + "/trend-print.pdf");
    w.Print();
    w.SavePlotsTo(folder + "/trend-plot.svg", false);
    w.SavePlotsTo(folder + "/trend-plot.png", false);
    w.findChild<QWidget *>("PaintBox1")->grab().save(folder + "/trend-window.png");
    w.closeForLogout();
  };
  editor->findChild<QAction *>("miPlotExam")->trigger();
  delete editor;

  EXPECT_EQ(caption.toStdString(), "Plot Trend: Pump [P-101] Exam [XE1] Exam E1...");
  EXPECT_EQ(selected, 7);
  EXPECT_EQ(titles, QStringList{"Quenda: Plot 1 of 1"});
  EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM T_PLOTPOINTS WHERE SessionID = ?", {dm.SessionID()}), QStringList{"5"});
  EXPECT_EQ(pdfPages(folder + "/trend-print.pdf"), 1);
  EXPECT_TRUE(QFile::exists(folder + "/trend-plot.svg"));
  EXPECT_GT(darkPixels(QImage(folder + "/trend-plot.png")), 100);
}

} // namespace
