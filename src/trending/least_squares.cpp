/*
 * Fits least-squares polynomials. FitOnUnitInterval maps x onto [-1, 1], sums the normal equations
 * over powers of the mapped value and solves them with solve. FitLeastSquares asks for two terms
 * and turns the result back into a straight line in x.
 */
#include "trending/least_squares.h"
#include <algorithm>
#include <cmath>
#include <utility>

namespace quenda::trending {

namespace {

constexpr double kSingularPivot = 1e-7;

// Solves m * c = r in place; false when a pivot is too small.
bool solve(std::vector<std::vector<double>> &m, std::vector<double> &r, std::vector<double> &c) {
  const size_t n = r.size();
  for (size_t col = 0; col < n; ++col) {
    size_t best = col;
    for (size_t row = col + 1; row < n; ++row)
      if (std::abs(m[row][col]) > std::abs(m[best][col])) best = row;
    // Written as a negated >= so that a NaN pivot also counts as singular.
    if (!(std::abs(m[best][col]) >= kSingularPivot)) return false;
    std::swap(m[best], m[col]);
    std::swap(r[best], r[col]);
    for (size_t row = col + 1; row < n; ++row) {
      const double factor = m[row][col] / m[col][col];
      for (size_t k = col; k < n; ++k) m[row][k] -= factor * m[col][k];
      r[row] -= factor * r[col];
    }
  }
  c.assign(n, 0);
  // Back substitution from the last row; i-- > 0 stops after row 0 without unsigned wraparound.
  for (size_t i = n; i-- > 0;) {
    double sum = r[i];
    for (size_t k = i + 1; k < n; ++k) sum -= m[i][k] * c[k];
    c[i] = sum / m[i][i];
  }
  return true;
}

} // namespace

UnitIntervalFit FitOnUnitInterval(const std::vector<double> &x, const std::vector<double> &y, int terms) {
  UnitIntervalFit fit;
  const size_t points = std::min(x.size(), y.size());
  fit.coefficients.assign(size_t(std::max(terms, 0)), 0.0);
  // With fewer than two points the status stays FitTooFewPoints and the coefficients stay zero.
  if (points < 2) return fit;
  if (terms <= 0) {
    fit.status = FitNoTerms;
    return fit;
  }
  if (points < size_t(terms)) {
    fit.status = FitFewerPointsThanTerms;
    return fit;
  }
  const auto [lo, hi] = std::minmax_element(x.begin(), x.begin() + qsizetype(points));
  if (!(*hi > *lo)) {
    fit.status = FitSingular;
    return fit;
  }
  // For x from 10 to 30: f = 2 / 20 = 0.1 and p = -40 * 0.1 / 2 = -2, so x = 10 maps to -1 and x =
  // 30 maps to 1.
  const double f = 2 / (*hi - *lo);
  const double p = -(*lo + *hi) * f / 2;

  const size_t n = size_t(terms);
  std::vector<std::vector<double>> normal(n, std::vector<double>(n, 0.0));
  std::vector<double> rhs(n, 0.0);
  std::vector<double> basis(n);
  for (size_t i = 0; i < points; ++i) {
    const double t = p + f * x[i];
    basis[0] = 1;
    for (size_t k = 1; k < n; ++k) basis[k] = basis[k - 1] * t;
    for (size_t r = 0; r < n; ++r) {
      rhs[r] += basis[r] * y[i];
      for (size_t c = 0; c < n; ++c) normal[r][c] += basis[r] * basis[c];
    }
  }
  std::vector<double> c;
  if (!solve(normal, rhs, c)) {
    fit.status = FitSingular;
    return fit;
  }
  fit.status = FitOk;
  fit.coefficients = c;
  fit.p = p;
  fit.f = f;
  return fit;
}

void FitLeastSquares(TrendPlot &plot) {
  const std::vector<double> days(plot.x.begin(), plot.x.end());
  const UnitIntervalFit fit = FitOnUnitInterval(days, plot.y, 2);
  plot.fitStatus = fit.status;
  plot.a = plot.b = 0;
  if (fit.status != FitOk) return;
  const double c0 = fit.coefficients[0], c1 = fit.coefficients[1];
  // The line c0 + c1 t with t = p + f x equals c0 + c1 p + c1 f x, which gives a and b.
  plot.a = c0 + c1 * fit.p;
  plot.b = c1 * fit.f;
}

} // namespace quenda::trending
