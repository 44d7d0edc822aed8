// Analyses ten minutes of 48 kHz stereo in file-sized blocks on one thread
// and reports the real-time factor (target: at least 200×).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include "orvelune/audio_analyzer.h"

namespace {

// Music-like material: a 124 BPM kick, a hi-hat of noise bursts, a bass line
// and a chord that differ between the channels.
void synthesize(std::vector<float>& left, std::vector<float>& right, double rate) {
  // A fixed seed gives the same noise, and so the same material, every time the program runs.
  std::uint32_t state = 1;
  const double beat = 60.0 / 124.0;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double inBeat = std::fmod(t, beat);
    const double inHalf = std::fmod(t, beat / 2.0);
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^23 span 0 up to just under 2, so the noise lies in -1 up to
    // just under 1.
    const double white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    const double kick = std::sin(2.0 * std::numbers::pi * 55.0 * inBeat) * std::exp(-inBeat / 0.05);
    const double hat = white * std::exp(-inHalf / 0.01);
    // Four beats at 41.2 Hz, then four at 61.8 Hz.
    const double bassNote = 41.2 * (std::fmod(t, 8.0 * beat) < 4.0 * beat ? 1.0 : 1.5);
    const double bass = 0.3 * std::sin(2.0 * std::numbers::pi * bassNote * t);
    const double chord = 0.1 * (std::sin(2.0 * std::numbers::pi * 261.6 * t) +
                                std::sin(2.0 * std::numbers::pi * 329.6 * t));
    left[i] = static_cast<float>(0.5 * kick + 0.2 * hat + bass + chord);
    // The chord enters with the opposite sign, so it cancels in a sum of the two channels.
    right[i] = static_cast<float>(0.5 * kick + 0.1 * hat + bass - chord);
  }
}

}  // namespace

int main() {
  constexpr double rate = 48000.0;
  constexpr double seconds = 600.0;
  constexpr std::size_t block = 4096;
  const auto count = static_cast<std::size_t>(rate * seconds);
  std::vector<float> left(count);
  std::vector<float> right(count);
  // Made before any clock starts, so the synthesis is not timed.
  synthesize(left, right, rate);

  double best = 1e300;
  std::size_t frames = 0;
  float tempo = 0.0f;
  for (int run = 0; run < 3; ++run) {
    // A fresh analyzer for each run, so no state carries over; its construction falls outside the
    // timing.
    orvelune::AudioAnalyzer analyzer(rate);
    const auto begin = std::chrono::steady_clock::now();
    frames = 0;
    for (std::size_t i = 0; i < count; i += block) {
      // 28,800,000 samples make 7031 full blocks and a last one of 1024.
      const std::size_t n = std::min(block, count - i);
      analyzer.pushStereo(left.data() + i, right.data() + i, n);
      const auto taken = analyzer.take();
      frames += taken.size();
      // A block may yield no frames, so the tempo of the latest frame seen is kept.
      if (!taken.empty()) tempo = taken.back()[orvelune::audio_index::kTempo];
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    // The fastest of the three runs counts, as it is the one least disturbed by other work on the
    // machine.
    best = std::min(best, elapsed.count());
  }
  // The factor is audio time over the best run: 600 s analysed in 3 s would print 200x.
  std::printf(
      "analysed %.0f s of 48 kHz stereo (%zu frames, tempo %.2f BPM) in %.3f s: "
      "%.0fx real time (target 200x)\n",
      seconds, frames, tempo, best, seconds / best);
  return 0;
}
