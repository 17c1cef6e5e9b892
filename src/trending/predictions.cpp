/*
 * Turns a plot's fitted line into day counts until it reaches the latest test's limits, and turns
 * those counts into the sentence printed under the plot.
 */
#include "trending/predictions.h"
#include <cmath>

namespace quenda::trending {

void PredictLimits(TrendPlot &plot, const PlotOptions &options) {
  plot.requiredAction = {};
  plot.alert = {};
  const int n = plot.count();
  // b == 0 is ruled out here because the prediction divides by it.
  if (n < 1 || !options.linearRegression || plot.fitStatus != FitOk || plot.b == 0) return;
  const int m = n - 1;
  // A limit the exam does not have has no value to reach: only limits whose flag is set (and
  // that are plotted) are predicted.
  const auto predict = [&](LimitKind limit) -> Prediction {
    if (!LimitShown(plot, limit, options)) return {};
    // Solves limit = a + b * x for x, then measures from the latest test. With a 10, b 0.5, limit
    // 20 and latest offset 10: (20 - 10) / 0.5 - 10 = 10 days. A line already past the limit gives
    // a negative count.
    return {true, (plot.limits[m][limit] - plot.a) / plot.b - plot.x[m]};
  };
  const bool rising = plot.b > 0;
  plot.requiredAction = predict(rising ? LimitKind::UR : LimitKind::LR);
  plot.alert = predict(rising ? LimitKind::UA : LimitKind::LA);
}

QString PredictionText(double days) {
  // The test comes before truncation, so 9999.5 prints as ">9999".
  if (days > 9999) return QStringLiteral(">9999");
  const double whole = std::trunc(days);
  // -0.4 truncates to -0, which compares equal to 0 and prints as "0"; -12.7 prints as "-12".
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
