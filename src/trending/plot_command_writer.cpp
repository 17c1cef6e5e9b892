/*
 * Collects plot commands as text lines and formats every coordinate through fixed.
 */
#include "trending/plot_command_writer.h"
#include <cmath>

namespace quenda::trending {

QString PlotCommandWriter::fixed(double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);
  // Example: -0.00000001 with seven decimals gives "-0.0000000", ten characters with eight zeros,
  // so the sign is dropped; with no decimals, "-0" loses its sign the same way.
  if (text.startsWith(u'-') && text.count(u'0') == text.size() - (decimals > 0 ? 2 : 1)) text.remove(0, 1);
  return text;
}

void PlotCommandWriter::pair(QStringView mnemonic, double a, double b) {
  lines_ << mnemonic.toString() + coordinate(a) + u',' + coordinate(b) + u';';
}

void PlotCommandWriter::SC(double xmin, double xmax, double ymin, double ymax) {
  lines_ << QStringLiteral("SC%1,%2,%3,%4;").arg(coordinate(xmin), coordinate(xmax), coordinate(ymin), coordinate(ymax));
}

void PlotCommandWriter::IP(double x1, double y1, double x2, double y2) {
  // Unlike the coordinate commands, IP writes whole numbers rounded by lround.
  lines_ << QStringLiteral("IP%1,%2,%3,%4;")
                .arg(std::lround(x1))
                .arg(std::lround(y1))
                .arg(std::lround(x2))
                .arg(std::lround(y2));
}

} // namespace quenda::trending
