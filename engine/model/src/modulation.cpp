/*
 * Moves parameters over time according to the modulator slots stored in a look. applyModulation
 * walks the slots in order on a working copy, then, if the look carries a global block, runs again
 * with the global rows in place of the slots and puts the look's own settings back. Waveforms
 * depend only on shape, rate, time and seed, so the same time gives the same picture; audio
 * readings come from a listener built from the slot's settings. modulationBounds mirrors the same
 * passes to widen a low and a high look to what modulation can reach.
 */
#include "orvelune/modulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "modulation_internal.h"
#include "modulation_target_options.h"
#include "orvelune/audio_listener.h"
#include "orvelune/line_modulation.h"

namespace orvelune {

// modulatorParam works out an id from slot and setting. Checking entries of the first and last
// slot stops the build if the parameter order no longer fits that arithmetic.
static_assert(modulatorParam(0, ModulatorSetting::Target) == ParamId::mod1Target);
static_assert(modulatorParam(7, ModulatorSetting::Target) == ParamId::mod8Target);
static_assert(modulatorParam(7, ModulatorSetting::Scroll) == ParamId::mod8Scroll);
static_assert(modulatorParam(7, ModulatorSetting::Gate) == ParamId::mod8Gate);
static_assert(modulatorParam(7, ModulatorSetting::Enabled) == ParamId::mod8Enabled);
static_assert(modulatorParam(0, ModulatorSetting::AudioMode) == ParamId::mod1AudioMode);
static_assert(modulatorParam(7, ModulatorSetting::Phase) == ParamId::mod8Phase);

namespace {

// The count includes Off, which is target 0.
constexpr int kLastTarget = static_cast<int>(detail::kModulationDestinationCount) - 1;

// Indexed by target number. The id list has no entry for Off, so target 1 takes ids[0] and entry 0
// stays empty.
constexpr auto kDestinations = [] {
  std::array<std::optional<ParamId>, detail::kModulationDestinationCount> list{};
  for (std::uint32_t i = 1; i < detail::kModulationDestinationCount; ++i) {
    list[i] = detail::kModulationDestinationIds[i - 1];
  }
  return list;
}();

ParamId setting(int slot, ModulatorSetting s) { return modulatorParam(slot, s); }

double own(const CRTParameters& look, int slot, ModulatorSetting s) {
  return getValue(look, setting(slot, s));
}

// The destination of a modulator that does something, else none.
std::optional<ParamId> activeDestination(double enabled, double target, double depth) {
  // A zero depth counts as off, so callers can skip the slot without computing its wave.
  if (enabled == 0 || depth == 0) return std::nullopt;
  return modulationDestination(static_cast<int>(target));
}

std::optional<ParamId> ownDestination(const CRTParameters& look, int slot) {
  return activeDestination(own(look, slot, ModulatorSetting::Enabled),
                           own(look, slot, ModulatorSetting::Target),
                           own(look, slot, ModulatorSetting::Depth));
}

// A global row read the way globalParameters would store it.
std::optional<ParamId> globalDestination(const CRTParameters& look, int row) {
  // Global rows are raw floats that have not been through setValue. Passing them through
  // storedValue makes an out-of-range or non-finite entry read here as it will in the pass itself.
  const float* values = look.globalModulation[row];
  auto read = [&](ModulatorSetting s) {
    return detail::storedValue(setting(row, s), values[static_cast<int>(s)]);
  };
  return activeDestination(read(ModulatorSetting::Enabled), read(ModulatorSetting::Target),
                           read(ModulatorSetting::Depth));
}

// A modulator's swing: half the destination's range, except that flicker
// would strobe at half its range, so it gets a fixed small swing.
double amplitude(ParamId p, double depth) {
  if (p == ParamId::flicker) return depth * 0.15;
  const ParamDescriptor& d = descriptor(p);
  // For a range of 0 to 4, depth 1 swings by 2 to either side; a negative depth turns the wave
  // upside down.
  return depth * (d.maximum - d.minimum) / 2;
}

bool handledPerLine(const CRTParameters& look, int slot, ParamId p) {
  // A line modulator on a parameter without a line channel is still applied to the whole frame.
  return own(look, slot, ModulatorSetting::Line) != 0 && lineChannel(p) >= 0;
}

void copyGlobalBlock(CRTParameters& to, const CRTParameters& from) {
  to.carriesGlobalModulation = from.carriesGlobalModulation;
  // Copies all rows in one run, which relies on the array being contiguous.
  std::copy(&from.globalModulation[0][0],
            &from.globalModulation[0][0] + kModulatorCount * kModulatorSettingCount,
            &to.globalModulation[0][0]);
}

// The hashed uniform number of cycle c in [0, 1): the 64-bit finalizer of
// MurmurHash3 over a golden-ratio stride.
double hashedUniform(std::uint32_t seed, std::int64_t c) {
  // Unsigned arithmetic wraps, so negative cycles from negative times hash without overflow
  // trouble.
  std::uint64_t x = std::uint64_t{seed} + static_cast<std::uint64_t>(c) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  // The top 53 bits fit a double exactly, so the result cannot round up to 1.
  return static_cast<double>(x >> 11) * 0x1.0p-53;
}

std::int64_t cycleOf(double a) {
  const double c = std::floor(a);
  // Casting a double outside the int64 range is undefined, hence the clamp. The limit also leaves
  // room for the c + 1 used by drift.
  constexpr double kLimit = 9.2e18;  // inside the int64 range
  return static_cast<std::int64_t>(std::clamp(c, -kLimit, kLimit));
}

double audioReading(const CRTParameters& look, int slot, double t, const AudioTrack* track,
                    bool shaped) {
  // An invalid or disabled slot reads as silence, and so does a missing track through the empty
  // one below.
  if (slot < 0 || slot >= kModulatorCount) return 0.0;
  if (own(look, slot, ModulatorSetting::Enabled) == 0) return 0.0;
  const AudioListener listener = detail::listenerFor(look, slot);
  const AudioTrack& source = track ? *track : detail::emptyAudioTrack();
  return shaped ? listener.value(source, t) : listener.raw(source, t);
}

}  // namespace

namespace detail {

double storedValue(ParamId id, double value) {
  const ParamDescriptor& d = descriptor(id);
  // Same order as a write: non-finite values become the default, then the range applies, then the
  // type. A toggle at 0.7 becomes 1, and a choice at 2.5 becomes 3.
  if (!std::isfinite(value)) value = d.defaultValue;
  value = std::clamp(value, d.minimum, d.maximum);
  switch (d.type) {
    case ParamType::Toggle:
      return value >= 0.5 ? 1.0 : 0.0;
    case ParamType::Choice:
      return std::round(value);
    case ParamType::Number:
    case ParamType::TriggerTime:
      break;
  }
  // The trip through float drops the digits a stored value would lose, so comparisons with stored
  // values hold.
  return static_cast<double>(static_cast<float>(value));
}

AudioListener listenerFor(const CRTParameters& look, int slot) {
  static constexpr double kCyclesPerBeat[] = {0.125, 0.25, 0.5, 1, 2, 4};
  auto read = [&](ModulatorSetting s) { return own(look, slot, s); };
  AudioResponse response;
  response.live = read(ModulatorSetting::AudioMode) != 0;
  response.autoSensitivity = read(ModulatorSetting::Auto) != 0;
  response.gainDb = read(ModulatorSetting::Gain);
  response.attack = read(ModulatorSetting::Attack);
  response.hold = read(ModulatorSetting::Hold);
  response.release = read(ModulatorSetting::Release);
  response.bandwidth = read(ModulatorSetting::Bandwidth);
  response.sensitivity = read(ModulatorSetting::Sensitivity);
  response.channel = static_cast<std::int32_t>(read(ModulatorSetting::Channel));
  response.tempoSource = static_cast<std::int32_t>(read(ModulatorSetting::TempoSource));
  response.bpm = read(ModulatorSetting::BPM);
  // Guards the table index. Division 3 gives one cycle per beat, 0 one cycle in eight beats.
  const int division = std::clamp(static_cast<int>(read(ModulatorSetting::Division)), 0, 5);
  response.cyclesPerBeat = kCyclesPerBeat[division];
  response.phase = read(ModulatorSetting::Phase);
  return AudioListener(static_cast<AudioFeature>(static_cast<int>(read(ModulatorSetting::Audio))),
                       read(ModulatorSetting::Freq), read(ModulatorSetting::Gate),
                       read(ModulatorSetting::Smooth), response);
}

const AudioTrack& emptyAudioTrack() {
  static const AudioTrack empty;
  return empty;
}

}  // namespace detail

std::span<const std::optional<ParamId>> modulationDestinations() { return kDestinations; }

std::optional<ParamId> modulationDestination(int target) {
  // Off, negative and too large numbers all mean no destination.
  if (target < 1 || target > kLastTarget) return std::nullopt;
  return kDestinations[static_cast<std::size_t>(target)];
}

float modulatorValue(int shape, double rate, double t, std::uint32_t seed) {
  const double a = rate * t;
  // An overflowing product would leave no usable position in the cycle, so it gives no swing.
  if (!std::isfinite(a)) return 0.0f;
  const std::int64_t c = cycleOf(a);
  // Position within the cycle, from 0 up to 1; the floor keeps it so for negative times as well.
  const double e = a - static_cast<double>(c);
  switch (static_cast<ModulatorShape>(shape)) {
    case ModulatorShape::Sine:
      return static_cast<float>(std::sin(2 * std::numbers::pi * a));
    case ModulatorShape::Triangle:
      // Starts at -1, peaks at 1 halfway through and returns to -1, so cycles join without a jump.
      return static_cast<float>(e < 0.5 ? 4 * e - 1 : 3 - 4 * e);
    case ModulatorShape::Saw:
      return static_cast<float>(2 * e - 1);
    case ModulatorShape::Square:
      return e < 0.5 ? 1.0f : -1.0f;
    case ModulatorShape::SampleAndHold:
      return static_cast<float>(2 * hashedUniform(seed, c) - 1);
    // A shape number without its own case ends up as drift.
    default:
      break;
  }
  // Drift: a smoothstep between the held values of this cycle and the next.
  const double h = 2 * hashedUniform(seed, c) - 1;
  // The next cycle starts from this same number, which keeps the curve continuous. At e = 0.25 the
  // blend weight is about 0.16, at 0.5 it is one half.
  const double g = 2 * hashedUniform(seed, c + 1) - 1;
  return static_cast<float>(h + (g - h) * e * e * (3 - 2 * e));
}

bool isModulated(const CRTParameters& look) {
  for (int i = 0; i < kModulatorCount; ++i) {
    // Modulators handled per line count too, although applyModulation leaves those destinations
    // unchanged.
    if (ownDestination(look, i)) return true;
  }
  if (!look.carriesGlobalModulation) return false;
  for (int r = 0; r < kModulatorCount; ++r) {
    if (globalDestination(look, r)) return true;
  }
  return false;
}

bool modulates(const CRTParameters& look, ParamId p) {
  for (int i = 0; i < kModulatorCount; ++i) {
    // An empty destination compares unequal to any id, so inactive slots need no separate test.
    if (ownDestination(look, i) == p) return true;
  }
  if (!look.carriesGlobalModulation) return false;
  for (int r = 0; r < kModulatorCount; ++r) {
    if (globalDestination(look, r) == p) return true;
  }
  return false;
}

CRTParameters applyModulation(const CRTParameters& look, double t, const AudioTrack* track) {
  // Also ends the global pass early when none of its rows does anything.
  if (!isModulated(look)) return look;
  // Settings are read from the working copy, so a modulator driving a later
  // modulator's setting takes effect in this same pass.
  CRTParameters w = look;
  for (int i = 0; i < kModulatorCount; ++i) {
    const std::optional<ParamId> destination = ownDestination(w, i);
    if (!destination) continue;
    const ParamId p = *destination;
    if (handledPerLine(w, i, p)) continue;
    const double v = getValue(w, p);
    const double a = amplitude(p, own(w, i, ModulatorSetting::Depth));
    const int shape = static_cast<int>(own(w, i, ModulatorSetting::Shape));
    double x;
    if (shape == static_cast<int>(ModulatorShape::Audio)) {
      // The reading only pushes in the direction of the depth's sign.
      x = v + 2 * a * modulatorAudio(w, i, t, track);
    } else {
      x = v + a * modulatorValue(shape, own(w, i, ModulatorSetting::Rate), t, modulatorSeed(i));
    }
    // Phase wraps instead of stopping at the end of its range: 370 becomes 10 and -30 becomes 330.
    // This must come before setValue, which would clamp it.
    if (p == ParamId::burstPhase) x -= 360 * std::floor(x / 360);
    setValue(w, p, x);
  }
  if (!look.carriesGlobalModulation) return w;
  // The global pass starts from the already modulated values, so both layers add up.
  // globalParameters clears the flag, which limits the recursion to one level.
  CRTParameters result = applyModulation(globalParameters(w), t, track);
  // The result still holds the global rows in its slots. This restores the look's own settings,
  // including changes its modulators made to each other, and the next line brings back the global
  // block and its flag.
  copySettings(result, w);
  copyGlobalBlock(result, look);
  return result;
}

double modulatorAudio(const CRTParameters& look, int slot, double t, const AudioTrack* track) {
  return audioReading(look, slot, t, track, true);
}

double modulatorAudioRaw(const CRTParameters& look, int slot, double t, const AudioTrack* track) {
  return audioReading(look, slot, t, track, false);
}

CRTParameters globalParameters(const CRTParameters& look) {
  CRTParameters result = look;
  result.carriesGlobalModulation = false;
  for (int r = 0; r < kModulatorCount; ++r) {
    for (int s = 0; s < kModulatorSettingCount; ++s) {
      // setValue brings the raw row values into range as they move into the slots.
      setValue(result, setting(r, ModulatorSetting{s}), look.globalModulation[r][s]);
    }
  }
  return result;
}

void copySettings(CRTParameters& destination, const CRTParameters& source) {
  for (int r = 0; r < kModulatorCount; ++r) {
    for (int s = 0; s < kModulatorSettingCount; ++s) {
      const ParamId id = setting(r, ModulatorSetting{s});
      setValue(destination, id, getValue(source, id));
    }
  }
}

void setGlobalModulation(CRTParameters& look, const CRTParameters& source) {
  look.carriesGlobalModulation = false;
  constexpr int kTarget = static_cast<int>(ModulatorSetting::Target);
  for (int r = 0; r < kModulatorCount; ++r) {
    float* row = look.globalModulation[r];
    for (int s = 0; s < kModulatorSettingCount; ++s) {
      row[s] = static_cast<float>(getValue(source, setting(r, ModulatorSetting{s})));
    }
    const double target = row[kTarget];
    // A target beyond the list becomes Off, and so does one in the Modulation group, which keeps a
    // stored row from driving modulator settings.
    if (target > kLastTarget) {
      row[kTarget] = 0;
    } else if (auto p = modulationDestination(static_cast<int>(target));
               p && descriptor(*p).group == "Modulation") {
      row[kTarget] = 0;
    }
  }
  // The flag is set only if some row has an effect, so a block of idle rows costs no second pass.
  // The rows must be complete before this test.
  look.carriesGlobalModulation = isModulated(globalParameters(look));
}

std::pair<CRTParameters, CRTParameters> modulationBounds(const CRTParameters& low,
                                                         const CRTParameters& high) {
  CRTParameters lo = low;
  CRTParameters hi = high;
  for (int i = 0; i < kModulatorCount; ++i) {
    // Target, shape and line mode are read from the high look alone, so both looks should agree on
    // them.
    const auto target = modulationDestination(static_cast<int>(own(hi, i, ModulatorSetting::Target)));
    if (!target) continue;
    // One enabled side is enough to widen the bounds, since looks between the two may be
    // modulated.
    if (own(lo, i, ModulatorSetting::Enabled) == 0 && own(hi, i, ModulatorSetting::Enabled) == 0) {
      continue;
    }
    const ParamId p = *target;
    if (handledPerLine(hi, i, p)) continue;
    const double f = own(lo, i, ModulatorSetting::Depth);
    const double g = own(hi, i, ModulatorSetting::Depth);
    if (f == 0 && g == 0) continue;
    const ParamDescriptor& d = descriptor(p);
    if (p == ParamId::burstPhase) {
      // The wrap can land on any phase.
      setValue(lo, p, d.minimum);
      setValue(hi, p, d.maximum);
      continue;
    }
    const bool audio =
        static_cast<int>(own(hi, i, ModulatorSetting::Shape)) == static_cast<int>(ModulatorShape::Audio);
    // Matches applyModulation: audio can push across the whole range in one direction, a wave half
    // of it in both. With a range of 0 to 4 and depths from -0.25 to 0.5, a wave widens each side
    // by 1, while audio lowers the bottom by 1 and raises the top by 2.
    const double span = audio ? 1.0 : 0.5;
    const double width = p == ParamId::flicker ? 0.3 : d.maximum - d.minimum;
    if (audio) {
      setValue(lo, p, getValue(lo, p) + span * width * std::min(f, 0.0));
      setValue(hi, p, getValue(hi, p) + span * width * std::max(g, 0.0));
    } else {
      const double m = std::max(std::fabs(f), std::fabs(g));
      setValue(lo, p, getValue(lo, p) - span * width * m);
      setValue(hi, p, getValue(hi, p) + span * width * m);
    }
  }
  if (!low.carriesGlobalModulation && !high.carriesGlobalModulation) return {lo, hi};
  // Same second pass as in applyModulation, starting from the widened bounds and also one level
  // deep.
  auto [globalLow, globalHigh] = modulationBounds(globalParameters(lo), globalParameters(hi));
  copySettings(globalLow, lo);
  copySettings(globalHigh, hi);
  copyGlobalBlock(globalLow, low);
  copyGlobalBlock(globalHigh, high);
  return {globalLow, globalHigh};
}

}  // namespace orvelune
