/*
 * Follows tempo and beat position from one pair of onset strengths per frame. Each addOnset must
 * be followed by one advance, which moves the beat and, every 50 frames once 400 are held, calls
 * estimate. That scores coarse tempi by autocorrelation, refines the winner on the onset spectrum,
 * passes it through TempoHysteresis and then corrects the beat phase. estimate and correlation
 * share detrended_, lagSums_ and energy_, which are valid only after the steps that fill them.
 */
#include "tempo_tracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvelune::detail {
namespace {

constexpr std::size_t kHistory = 1200;        // 12 s of frames
constexpr std::size_t kMinimumHistory = 400;  // 4 s before the first estimate
constexpr std::int64_t kEstimateEvery = 50;   // frames
constexpr std::size_t kSilenceWindow = 150;
// The strongest onset a beat needs in that window. A held tone's quiet
// bands still shimmer against the hop, peaking near 0.03 for a pure sine
// and 0.05 once coded, and the shimmer repeats: the correlation alone was
// sure of a tempo in it. A kick rises past 1.
constexpr double kLeastBeatOnset = 0.08;
constexpr int kCoarseCount = 281;   // 60, 60.5, … 200 BPM
constexpr std::size_t kLags = 410;  // beyond four periods of 60 BPM (400 frames)
constexpr double kFramesPerMinute = 6000.0;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

double coarseTempo(int i) { return 60.0 + 0.5 * i; }

// Preference for tempi near 120 BPM, 0.6 octave wide.
struct Priors {
  double values[kCoarseCount];
  Priors() {
    for (int i = 0; i < kCoarseCount; ++i) {
      // 0.36 is 0.6². One octave away, at 60 BPM, the weight is exp(−0.5 / 0.36) ≈ 0.25.
      const double octaves = std::log2(coarseTempo(i) / 120.0);
      values[i] = std::exp(-0.5 * octaves * octaves / 0.36);
    }
  }
};

// Goertzel power |Σ d[k]·e^(−iωk)|² of several frequencies at once; the
// interleaving keeps independent recurrences in flight.
template <std::size_t Count>
void spectrumPower(const std::vector<double>& d, const double* omega, double* power) {
  double coefficient[Count];
  double s1[Count] = {};
  double s2[Count] = {};
  for (std::size_t c = 0; c < Count; ++c) coefficient[c] = 2.0 * std::cos(omega[c]);
  for (const double x : d) {
    for (std::size_t c = 0; c < Count; ++c) {
      const double s0 = x + coefficient[c] * s1[c] - s2[c];
      s2[c] = s1[c];
      s1[c] = s0;
    }
  }
  for (std::size_t c = 0; c < Count; ++c) {
    power[c] = s1[c] * s1[c] + s2[c] * s2[c] - coefficient[c] * s1[c] * s2[c];
  }
}

}  // namespace

void detrend(const double* x, std::size_t n, std::vector<double>& out) {
  out.resize(n);
  // Prefix sums give each window's mean in one subtraction. The window shrinks at the ends:
  // element 0 averages 0 … 25.
  std::vector<double> prefix(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + x[i];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lo = i >= 25 ? i - 25 : 0;
    const std::size_t hi = std::min(i + 25, n - 1);
    const double mean = (prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi + 1 - lo);
    out[i] = std::max(x[i] - mean, 0.0);
  }
}

bool TempoHysteresis::update(double estimate) {
  const double current = tempo;
  if (current <= 0.0) {
    tempo = estimate;
    return true;
  }
  if (std::abs(estimate - current) / current < 0.03) {
    // From 120, an estimate of 123 is 2.5 % off and moves the tempo to 120.9.
    tempo = current + 0.3 * (estimate - current);
    return true;
  }
  if (candidate > 0.0 && std::abs(estimate - candidate) / candidate < 0.03) {
    // The candidate stays at the first estimate of its run, so later ones are compared with a
    // fixed value.
    ++candidateCount;
  } else {
    candidate = estimate;
    candidateCount = 1;
  }
  const double ratio = estimate / current;
  const bool octave = std::abs(ratio - 0.5) < 0.04 || std::abs(ratio - 2.0) < 0.08;
  if (candidateCount < (octave ? 8 : 4)) return false;
  tempo = candidate;
  candidateCount = 0;
  return true;
}

TempoTracker::TempoTracker() : onsets_(kHistory), phases_(kHistory) {
  detrended_.reserve(kHistory);
  lagSums_.resize(kLags);
}

void TempoTracker::addOnset(double onset, double phase) {
  onsets_.push(onset);
  phases_.push(phase);
}

TempoReading TempoTracker::advance() {
  ++framesAnalysed_;
  // At 120 BPM each frame adds 0.02 beats; before the first tempo the position stands still.
  beatPosition_ += hysteresis_.tempo * 0.01 / 60.0;
  if (framesAnalysed_ % kEstimateEvery == 0 && onsets_.size() >= kMinimumHistory) estimate();

  double recent = 0.0;
  double strongest = 0.0;
  const auto values = onsets_.values();
  const std::size_t from = values.size() > kSilenceWindow ? values.size() - kSilenceWindow : 0;
  for (std::size_t i = from; i < values.size(); ++i) {
    recent += values[i];
    strongest = std::max(strongest, values[i]);
  }
  // Only the confidence drops; tempo and beat run on through a pause. It stays 0 until a later
  // estimate sets it again.
  if (values.empty() || recent < 0.02 || strongest < kLeastBeatOnset) confidence_ = 0.0;
  return {hysteresis_.tempo, beatPosition_, confidence_};
}

double TempoTracker::correlation(double lag) const {
  const std::size_t n = detrended_.size();
  // The negated test also rejects NaN.
  if (!(lag >= 1.0) || lag >= static_cast<double>(n - 1)) return 0.0;
  const auto u = static_cast<std::size_t>(lag);
  if (u + 1 >= kLags) return 0.0;
  const double x = lag - static_cast<double>(u);
  // Σ_{i > u} d[i]·((1 − x)·d[i − u] + x·d[i − u − 1]) from the integer lags.
  const double whole = lagSums_[u] - detrended_[u] * detrended_[0];
  // whole leaves out the term i = u, whose partner at lag u + 1 would be d[−1], so both lags sum
  // over the same i. Lag 46.875 (128 BPM) weighs lag 46 by 0.125 and lag 47 by 0.875.
  const double sum = (1.0 - x) * whole + x * lagSums_[u + 1];
  return sum / std::max(energy_, 1e-12);
}

void TempoTracker::estimate() {
  const auto onsets = onsets_.values();
  const std::size_t n = onsets.size();
  detrend(onsets.data(), n, detrended_);
  energy_ = 0.0;
  for (const double d : detrended_) energy_ += d * d;
  if (energy_ <= 1e-12) return;
  autocorrelation_.compute(detrended_.data(), n, lagSums_.data(), std::min(kLags, n));
  // The first estimate may have only 400 onsets, fewer than the 410 lags.
  std::fill(lagSums_.begin() + static_cast<std::ptrdiff_t>(std::min(kLags, n)), lagSums_.end(),
            0.0);

  static const Priors priors;
  double best = 0.0;
  double bestScore = -INFINITY;
  double scoreSum = 0.0;
  for (int i = 0; i < kCoarseCount; ++i) {
    const double t = coarseTempo(i);
    // At 120 BPM p is 50 frames, and the score reads lags 50, 100, 200 and 25.
    const double p = kFramesPerMinute / t;
    const double score =
        priors.values[i] * (correlation(p) + 0.5 * correlation(2.0 * p) +
                            0.5 * correlation(4.0 * p) + 0.3 * correlation(0.5 * p));
    scoreSum += score;
    if (score > bestScore) {
      bestScore = score;
      best = t;
    }
  }
  if (!(bestScore > 0.0)) return;
  const double meanScore = scoreSum / kCoarseCount;

  // Fine search on the onsets' spectrum around the coarse winner.
  const double low = 0.985 * best;
  // Steps of 0.02 BPM over ±1.5 %: for 120 BPM that is 181 tempi from 118.2 to 121.8. The 1e-9
  // keeps a quotient just under a whole number from losing the last step.
  const auto count = static_cast<std::size_t>(std::floor(0.03 * best / 0.02 + 1e-9)) + 1;
  constexpr std::size_t kBatch = 8;
  double refined = low;
  double bestPower = -INFINITY;
  for (std::size_t j0 = 0; j0 < count; j0 += kBatch) {
    double omega[kBatch];
    double power[kBatch];
    for (std::size_t c = 0; c < kBatch; ++c) {
      omega[c] =
          2.0 * std::numbers::pi * (low + 0.02 * static_cast<double>(j0 + c)) / kFramesPerMinute;
    }
    spectrumPower<kBatch>(detrended_, omega, power);
    // The last batch is computed in full, but tempi past count are ignored.
    for (std::size_t c = 0; c < kBatch && j0 + c < count; ++c) {
      if (power[c] > bestPower) {
        bestPower = power[c];
        refined = low + 0.02 * static_cast<double>(j0 + c);
      }
    }
  }

  // The first factor measures how far the winner stands above the mean score; the second is 0 up
  // to a correlation of 0.17 and 1 from 0.23. A low result is still reported, though it leaves the
  // tempo alone.
  confidence_ = clamp01(1.4 * (bestScore - meanScore) / std::max(bestScore, 1e-9)) *
                clamp01((correlation(kFramesPerMinute / refined) - 0.17) / 0.06);
  if (confidence_ < 0.3) return;
  if (!hysteresis_.update(refined)) return;

  // Beat phase: the phase of the onsets at the beat frequency, newest
  // weighted most, pulls the beat position toward the onsets.
  const auto phases = phases_.values();
  // Reuses the buffer; the detrended onsets are no longer needed, as correlation is not called
  // again before the next estimate refills them.
  std::vector<double>& q = detrended_;
  detrend(phases.data(), phases.size(), q);
  const std::size_t count2 = q.size();
  const double period = kFramesPerMinute / hysteresis_.tempo;
  // Angles count from the tracker's first frame, so phases agree between estimates even after old
  // frames leave the history.
  const auto first = static_cast<double>(framesAnalysed_ - static_cast<std::int64_t>(count2));
  double y = 0.0;
  double x = 0.0;
  double weight = 1.0;
  for (std::size_t k = count2; k-- > 0;) {
    const double angle = 2.0 * std::numbers::pi * (first + static_cast<double>(k)) / period;
    y += weight * q[k] * std::sin(angle);
    x += weight * q[k] * std::cos(angle);
    weight *= 0.997;
  }
  const double phi = std::atan2(y, x);
  // Puts whole beats on the onsets. With a period of 50 and onsets at frames 10 and 60, phi is 0.2
  // turns, and at frame 60 the target is 1.2 − 0.2 = 1.
  double error = static_cast<double>(framesAnalysed_ - 1) / period -
                 phi / (2.0 * std::numbers::pi) - beatPosition_;
  // Wrapping to the nearest half beat corrects the phase without adding or dropping whole beats.
  error = std::fmod(error, 1.0);
  if (error > 0.5) error -= 1.0;
  if (error < -0.5) error += 1.0;
  // An error of 0.4 beats is corrected at once, one of 0.1 only by 0.05, which smooths small
  // jitter.
  beatPosition_ += std::abs(error) > 0.25 ? error : 0.5 * error;
}

}  // namespace orvelune::detail
