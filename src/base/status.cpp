/*
 * Maps a measured value and its limits to a status letter N, A or R and formats results. It also
 * turns letters into names and list entries from one table, and into colours.
 */
#include "base/status.h"

namespace quenda {

namespace {

struct StatusChoice {
  const char *name;
  const char *letter;
};
constexpr StatusChoice kStatusChoices[] = {{"Normal", "N"}, {"Alert", "A"}, {"Action Req", "R"}};

} // namespace

QString EvaluateStatus(const StatusValues &v) {
  if (!v.value)
    return "N";
  const Decimal &x = *v.value;
  // Only exactly 1 is normal; 0, 0.5 or 2 all give R.
  if (v.testType == TestType::PassFail)
    return x == Decimal::fromInt(1) ? "N" : "R";
  // Required-action limits are tested before alert ones on each side, so a value past both the
  // upper alert and upper required-action limits gives R, not A.
  if (v.limits.beyond(LimitKind::UR, x))
    return "R";
  if (v.limits.beyond(LimitKind::UA, x))
    return "A";
  if (v.limits.beyond(LimitKind::LR, x))
    return "R";
  if (v.limits.beyond(LimitKind::LA, x))
    return "A";
  return "N";
}

QString FormatResult(const std::optional<Decimal> &value, int mode) {
  if (!value)
    return {};
  if (mode == TestType::Numeric)
    return value->toString(3);
  if (mode == TestType::PassFail)
    return *value > Decimal() ? "Pass" : "Fail";
  return {};
}

void FillStatusList(QStringList &list) {
  list.clear();
  for (const auto &choice : kStatusChoices)
    list << QString(choice.name) + '\t' + choice.letter;
}

QString StatusName(const QString &letter) {
  for (const auto &choice : kStatusChoices)
    if (letter == choice.letter)
      return choice.name;
  return {};
}

void StatusColor(const QString &letter, QColor &color) {
  if (letter == "A")
    color = QColor(255, 255, 0);
  else if (letter == "R")
    color = QColor(255, 0, 0);
}

QColor ContrastColor(const QColor &background) {
  static const QRgb dark[] = {
      qRgb(0, 0, 0),       // black
      qRgb(128, 0, 0),     // maroon
      qRgb(255, 0, 0),     // red
      qRgb(0, 128, 0),     // green
      qRgb(128, 128, 0),   // olive
      qRgb(0, 0, 128),     // navy
      qRgb(128, 0, 128),   // purple
      qRgb(0, 128, 128),   // teal
      qRgb(128, 128, 128), // grey
      qRgb(0, 0, 255),     // blue
      qRgb(255, 0, 255),   // fuchsia
  };
  // qRgb entries are fully opaque, so the alpha is forced to 0xff to let a translucent background
  // still match by its colour.
  const QRgb rgb = background.rgb() | 0xff000000u;
  for (QRgb d : dark)
    if (rgb == d)
      return QColor(255, 255, 255);
  return QColor(0, 0, 0);
}

} // namespace quenda
