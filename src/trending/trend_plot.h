#pragma once
#include "base/limits.h"
#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace quenda::trending {

// A plot holds at most this many tests; when more are given, the most recent are kept,
// because the line and the predictions are about where the exam is heading.
inline constexpr int kMaxPlotPoints = 200;


enum class RecordKind { Pump, Valve };

// One plotted test: its date, measured value and the limits as they stood at that test.
struct PlotPoint {
  QDate testDate;
  double measuredValue = 0;
  PerLimit<double> limits{};
};

// What one plot row says about its component and exam.
struct PlotInfo {
  RecordKind kind = RecordKind::Valve;
  QString component;
  QString description;
  QString exam;
  QString surveillance;
  QString yAxisTitle;
  LimitFlags limitFlags{}; // whether the exam has each limit
};

// The program-wide plot options.
struct PlotOptions {
  int plotLastN = 30;
  bool grid = true;
  bool connect = true;
  bool linearRegression = true;
  LimitFlags plotLimits{true, true, true, true};
};

enum FitStatus : int { FitOk = 0, FitTooFewPoints = 1, FitNoTerms = 2, FitFewerPointsThanTerms = 3, FitSingular = 4 };

struct Prediction {
  bool made = false;
  double days = 0;
};

// The plot under construction. x holds whole day numbers after FillPlot and day offsets
// from the first test after ComputeRanges; the ranges are in scaled units after ScaleAxes.
struct TrendPlot {
  RecordKind kind = RecordKind::Valve;
  LimitFlags limitFlags{};
  int firstDay = 0;
  std::vector<int> x;
  std::vector<double> y;
  std::vector<PerLimit<double>> limits;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double xs = 1, ys = 1;
  int ex = 0, ey = 0;
  double a = 0, b = 0; // y = a + b * x, x in days, y in measured units
  int fitStatus = FitTooFewPoints;
  Prediction requiredAction;
  Prediction alert;

  int count() const { return int(y.size()); }
};

// A limit is shown when the exam has it and the options plot it.
bool LimitShown(const TrendPlot &plot, LimitKind limit, const PlotOptions &options);

// Loads a plot from its row and its tests. Tests are taken in date order; a test without a
// date cannot be placed on the time axis and is left out.
void FillPlot(TrendPlot &plot, const PlotInfo &info, std::vector<PlotPoint> points);

} // namespace quenda::trending
