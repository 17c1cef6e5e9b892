#include "trending/predictions.h"
#include <cmath>

namespace quenda::trending {

void PredictLimits(TrendPlot &plot, const PlotOptions &options) {
  plot.requiredAction = {};
  plot.alert = {};
  const int n = plot.count();
  if (n < 1 || !options.linearRegression || plot.fitStatus != FitOk || plot.b == 0) return;
  const int m = n - 1;
  const auto daysTo = [&](double limit) { return (limit - plot.a) / plot.b - plot.x[m]; };
  // The alert prediction deliberately follows the required-action limit's flags.
  if (plot.b > 0 && LimitShown(plot, UR, options)) {
    plot.requiredAction = {true, daysTo(plot.limits[m][UR])};
    plot.alert = {true, daysTo(plot.limits[m][UA])};
  } else if (plot.b < 0 && LimitShown(plot, LR, options)) {
    plot.requiredAction = {true, daysTo(plot.limits[m][LR])};
    plot.alert = {true, daysTo(plot.limits[m][LA])};
  }
}

QString PredictionText(double days) {
  if (days > 9999) return QStringLiteral(">9999");
  const double whole = std::trunc(days);
  return QString::number(whole == 0 ? 0.0 : whole, 'f', 0); // never "-0"

}

QString PredictionSentence(const TrendPlot &plot) {
  const bool required = plot.requiredAction.made, alert = plot.alert.made;
  if (required && alert)
    return QStringLiteral("Predict REQUIRED ACTION %1 days, and ALERT %2 days after latest test shown.")
        .arg(PredictionText(plot.requiredAction.days), PredictionText(plot.alert.days));
  if (required)
    return QStringLiteral("Predict REQUIRED ACTION %1 days after latest test shown.")
        .arg(PredictionText(plot.requiredAction.days));
  if (alert)
    return QStringLiteral("Predict ALERT %1 days after latest test shown.").arg(PredictionText(plot.alert.days));
  return {};
}

} // namespace quenda::trending
