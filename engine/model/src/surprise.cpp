/*
 * Generates looks that can be repeated from a seed. surpriseLook picks a preset, adds one or two
 * recipes and hands the result to mutateLook, which shifts numbers that differ from neutral and
 * may add another recipe. All chance comes from Random, whose state advances with each draw, so
 * adding, removing or moving a draw changes what follows for the same seed. The order of the two
 * lists in detail matters in the same way.
 */
#include "orvelune/surprise.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "orvelune/look_amount.h"
#include "orvelune/modulation.h"
#include "random_look_tables.h"

namespace orvelune {
namespace {

bool isOneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Clamped to the parameter's range, then stored as the look stores it.
void set(CRTParameters& look, ParamId p, double value) {
  const ParamDescriptor& d = descriptor(p);
  setValue(look, p, std::clamp(value, d.minimum, d.maximum));
}

// Replaces the value 0 and leaves any other videoInput as the look had it.
void compositeInput(CRTParameters& look) {
  if (look.videoInput == 0) set(look, ParamId::videoInput, 3);
}

// Searches from the back, so the highest position wins if a parameter is listed twice. With four
// entries it tests 3, 2 and 1; index 0 is never tested, because 0 is the answer for "not found".
std::uint32_t destinationNumber(ParamId p) {
  const auto list = modulationDestinations();
  for (std::size_t i = list.size(); i-- > 1;) {
    if (list[i] == p) return static_cast<std::uint32_t>(i);
  }
  return 0;
}

// Patches a modulator from the first empty slot onto `p`; with no empty slot
// nothing changes and nothing is drawn.
void modulate(CRTParameters& look, Random& random, ParamId p, int shape, double rate,
              double depth, bool perLine, double scroll) {
  using S = ModulatorSetting;
  for (int slot = 0; slot < kModulatorCount; ++slot) {
    // A slot with either a target or a depth counts as taken, so a half-configured modulator of
    // the preset isn't overwritten.
    if (getValue(look, modulatorParam(slot, S::Target)) != 0 ||
        getValue(look, modulatorParam(slot, S::Depth)) != 0) {
      continue;
    }
    set(look, modulatorParam(slot, S::Target), destinationNumber(p));
    set(look, modulatorParam(slot, S::Shape), shape);
    set(look, modulatorParam(slot, S::Rate), rate);
    set(look, modulatorParam(slot, S::Depth), random.uniform() < 0.5 ? depth : -depth);
    set(look, modulatorParam(slot, S::Line), perLine ? 1 : 0);
    set(look, modulatorParam(slot, S::Scroll), scroll);
    // Ends after one slot; without it, every empty slot would get the same patch.
    return;
  }
}

// One of twelve recipes that give a look a characteristic fault. Every draw
// is a statement of its own: the order of draws is part of the seed.
void addSpice(CRTParameters& look, Random& random) {
  using P = ParamId;
  // pick(12) gives 0 to 11, one number per case. A new recipe needs a larger count too, which
  // changes the recipe that existing seeds lead to.
  switch (random.pick(12)) {
    case 0:
      set(look, P::echo, random.range(0.35, 0.7));
      set(look, P::echoDelay, random.range(0.8, 4.0));
      set(look, P::smear, random.range(0.3, 0.85));
      break;
    // Rounding gives whole numbers from 4 to 12. The two ends come up half as often, since 4
    // covers just 4.0 to 4.5.
    case 1:
      set(look, P::echoTaps, std::round(random.range(4, 12)));
      set(look, P::echoDelay, random.range(0.3, 1.2));
      set(look, P::echoTapDecay, random.range(0.8, 0.92));
      break;
    case 2:
      compositeInput(look);
      set(look, P::crossColor, random.uniform() + 0.6);
      set(look, P::subcarrierDetune, random.range(0.4, 2.2));
      break;
    case 3:
      compositeInput(look);
      set(look, P::chromaDrive, random.range(2.0, 3.5));
      set(look, P::chromaClip, 2);
      set(look, P::saturation, random.range(1.4, 2.0));
      break;
    case 4:
      set(look, P::enhance, random.range(0.8, 1.4));
      set(look, P::ringQ, random.range(8, 20));
      set(look, P::ringFrequency, random.range(0.6, 3.4));
      break;
    case 5: {
      compositeInput(look);
      const double rate = random.range(0.08, 0.4);
      modulate(look, random, P::burstPhase, 2, rate, 1, false, 0);
      break;
    }
    case 6:
      // The branches draw different amounts, so the look itself influences every later draw.
      if (look.echo > 0.4) {
        set(look, P::bloom, random.range(0.6, 2.0));
        set(look, P::bloomThreshold, random.range(0.35, 0.6));
      } else {
        // Named locals fix the order rate, depth, scroll. As arguments of a single call, C++ would
        // leave their order of evaluation unspecified.
        const double rate = random.range(1, 5);
        const double depth = random.range(0.05, 0.18);
        const double scroll = random.range(-0.6, 0.6);
        modulate(look, random, P::hHold, 0, rate, depth, true, scroll);
      }
      break;
    case 7:
      set(look, P::tapeFormat, random.uniform() < 0.5 ? 1 : 2);
      set(look, P::tapeWear, random.range(0.25, 0.6));
      set(look, P::tracking, random.range(0, 0.12));
      break;
    case 8:
      set(look, P::bloom, random.range(0.6, 2.5));
      set(look, P::bloomThreshold, random.range(0.3, 0.6));
      break;
    case 9:
      set(look, P::synthMix, random.range(0.15, 0.4));
      set(look, P::synthShape, static_cast<double>(random.pick(6)));
      set(look, P::synthBlend, random.uniform() < 0.5 ? 1 : 3);
      set(look, P::synthFreq, random.range(4, 40));
      set(look, P::synthColor, 1);
      set(look, P::synthHue, random.range(-180, 180));
      break;
    case 10:
      set(look, P::jitter, random.range(0.08, 0.35));
      set(look, P::syncTear, random.range(0.1, 0.35));
      break;
    case 11:
      set(look, P::feedback, random.range(0.5, 0.85));
      set(look, P::feedbackZoom, random.range(0.94, 0.99));
      set(look, P::feedbackRotate, random.range(-10, 10));
      break;
    default:
      break;
  }
}

}  // namespace

namespace detail {

// Takes every number of the listed groups, a modulator's keys with three endings, and seven single
// keys from elsewhere. mutateLook draws in this order.
const std::vector<ParamId>& mutableParameters() {
  static const std::vector<ParamId> list = [] {
    std::vector<ParamId> ids;
    for (const ParamDescriptor& d : parameterDescriptors()) {
      if (d.type != ParamType::Number) continue;
      bool mutable_;
      if (isOneOf(d.group, {"Tape", "Bent", "Synth", "Keyer", "Analog", "Chroma", "Feedback",
                            "Frame Store"})) {
        mutable_ = true;
      } else if (d.group == "Modulation") {
        mutable_ =
            d.key.ends_with("Depth") || d.key.ends_with("Rate") || d.key.ends_with("Scroll");
      } else {
        mutable_ = isOneOf(d.key, {"hue", "bloom", "jitter", "halation", "sharpness",
                                   "saturation", "bloomThreshold"});
      }
      if (mutable_) ids.push_back(d.id);
    }
    return ids;
  }();
  return list;
}

// Holds pointers into the preset table, so its elements must stay in place. Categories and names
// are compared exactly; a renamed preset escapes the exclusion below.
const std::vector<const DisplayPreset*>& surpriseCandidates() {
  static const std::vector<const DisplayPreset*> list = [] {
    std::vector<const DisplayPreset*> presets;
    for (const DisplayPreset& p : displayPresets()) {
      if (!isOneOf(p.category,
                   {"Tape", "Glitch", "Music Video", "Video Synth", "Art History", "Circuit Bent"})) {
        continue;
      }
      // Looks that need moving footage or a long settling time to read at all.
      if (isOneOf(p.name, {"Blob", "Wobbulator", "LSD Feedback", "Vertical Roll", "Scan Processor",
                           "Feedback Tunnel"})) {
        continue;
      }
      presets.push_back(&p);
    }
    return presets;
  }();
  return list;
}

}  // namespace detail

// The SplitMix64 generator: the state moves by a fixed step and a mixed copy is returned. It
// relies on unsigned wraparound, and any seed works, including 0.
std::uint64_t Random::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, which a double holds exactly, and scales them to 0 up to, but not
// including, 1.
double Random::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// For range(-10, 10), a draw of 0.25 gives -5. fma rounds once, whatever the compiler would do
// with a separate multiply and add.
double Random::range(double lo, double hi) { return std::fma(uniform(), hi - lo, lo); }

// n must not be 0, since the remainder would be undefined.
std::uint64_t Random::pick(std::uint64_t n) { return next() % n; }

CRTParameters surpriseLook(std::uint64_t seed) {
  const auto& candidates = detail::surpriseCandidates();
  // Also keeps pick from being called with 0.
  if (candidates.empty()) return neutralParameters();
  Random random(seed);
  CRTParameters look = parametersFor(*candidates[random.pick(candidates.size())]);
  addSpice(look, random);
  if (random.uniform() < 0.3) addSpice(look, random);
  return mutateLook(look, random.next(), 0.35f);
}

// Moves each setting by a normally distributed amount, scaled by how far the look has already gone
// from neutral.
CRTParameters mutateLook(const CRTParameters& base, std::uint64_t seed, float amount) {
  CRTParameters look = base;
  const CRTParameters& neutral = neutralParameters();
  // The XOR gives this generator a different start from the one surpriseLook makes from the same
  // seed.
  Random random(seed ^ 0xA5A5123456789ABCull);
  // A NaN amount would turn every draw into a reset to the defaults.
  const double a = std::isnan(amount) ? 0.0 : amount;
  // Runs from 0.08 at amount 0 to 0.30 at 1 and stays there above; 0.35 gives about 0.157.
  const double step = a < 0 ? 0.08 : std::fma(std::min(a, 1.0), 0.22, 0.08);
  for (ParamId p : detail::mutableParameters()) {
    const double v = getValue(look, p);
    const double d = std::fabs(v - getValue(neutral, p));
    // Settings the look leaves at neutral stay there and draw nothing.
    if (d < 0.000001) continue;
    const ParamDescriptor& row = descriptor(p);
    // At least 6% of the range, so settings close to neutral still move visibly. With range 0 to
    // 1, value 0.5 and neutral 0.1, spread is 0.4; step 0.157 and g = 1 then give about 0.563.
    const double spread = std::max(d, 0.06 * (row.maximum - row.minimum));
    // uniform can return 0, whose logarithm is minus infinity. The floor limits g to about 7.4
    // either way.
    const double u1 = std::max(random.uniform(), 1e-12);
    const double u2 = random.uniform();
    // The Box-Muller transform: two uniform draws become one normal value.
    const double g = std::cos(6.283185307179586 * u2) * std::sqrt(-2 * std::log(u1));
    set(look, p, std::fma(step * g, spread, v));
  }
  // The chance is 0.25 at amount 0, about 0.425 at 0.35 and 0.75 at 1.
  if (random.uniform() < std::fma(a, 0.5, 0.25)) addSpice(look, random);
  // set has limited just the values it wrote; this call takes in the settings copied unchanged
  // from `base`.
  return clamped(look);
}

}  // namespace orvelune
