#pragma once
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QFontMetrics>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace quenda::plotter {

class CommandReader;

// Draws a page of plotter commands on any paint device, as the pen plotter would have drawn
// it on paper: its page size, its pens, its pen-up/pen-down model, scaled into a device
// rectangle. Fuzzed or cut-off text draws what it can; it never crashes, hangs or divides
// by zero. One object is reused for every page.
class THP7550 {
public:
  // Plotter units per page, landscape.
  static constexpr double kPageWidth = 11176;
  static constexpr double kPageHeight = 8636;
  // Lines of 12 point text in the 7 inches a printed page is drawn into (an inch is left free
  // above the page and half an inch below); text never takes more of a page than that.
  static constexpr int kPrintedPageLines = 42;

  // Pens 1..16; 0 or anything else gives an invalid colour.
  static QColor penColour(int pen);

  // Where DrawPage(pageNo, ...) finds the commands of a page.
  using PageSource = std::function<QByteArray(int pageNo)>;
  // Asked between commands; true ends the page (an aborted print job).
  using AbortCheck = std::function<bool()>;

  THP7550();
  ~THP7550();

  void setPageSource(PageSource source) { pageSource_ = std::move(source); }
  void setAbortCheck(AbortCheck check) { abortCheck_ = std::move(check); }
  // Labels and point symbols are written in this colour, not in the pen's.
  void setTextColour(const QColor &colour) { textColour_ = colour; }

  // Draws the page the page source gives for pageNo; nothing when there is no source.
  void DrawPage(int pageNo, QPainter &painter, const QRect &deviceRect);
  // Draws one page of commands into deviceRect of the painter's device. The page spans the
  // rectangle's width and height: its right edge is left + width, its bottom top + height.
  void DrawPage(const QByteArray &commands, QPainter &painter, const QRect &deviceRect);

  // Where the last page left the pen: in user units when scaling was on, else plotter units.
  QPointF currentPoint() const { return current_; }
  QPointF toPlotter(QPointF user) const;
  QPointF toDevice(QPointF plotter) const;

private:
  enum class FillType { Solid, BackDiagonal, ForwardDiagonal, Cross, DiagonalCross, Horizontal, Vertical, Clear };

  void beginPage(QPainter &painter, const QRect &deviceRect);
  bool execute(quint16 mnemonic, CommandReader &reader);
  void initialise();
  void setDefaults();

  void inputP1P2(CommandReader &reader);
  void scale(CommandReader &reader);
  void selectPen(CommandReader &reader);
  void move(CommandReader &reader, bool relative);
  void moveTo(QPointF target);
  void rectangle(CommandReader &reader, bool relative, bool filled);
  void wedge(CommandReader &reader, bool filled);
  void circle(CommandReader &reader);
  void arc(CommandReader &reader, bool relativeCentre);
  void floodFill(CommandReader &reader);
  void lineType(CommandReader &reader);
  void tickLengths(CommandReader &reader);
  void tick(bool vertical);
  void direction(CommandReader &reader);
  void characterPlot(CommandReader &reader);
  void label(const QByteArray &text);
  void symbol(CommandReader &reader);

  bool drawsLines() const { return pen_ > 0; }
  QPointF userToDevice(QPointF user) const { return toDevice(toPlotter(user)); }
  QPointF plotterToUser(QPointF plotter) const;
  double userToPlotterScaleX() const;
  void strokeLine(QPointF fromUser, QPointF toUser, bool solid = false);
  void strokeDeviceLine(QLineF line, bool solid);
  void applyLinePen(bool solid);
  void writeText(QPointF devicePos, const QString &text, double angleDegrees, bool centred);
  void flushTexts();
  int advance(QChar c);
  QBrush fillBrush() const;
  double averageCharWidth(const QString &text);

  PageSource pageSource_;
  AbortCheck abortCheck_;
  QColor textColour_ = Qt::black;

  // Page state.
  QPainter *painter_ = nullptr;
  QRectF device_;
  double pageW_ = kPageWidth;
  double pageH_ = kPageHeight;
  QFont font_;
  std::optional<QFontMetrics> metrics_;
  std::array<int, 256> latinAdvances_{}; // -1 until measured
  int fontDpi_ = 0;                       // the font above suits surfaces of this resolution
  int fontCellHeight_ = 0;                // and text cells of this many device units
  int textHeight_ = 0;
  int penWidth_ = 1;
  int pen_ = 0;
  bool penDown_ = false;
  bool relative_ = false;
  QPointF p1_, p2_;
  bool scaling_ = false;
  double xmin_ = 0, xmax_ = 1, ymin_ = 0, ymax_ = 1;
  QPointF current_;
  qint16 labelDirection_ = 0;
  char symbol_ = 0;
  QPointF charOffset_;
  double tp_ = 0.005, tn_ = 0.005;
  FillType fill_ = FillType::Solid;
  Qt::PenStyle lineStyle_ = Qt::SolidLine;
  bool pageEnded_ = false;
  // The pen last given to the painter, so that a run of lines sets it once.
  QPen activePen_;
  bool penValid_ = false;
  // Texts are written after the lines of the page (or before a fill reads the surface):
  // they never change the pen then, which on raster surfaces costs more than the text.
  struct PendingText {
    QPointF at;
    QString text;
    double angle;
  };
  std::vector<PendingText> pendingTexts_;
};

} // namespace quenda::plotter
