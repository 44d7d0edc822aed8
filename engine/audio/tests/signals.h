// Synthetic test signals.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "orvelune/audio_analyzer.h"

namespace orvelune::test {

// A kick: a decaying 60 Hz tone with a short noise click on top.
inline void addKick(std::vector<float>& out, double rate, double at, float gain = 0.8f) {
  // Seeding from the onset gives kicks at different milliseconds different clicks, yet the same
  // signal on every run. The onset must not be negative, as it is converted to unsigned here and
  // below.
  std::uint32_t noise = 12345u + static_cast<std::uint32_t>(at * 1000.0);
  const auto first = static_cast<std::size_t>(at * rate);
  const auto length = static_cast<std::size_t>(0.15 * rate);
  // A kick near the end is cut off at the buffer's last sample.
  for (std::size_t i = 0; i < length && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    noise = noise * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^23, less 1, give values in [-1, 1).
    const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    const double tone = std::sin(2.0 * std::numbers::pi * 60.0 * t) * std::exp(-t / 0.04);
    // Adds to what is there, so overlapping kicks sum without a limit.
    out[first + i] += gain * static_cast<float>(tone + 0.5 * white * std::exp(-t / 0.004));
  }
}

// Kicks every 60/bpm seconds from `from` until `to`.
inline void addPulses(std::vector<float>& out, double rate, double bpm, double from, double to) {
  // `to` is exclusive, and a negative bpm would step backwards and never reach it.
  for (double t = from; t < to; t += 60.0 / bpm) addKick(out, rate, t);
}

inline std::vector<float> sine(double rate, double seconds, double hz, float amplitude) {
  // A fractional sample count is rounded down.
  std::vector<float> out(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = amplitude * static_cast<float>(
                             std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}

inline std::vector<AudioFrame> analyse(const std::vector<float>& samples, double rate) {
  AudioAnalyzer analyzer(rate);
  analyzer.push(samples.data(), samples.size());
  return analyzer.take();
}

}  // namespace orvelune::test
