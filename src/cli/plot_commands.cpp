// plot and render: trend plot pages and plotter-language files to PDF, SVG, PNG or the
// stored command text, drawn by the program's renderer.
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/value_text.h"
#include "db/statement.h"
#include "plotter/page_export.h"
#include "plotter/page_renderer.h"
#include "shell/data_module.h"
#include "trending/plot_set.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

namespace quenda::cli {

namespace {

// A page of plotter commands is some kilobytes; a larger file or device is a mistake that
// would take the machine's memory.
constexpr qint64 kLargestCommandFile = 16LL * 1024 * 1024;
// Bounds each side of --size in render; at 10000x10000 the RGB32 image alone takes 10000*10000*4
// bytes, about 400 MB.
constexpr int kLargestSide = 10000;

// Only the last suffix counts, without case: "page.HPGL" is a command file, "page.hpgl.pdf" is
// not.
bool isCommandFile(const QString &path) { return QFileInfo(path).suffix().compare("hpgl", Qt::CaseInsensitive) == 0; }

// QSaveFile replaces path only on commit, so a failed open, short write or failed commit leaves
// any earlier file as it was and throws the same message.
void writeWhole(const QString &path, const QByteArray &bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw CliFailure(kBadInput, "cannot write " + path);
}

// Both commands call this before a session opens, so a missing or wrong -o is a usage error
// without a login; .hpgl passes only for plot, which sets commandFileAllowed.
QString outputPath(const CommandLine &line, bool commandFileAllowed) {
  const std::optional<QString> path = line.value("o");
  if (!path) throw CliFailure(kUsage, "-o FILE is needed");
  if (!(commandFileAllowed && isCommandFile(*path)) && !plotter::PageFileFormatForPath(*path))
    throw CliFailure(kUsage, QString("-o takes a file ending in .pdf, .svg, .png%1").arg(commandFileAllowed ? " or .hpgl" : ""));
  return *path;
}

// A page drawn into a device rectangle of the given size (PDF keeps its letter-size sheet).
void writePage(const QByteArray &page, const QString &path, const std::optional<QSize> &size) {
  // Callers reach this only with paths whose page format outputPath accepted, so the optional is
  // not empty here.
  const plotter::PageFileFormat format = *plotter::PageFileFormatForPath(path);
  // With no size, and always for PDF, ExportPage decides the geometry, so --size changes nothing
  // in a PDF.
  if (!size || format == plotter::PageFileFormat::Pdf) {
    plotter::ExportPage(page, path, format);
    return;
  }
  // The drawing is kept in memory and written by writeWhole at the end, so a failure while drawing
  // leaves no partial file.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const QRect rect(QPoint(0, 0), *size);
  if (format == plotter::PageFileFormat::Png) {
    QImage image(*size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The painter lives only in this block, so painting has ended before the image is saved.
      QPainter painter(&image);
      plotter::THP7550().DrawPage(page, painter, rect);
    }
    if (!image.save(&buffer, "PNG")) throw CliFailure(kBadInput, "cannot write " + path);
  } else {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(*size);
    // Size and view box are the same rectangle, so one SVG unit is one pixel of the requested
    // size.
    generator.setViewBox(rect);
    // The painter ends when this block closes, which finishes the SVG document in the buffer
    // before writeWhole copies it.
    QPainter painter(&generator);
    painter.fillRect(rect, Qt::white);
    plotter::THP7550().DrawPage(page, painter, rect);
  }
  writeWhole(path, buffer.data());
}

int runPlot(CliContext &context, const CommandLine &line, const QStringList &) {
  const std::optional<QString> exam = line.value("exam");
  if (!exam || !exam->contains('/')) throw CliFailure(kUsage, "plot needs --exam COMPONENT_NUMBER/EXAM_CODE");
  const QString path = outputPath(line, true);
  // Without --last, lastN stays empty and the data module's own AppendExamPlot is used below; with
  // it, the value must lie from 2 to PlotSet::kMaxLastN.
  std::optional<int> lastN;
  if (const std::optional<QString> text = line.value("last")) {
    bool ok = false;
    lastN = text->toInt(&ok);
    if (!ok || *lastN < 2 || *lastN > trending::PlotSet::kMaxLastN)
      throw CliFailure(kUsage, QString("--last is a number from 2 to %1").arg(trending::PlotSet::kMaxLastN));
  }
  QDate date = QDate::currentDate();
  if (const std::optional<QString> text = line.value("date")) {
    const std::optional<QDate> parsed = ParseIsoDate(*text);
    if (!parsed) throw CliFailure(kUsage, "--date is YYYY-MM-DD (1600 to 3999)");
    date = *parsed;
  }

  CliSession session(context, line);
  session.open(true);
  session.requireRight(itPLRun);
  TdmOps &dm = session.dm();
  // The component number is all before the last '/', the code what follows: "12-a/b/ut" gives
  // number "12-A/B" and code "UT".
  const QString number = exam->section('/', 0, -2).trimmed().toUpper();
  const QString code = exam->section('/', -1).trimmed().toUpper();
  // Only the first matching row is read; no row is reported with the upper-cased number and code.
  db::Statement find = dm.adcPlant.prepare(
      "SELECT e.EXAM_ID FROM EXAMS e JOIN COMPONENTS c ON c.COMP_ID = e.COMP_ID "
      "WHERE c.Component_Number = ? AND e.EXAM_CODE = ?");
  find.bindAll({number, code});
  if (!find.step()) throw CliFailure(kBadInput, QString("component %1 has no exam %2").arg(number, code));
  const QString examId = find.value(0).toString();

  // The plot tables are cleared before and after, so page 1 is this exam's page and no plot is
  // left in them.
  dm.ClearPlotTables();
  if (lastN) {
    if (!dm.Plots().appendExamPlot(examId, true, *lastN, {})) throw CliFailure(kBadInput, "the plot could not be made");
  } else {
    dm.AppendExamPlot(examId, true);
  }
  // ConstructPlots gets the report date and must report at least one plot before pageCommands(1)
  // takes the first page's plotter text.
  if (dm.ConstructPlots(date) < 1) throw CliFailure(kBadInput, "the plot could not be made");
  const QByteArray page = dm.Plots().pageCommands(1);
  dm.ClearPlotTables();
  if (page.isEmpty()) throw CliFailure(kBadInput, QString("%1/%2 has fewer than two tests to plot").arg(number, code));
  // .hpgl gets the stored command text as is; other formats use the default geometry, since plot
  // has no --size.
  if (isCommandFile(path)) writeWhole(path, page);
  else writePage(page, path, std::nullopt);
  context.out << path << Qt::endl;
  return kDone;
}

int runRender(CliContext &context, const CommandLine &line, const QStringList &args) {
  const QString path = outputPath(line, false);
  std::optional<QSize> size;
  if (const std::optional<QString> text = line.value("size")) {
    // One to five digits a side and a lowercase x: "800x600" gives 800 and 600; "800X600" does not
    // match, gets 0 and fails the range test with the same message.
    static const QRegularExpression form("^(\\d{1,5})x(\\d{1,5})$");
    const QRegularExpressionMatch m = form.match(*text);
    const int w = m.hasMatch() ? m.captured(1).toInt() : 0, h = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (w < 10 || h < 10 || w > kLargestSide || h > kLargestSide)
      throw CliFailure(kUsage, QString("--size is WxH, 10 to %1 each").arg(kLargestSide));
    size = QSize(w, h);
  }
  QFile file(args[0]);
  if (!file.open(QIODevice::ReadOnly)) throw CliFailure(kBadInput, args[0] + ": cannot be read");
  // Read with a bound: the size a device or pipe reports says nothing.
  const QByteArray commands = file.read(kLargestCommandFile + 1);
  if (commands.size() > kLargestCommandFile)
    throw CliFailure(kBadInput, QString("%1: larger than %2 MB, which no page of plotter commands is")
                                    .arg(args[0]).arg(kLargestCommandFile / 1024 / 1024));
  writePage(commands, path, size);
  context.out << path << Qt::endl;
  return kDone;
}

} // namespace

// Each entry gives name, usage, help, accepted options, two counts and the handler; render's
// handler reads its input file from args[0].
QList<Command> PlotCommands() {
  return {
      {"plot", "plot --exam COMPONENT/EXAM_CODE [--last N] [--date YYYY-MM-DD] -o FILE",
       "Draws the trend plot page of one exam (its last N tests, default the program option) as\n"
       ".pdf, .svg, .png, or .hpgl (the page's plotter commands). --date is the report date.",
       {"exam", "last", "date", "o"}, 0, 0, runPlot},
      {"render", "render FILE.hpgl -o FILE.png|.pdf|.svg [--size WxH]",
       "Draws a page of plotter commands with the program's renderer into a device rectangle of\n"
       "WxH (default 1100x850; a PDF is always the letter-size sheet).",
       {"o", "size"}, 1, 1, runRender},
  };
}

} // namespace quenda::cli
