#include <algorithm>
#include <cmath>
#include <numbers>

#include "ov_feedback/feedback.h"

namespace ov_feedback {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;
constexpr std::size_t kLengths[kSoundCount] = {672, 4320, 3360, 43200, 28800, 26400, 52800};

std::uint64_t splitmix_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

// A 64-bit value scaled by 2^-64 to [0, 1), then to [-1, 1).
double signed_unit(std::uint64_t z) { return 2.0 * (static_cast<double>(z) * 0x1p-64) - 1.0; }

// SplitMix64 from the same seed for every sound, so each sound is the same
// on every run.
class Noise {
 public:
  double draw() {
    state_ += kGolden;
    return signed_unit(splitmix_mix(state_));
  }

 private:
  std::uint64_t state_ = 24301;
};

double ramp(double x) { return std::min(x, 1.0); }

// The time-dependent pieces every formula uses, at time t.
struct At {
  double t;
  double sine(double hz) const { return std::sin(kTwoPi * hz * t); }
  double decay(double tau) const { return std::exp(-t / tau); }
};

double sound0(At a, Noise& noise) {
  const double r1 = noise.draw();
  return 0.3 * a.sine(3200) * a.decay(0.0014) + 0.22 * r1 * a.decay(0.0006);
}

double sound1(At a, Noise& noise) {
  const double r1 = noise.draw();
  return 0.45 * a.sine(150) * a.decay(0.018) + 0.25 * r1 * a.decay(0.0015);
}

// A click, and 21 ms later a lower one at 0.6 of its level.
double sound2(At a, Noise& noise) {
  const double r1 = noise.draw();
  double v = 0.35 * a.sine(1100) * a.decay(0.004) + 0.3 * r1 * a.decay(0.0012);
  if (a.t >= 0.021) {
    const double r2 = noise.draw();
    const double u = a.t - 0.021;
    v += 0.6 * (0.35 * std::sin(kTwoPi * 700 * u) * std::exp(-u / 0.004) + 0.3 * r2 * std::exp(-u / 0.0012));
  }
  return v;
}

// A click, a low thump, mains hum fading out and a faint line whine.
double sound3(At a, Noise& noise) {
  const double r1 = noise.draw();
  return 0.35 * a.sine(900) * a.decay(0.004) + 0.3 * r1 * a.decay(0.0012) + 0.35 * a.sine(55) * a.decay(0.05) +
         0.16 * (a.sine(60) + 0.5 * a.sine(120)) * a.decay(0.28) +
         0.012 * ramp(a.t / 0.15) * a.sine(15734) * std::exp(-std::max(a.t - 0.45, 0.0) / 0.15);
}

// Power on: a thump, a relay click, a hum rising in pitch and a hiss.
double sound4(At a, Noise& noise, double& smooth) {
  const double t = a.t;
  const double r1 = noise.draw();
  const double r2 = noise.draw();
  smooth += 0.08 * (r1 - smooth);
  double v = 0.22 * ramp(t / 0.002) * a.sine(120) * a.decay(0.03) + 0.05 * r2 * a.decay(0.003);
  if (t >= 0.085) {
    const double r3 = noise.draw();
    const double u = t - 0.085;
    v += 0.14 * std::sin(kTwoPi * 190 * u) * std::exp(-u / 0.02) + 0.04 * r3 * std::exp(-u / 0.002);
  }
  const double c = std::max(t - 0.08, 0.0);
  const double rise = ramp(c / 0.3);
  const double phase = kTwoPi * (45 * t + 5.25 * rise * rise + (t > 0.38 ? 35 * (t - 0.38) : 0.0));
  v += (1 + 0.1 * a.sine(7)) * ramp(c / 0.12) * std::exp(-std::max(t - 0.3, 0.0) / 0.12) *
       (0.07 * std::sin(phase) + 0.03 * std::sin(2 * phase));
  v += 0.05 * smooth * ramp(std::max(t - 0.1, 0.0) / 0.15) * std::exp(-std::max(t - 0.35, 0.0) / 0.1);
  return v;
}

// Power off: a thump and a tone falling from 80 Hz.
double sound5(At a, Noise& noise) {
  const double t = a.t;
  const double r1 = noise.draw();
  double v = 0.24 * ramp(t / 0.002) * a.sine(95) * a.decay(0.035) + 0.05 * r1 * a.decay(0.003);
  if (t < 0.4) {
    const double phase = kTwoPi * (80 * t - 75 * t * t);
    v += a.decay(0.16) * (0.06 * std::sin(phase) + 0.025 * std::sin(2 * phase));
  }
  return v;
}

// A picture collapsing: click, falling sweep, line whine, thump, hiss and a
// crackle that thins out over time.
double sound6(At a, Noise& noise, double& smooth) {
  const double t = a.t;
  const double r1 = noise.draw();
  const double r2 = noise.draw();
  smooth += 0.15 * (r1 - smooth);
  double v = 0.1 * a.sine(1000) * a.decay(0.003) + 0.08 * r2 * a.decay(0.0015) +
             0.11 * ramp(t / 0.004) * a.decay(0.13) * std::sin(kTwoPi * (70 * t + 54 * (1 - a.decay(0.06)))) +
             0.01 * a.sine(15734) * a.decay(0.05) + 0.2 * ramp(t / 0.01) * a.sine(48) * a.decay(0.09) +
             0.05 * smooth * std::exp(-4 * t);
  if (t > 0.08) {
    const auto slot = static_cast<std::uint64_t>(std::floor(t / 0.011));
    if (signed_unit(splitmix_mix(slot * 625341585 + kGolden)) > 0.55 + 0.4 * ramp(t / 0.9)) {
      const double r3 = noise.draw();
      v += 0.06 * a.decay(0.4) * r3 * std::exp(-(t - 0.011 * static_cast<double>(slot)) / 0.0007);
    }
  }
  return v;
}

}  // namespace

std::vector<float> render(std::size_t index) {
  index = std::min(index, kSoundCount - 1);
  std::vector<float> samples(kLengths[index]);
  Noise noise;
  double smooth = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const At a{static_cast<double>(i) / kSampleRate};
    double v = 0;
    switch (index) {
      case 0: v = sound0(a, noise); break;
      case 1: v = sound1(a, noise); break;
      case 2: v = sound2(a, noise); break;
      case 3: v = sound3(a, noise); break;
      case 4: v = sound4(a, noise, smooth); break;
      case 5: v = sound5(a, noise); break;
      default: v = sound6(a, noise, smooth); break;
    }
    samples[i] = static_cast<float>(std::clamp(v, -1.0, 1.0));
  }
  return samples;
}

}  // namespace ov_feedback
