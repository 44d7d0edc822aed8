// The latency statistics of the live path: how long a live frame took from
// capture to the screen, and from capture to the renderer. The newest 240
// samples of each are kept; presentation times arrive on the surface's
// thread, so both rings sit behind one lock.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orvelune::preview {

class LiveLatency {
 public:
  static constexpr std::size_t kSamples = 240;

  void reset();
  // Seconds; only values strictly between 0 and 2 are kept.
  void recordLatency(double seconds);
  void recordArrival(double seconds);

  std::vector<double> sortedLatencies() const;
  // The middle sample (the upper one of two), the 95th percentile and the
  // middle arrival, in milliseconds; 0 without samples.
  double latencyMilliseconds() const;
  double latencyPeakMilliseconds() const;
  double arrivalMilliseconds() const;
  std::int64_t latencySamples() const;

 private:
  struct Ring {
    std::array<double, kSamples> values{};
    std::size_t count = 0;
    std::size_t next = 0;
    void add(double value);
    std::vector<double> copy() const;
  };

  mutable std::mutex lock_;
  Ring latencies_;
  Ring arrivals_;
};

}  // namespace orvelune::preview
