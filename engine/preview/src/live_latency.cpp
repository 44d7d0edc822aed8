/*
 * Keeps two fixed rings of timing samples and derives order statistics from them on request.
 * Recording filters out implausible values and then writes under the lock. Readers copy a ring
 * under that lock and sort or partition the copy after letting go, so a recording thread waits
 * only for the copy.
 */
#include "live_latency.h"

#include <algorithm>
#include <cmath>

namespace orvelune::preview {
namespace {

// NaN fails both comparisons and is dropped too, which keeps the sorting below well defined.
bool plausible(double seconds) { return seconds > 0 && seconds < 2; }

}  // namespace

void LiveLatency::Ring::add(double value) {
  values[next] = value;
  next = (next + 1) % kSamples;
  count = std::min(count + 1, kSamples);
}

// Slots fill from the front, so the first count values are valid; after a wrap they are no longer
// in time order.
std::vector<double> LiveLatency::Ring::copy() const {
  return std::vector<double>(values.begin(), values.begin() + std::ptrdiff_t(count));
}

void LiveLatency::reset() {
  std::lock_guard guard(lock_);
  latencies_.count = latencies_.next = 0;
  arrivals_.count = arrivals_.next = 0;
}

void LiveLatency::recordLatency(double seconds) {
  if (!plausible(seconds)) return;
  std::lock_guard guard(lock_);
  latencies_.add(seconds);
}

void LiveLatency::recordArrival(double seconds) {
  if (!plausible(seconds)) return;
  std::lock_guard guard(lock_);
  arrivals_.add(seconds);
}

std::vector<double> LiveLatency::sortedLatencies() const {
  std::vector<double> samples;
  {
    std::lock_guard guard(lock_);
    samples = latencies_.copy();
  }
  std::sort(samples.begin(), samples.end());
  return samples;
}

double LiveLatency::latencyMilliseconds() const {
  const std::vector<double> samples = sortedLatencies();
  return samples.empty() ? 0 : samples[samples.size() / 2] * 1000;
}

double LiveLatency::latencyPeakMilliseconds() const {
  const std::vector<double> samples = sortedLatencies();
  if (samples.empty()) return 0;
  // Ten samples give index 9, the largest; 50 give 47.
  const auto at = std::min(samples.size() - 1, std::size_t(std::trunc(double(samples.size()) * 0.95)));
  return samples[at] * 1000;
}

double LiveLatency::arrivalMilliseconds() const {
  std::vector<double> samples;
  {
    std::lock_guard guard(lock_);
    samples = arrivals_.copy();
  }
  if (samples.empty()) return 0;
  const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle * 1000;
}

std::int64_t LiveLatency::latencySamples() const {
  std::lock_guard guard(lock_);
  return std::int64_t(latencies_.count);
}

}  // namespace orvelune::preview
