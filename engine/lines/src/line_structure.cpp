#include "orvelune/line_structure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvelune {
namespace {

constexpr int kMinimumRows = 120;
constexpr int kMinimumLines = 120;
constexpr int kMaximumLines = 1200;
constexpr double kPass = 0.97;

struct Fit {
  double phase = 0.0;
  double score = 0.0;
};

// Nearest integer, halves away from zero.
double nint(double x) { return x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

double tolerance(double period) { return std::min(std::max(0.06 * period, 0.55), 0.25 * period); }

// Moves a phase into (−period/2, period/2].
double centred(double phase, double period) {
  double p = std::fmod(phase, period);
  if (p > 0.5 * period) p -= period;
  if (p <= -0.5 * period) p += period;
  return p;
}

// How well the positions sit on a grid of the given period: the phase from a
// circular mean refined by the middle of the residual range, and the share
// of positions within tolerance (0 once more than 3 % miss).
Fit fitGrid(const std::vector<double>& positions, double period, std::vector<double>& residuals) {
  const std::size_t n = positions.size();
  const double w = 2.0 * std::numbers::pi / period;
  double s = 0.0;
  double c = 0.0;
  for (const double b : positions) {
    s += std::sin(w * b);
    c += std::cos(w * b);
  }
  const double start = period * std::atan2(s, c) / (2.0 * std::numbers::pi);

  residuals.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    double r = std::fmod((positions[i] - start) / period, 1.0);
    if (r < -0.5) r += 1.0;
    if (r >= 0.5) r -= 1.0;
    residuals[i] = r * period;
  }
  // The middle of the range without the outer 2 % at each end.
  const std::size_t m = static_cast<std::size_t>(std::floor(0.02 * static_cast<double>(n)));
  std::nth_element(residuals.begin(), residuals.begin() + static_cast<std::ptrdiff_t>(m),
                   residuals.end());
  const double low = residuals[m];
  std::nth_element(residuals.begin(), residuals.begin() + static_cast<std::ptrdiff_t>(n - 1 - m),
                   residuals.end());
  const double high = residuals[n - 1 - m];
  const double phase = start + 0.5 * (low + high);

  const double tau = tolerance(period);
  const auto allowed = static_cast<std::size_t>(std::floor(0.03 * static_cast<double>(n)));
  std::size_t misses = 0;
  for (const double b : positions) {
    const double x = (b - phase) / period;
    const double f = x - std::floor(x);
    if (period * std::min(f, 1.0 - f) > tau && ++misses > allowed) return {};
  }
  return {phase, 1.0 - static_cast<double>(misses) / static_cast<double>(n)};
}

}  // namespace

std::optional<LineStructure> detectLineStructure(const float* rows, int width, int height) {
  if (!rows || width <= 0 || height < kMinimumRows) return std::nullopt;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);

  // Mean absolute change of each row from the row above (index 0 unused).
  std::vector<double> change(h, 0.0);
  for (std::size_t i = 1; i < h; ++i) {
    const float* row = rows + i * w;
    const float* above = row - w;
    double sum = 0.0;
    for (std::size_t x = 0; x < w; ++x) sum += std::abs(static_cast<double>(row[x]) - above[x]);
    change[i] = sum / static_cast<double>(w);
  }

  std::vector<double> sorted(change.begin() + 1, change.end());
  const std::size_t n = sorted.size();
  const std::size_t rank =
      std::min(n - 1, static_cast<std::size_t>(std::floor(0.98 * static_cast<double>(n))));
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank),
                   sorted.end());
  const double q = sorted[rank];
  if (q < 0.02) return std::nullopt;

  const double threshold = std::max(0.25 * q, 0.012);
  const auto edges = std::count_if(change.begin() + 1, change.end(),
                                   [threshold](double d) { return d > threshold; });
  if (height <= 600 && static_cast<double>(edges) > 0.55 * height) {
    return LineStructure{1.0f, 0.0f, height, height,
                         static_cast<float>(static_cast<double>(edges) / height)};
  }

  // Boundaries: strong changes that peak locally.
  std::vector<double> boundaries;
  for (std::size_t i = 1; i < h; ++i) {
    const double d = change[i];
    if (!(d > threshold)) continue;
    if (i >= 2 && d < change[i - 1]) continue;
    if (i + 1 < h && !(d > change[i + 1])) continue;
    boundaries.push_back(static_cast<double>(i));
  }
  if (boundaries.size() < 12 || boundaries.back() - boundaries.front() < 0.25 * height) {
    return std::nullopt;
  }
  std::vector<double> thinned;
  const std::size_t step = std::max<std::size_t>(boundaries.size() / 96, 1);
  for (std::size_t i = 0; i < boundaries.size(); i += step) thinned.push_back(boundaries[i]);

  // Largest period (fewest lines) first: a grid at a multiple of the true
  // period leaves every other boundary off the grid and fails.
  std::vector<double> residuals;
  const double longest = height / static_cast<double>(kMinimumLines);
  const double shortest = std::max(height / static_cast<double>(kMaximumLines), 2.0);
  for (long j = 0;; ++j) {
    double period = longest - 0.002 * static_cast<double>(j);
    if (period < shortest) break;
    if (fitGrid(thinned, period, residuals).score < kPass) continue;
    const Fit full = fitGrid(boundaries, period, residuals);
    if (full.score < kPass) continue;

    // Least squares over the boundaries near the grid.
    double phase = full.phase;
    const double tau = tolerance(period);
    double k = 0.0, sumN = 0.0, sumNB = 0.0, sumB = 0.0, sumNN = 0.0;
    for (const double b : boundaries) {
      const double line = nint((b - phase) / period);
      if (std::abs(b - (line * period + phase)) > tau) continue;
      k += 1.0;
      sumN += line;
      sumNB += line * b;
      sumB += b;
      sumNN += line * line;
    }
    const double det = k * sumNN - sumN * sumN;
    if (k > 11.0 && std::abs(det) > 1e-9) {
      period = (k * sumNB - sumB * sumN) / det;
      phase = (sumB - period * sumN) / k;
    }

    // Snap to a whole number of lines over the picture when that still fits.
    double count = height / period;
    if (std::abs(count - nint(count)) < 0.15) {
      const double whole = height / nint(count);
      const Fit snapped = fitGrid(boundaries, whole, residuals);
      if (snapped.score >= kPass) {
        period = whole;
        phase = snapped.phase;
      }
      count = height / period;
    }
    const double lines = nint(count);
    if (lines < kMinimumLines || lines > kMaximumLines) return std::nullopt;
    return LineStructure{static_cast<float>(period), static_cast<float>(centred(phase, period)),
                         static_cast<std::int32_t>(lines), height, static_cast<float>(full.score)};
  }
  return std::nullopt;
}

LineStructure flipped(const LineStructure& structure) {
  LineStructure result = structure;
  if (structure.period > 0.0f) {
    result.phase = static_cast<float>(
        centred(static_cast<double>(structure.rows) - structure.phase, structure.period));
  }
  return result;
}

}  // namespace orvelune
