#pragma once
#include <QString>
#include <QStringList>

namespace quenda::trending {

// Writes plot page commands, one line per call. Coordinates are written with exactly seven
// decimals and "." on every workstation, so a page's text never depends on the locale.
class PlotCommandWriter {
public:
  static constexpr QChar kLabelTerminator = QChar(3);

  // The value with the given decimals; a value that rounds to zero is written without a sign.
  static QString fixed(double value, int decimals);
  // "######0.0000000".
  static QString coordinate(double value) { return fixed(value, 7); }

  void text(const QString &commands) { lines_ << commands; }
  // "LB", the text and the terminator.
  void label(const QString &text) { lines_ << labelCommand(text); }
  static QString labelCommand(const QString &text) { return QStringLiteral("LB") + text + kLabelTerminator; }

  void PA(double x, double y) { pair(u"PA", x, y); }
  void PU(double x, double y) { pair(u"PU", x, y); }
  void PD(double x, double y) { pair(u"PD", x, y); }
  void EA(double x, double y) { pair(u"EA", x, y); }
  void DI(double run, double rise) { pair(u"DI", run, rise); }
  void SC(double xmin, double xmax, double ymin, double ymax);
  void IP(double x1, double y1, double x2, double y2);
  void SP(int pen) { lines_ << QStringLiteral("SP%1;").arg(pen); }
  void LT(int type) { lines_ << QStringLiteral("LT%1;").arg(type); }

  const QStringList &lines() const { return lines_; }

private:
  void pair(QStringView mnemonic, double a, double b);

  QStringList lines_;
};

} // namespace quenda::trending
