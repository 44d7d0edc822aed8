// The plug-in state the host carries from the state call to the renders,
// the input frames a render asks for, and the rectangles of a tile.
//
// The state holds the look record in its in-memory layout, but it comes back
// from another process: it is read field by field through the parameter
// table, and a toggle byte other than 0 or 1 or a number that is not finite
// refuses the whole block instead of reaching the engine.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "orvelune/fxplug/plugin.h"
#include "orvelune/host_requirements.h"
#include "orvelune/input_timing.h"
#include "orvelune/plan/look_predicates.h"

namespace orvelune::fxplug {

namespace {

static_assert(std::is_standard_layout_v<CRTParameters>);
// The look's size is also the offset of the first timing field below. If the record grew, the two
// would overlap, so a change in size has to stop the build until the offsets are moved.
static_assert(sizeof(CRTParameters) == 3552);

// The parameter table is included with a macro that turns each row into the byte offset of its
// field. The result is read by index(d.id), so the rows must stand in the order of those indexes.
constexpr std::size_t kFieldOffsets[kParamCount] = {
#define OV_PARAM(id, key, ...) offsetof(CRTParameters, key),
#include "orvelune/parameter_table.def"
#undef OV_PARAM
};
// The global modulation flag and block are handled apart from the parameter loop, by these
// offsets, in both writeState and readLook.
constexpr std::size_t kGlobalFlagOffset = offsetof(CRTParameters, carriesGlobalModulation);
constexpr std::size_t kGlobalBlockOffset = offsetof(CRTParameters, globalModulation);
constexpr std::size_t kGlobalCount = kModulatorCount * kModulatorSettingCount;

// Five timing fields of 8 bytes each follow the look, the last ending at byte 3592. The state
// block must be at least that long, because put and take don't check bounds.
constexpr std::size_t kNumeratorOffset = 3552;
constexpr std::size_t kDenominatorOffset = 3560;
constexpr std::size_t kRateOffset = 3568;
constexpr std::size_t kFrameOffset = 3576;
constexpr std::size_t kSecondsOffset = 3584;

// The size written is that of T, so the type has to match the field. A double passed without
// naming float would write 8 bytes and overwrite the neighbouring field.
template <class T>
void put(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Copies the bytes out instead of casting the pointer, which keeps the read valid at any
// alignment. T must be the type that put wrote at this offset.
template <class T>
T take(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Looks at the raw byte before making a bool of it, since a bool loaded from a byte such as 2 is
// undefined behaviour. On refusal the flag is left as it was.
bool readFlag(std::span<const std::uint8_t> bytes, std::size_t offset, bool* flag) {
  const std::uint8_t byte = bytes[offset];
  if (byte > 1) return false;
  *flag = byte == 1;
  return true;
}

// The look of a state block, or false for a damaged one.
bool readLook(std::span<const std::uint8_t> bytes, CRTParameters* look) {
  // Fields collect in a local copy, so a block refused halfway leaves the caller's look untouched.
  CRTParameters read;
  for (const ParamDescriptor& d : parameterDescriptors()) {
    const std::size_t offset = kFieldOffsets[index(d.id)];
    double value = 0.0;
    switch (d.type) {
      case ParamType::Toggle: {
        bool flag = false;
        if (!readFlag(bytes, offset, &flag)) return false;
        value = flag ? 1.0 : 0.0;
        break;
      }
      case ParamType::Number:
      case ParamType::TriggerTime: {
        const auto number = take<float>(bytes, offset);
        if (!std::isfinite(number)) return false;
        value = number;
        break;
      }
      case ParamType::Choice:
        value = take<std::int32_t>(bytes, offset);
        break;
    }
    setValue(read, d.id, value);
  }
  if (!readFlag(bytes, kGlobalFlagOffset, &read.carriesGlobalModulation)) return false;
  for (std::size_t i = 0; i < kGlobalCount; ++i) {
    const auto number = take<float>(bytes, kGlobalBlockOffset + i * sizeof(float));
    if (!std::isfinite(number)) return false;
    // Splits the flat index into modulator and setting. With 4 settings per modulator, for
    // example, i = 6 would be modulator 1, setting 2.
    read.globalModulation[i / kModulatorSettingCount][i % kModulatorSettingCount] = number;
  }
  *look = read;
  return true;
}

// The host time of `seconds` on a timeline of numerator / denominator
// frames per second.
HostTime hostTime(double seconds, double frameRate, std::int64_t numerator, std::int64_t denominator) {
  // Snaps to a whole frame first, then counts in units of 1 / numerator second. At 30000/1001, 1.0
  // second is 29.97 frames, rounds to 30 and becomes 30030/30000, the exact time of frame 30.
  const double frames = std::round(seconds * frameRate);
  const double value = std::isfinite(frames) ? frames * static_cast<double>(denominator) : 0.0;
  // The limits lie just inside the 64-bit range, because converting a larger double is undefined.
  // A time that isn't finite has already become 0.
  return {static_cast<std::int64_t>(std::clamp(value, -9.2e18, 9.2e18)), static_cast<std::int32_t>(numerator)};
}

}  // namespace

// Counterpart of readState: both use the same offsets and types, so a change to one needs the same
// change in the other. The block starts zeroed, which gives the padding between fields a fixed
// value instead of stray memory.
std::vector<std::uint8_t> writeState(const PluginState& state) {
  std::vector<std::uint8_t> bytes(kPluginStateBytes, 0);
  const CRTParameters& look = state.look;
  for (const ParamDescriptor& d : parameterDescriptors()) {
    const std::size_t offset = kFieldOffsets[index(d.id)];
    const double value = getValue(look, d.id);
    switch (d.type) {
      // Toggles are reduced to exactly 0 or 1, the two bytes readFlag accepts.
      case ParamType::Toggle: put<std::uint8_t>(bytes, offset, value != 0.0 ? 1 : 0); break;
      case ParamType::Number:
      case ParamType::TriggerTime: put<float>(bytes, offset, static_cast<float>(value)); break;
      case ParamType::Choice: put<std::int32_t>(bytes, offset, static_cast<std::int32_t>(value)); break;
    }
  }
  put<std::uint8_t>(bytes, kGlobalFlagOffset, look.carriesGlobalModulation ? 1 : 0);
  std::memcpy(bytes.data() + kGlobalBlockOffset, look.globalModulation, sizeof look.globalModulation);
  put(bytes, kNumeratorOffset, state.rateNumerator);
  put(bytes, kDenominatorOffset, state.rateDenominator);
  put(bytes, kRateOffset, state.frameRate);
  put(bytes, kFrameOffset, state.frameIndex);
  put(bytes, kSecondsOffset, state.seconds);
  return bytes;
}

// Accepts a block of exactly the expected size and fills the result only after every check has
// passed. With a null result pointer it just tells whether the block is valid.
bool OrveluneToviPlugIn::readState(std::span<const std::uint8_t> state, PluginState* into) {
  if (state.size() != kPluginStateBytes) return false;
  PluginState read;
  if (!readLook(state, &read.look)) return false;
  read.rateNumerator = take<std::int64_t>(state, kNumeratorOffset);
  read.rateDenominator = take<std::int64_t>(state, kDenominatorOffset);
  read.frameRate = take<double>(state, kRateOffset);
  read.frameIndex = take<std::int64_t>(state, kFrameOffset);
  read.seconds = take<double>(state, kSecondsOffset);
  // Later code divides by the frame rate and builds host times from the fraction, so a zero
  // denominator and a rate that is zero, negative or not finite are refused here. A NaN rate is
  // caught by the finite test.
  if (read.rateDenominator == 0 || !std::isfinite(read.frameRate) || !(read.frameRate > 0.0) ||
      !std::isfinite(read.seconds)) {
    return false;
  }
  if (into) *into = read;
  return true;
}

// Reads the controls at the given time and packs the look with the timing into the block that
// scheduleInputs and renderDestinationImage unpack later. Those two take the frame's time from the
// block, not from their own time argument.
bool OrveluneToviPlugIn::pluginState(std::vector<std::uint8_t>* state, HostTime time, std::uint32_t, FxError* error) {
  ParameterRetrievalApi* api = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  if (!api) {
    const FxError made = failure("Final Cut didn't provide its parameter API.");
    if (error) *error = made;
    return false;
  }
  PluginState made;
  // On the timeline the loop is rebuilt from earlier frames and never freezes.
  made.look = timelineFeedbackParameters(haldenParameters(controlsAtTime(time, *api)));
  std::tie(made.rateNumerator, made.rateDenominator) = timelineRate();
  made.frameRate = static_cast<double>(made.rateNumerator) / static_cast<double>(made.rateDenominator);
  const double seconds = time.seconds();
  made.seconds = std::isfinite(seconds) ? seconds : 0.0;
  // The small addition catches times that land a hair below a frame: 2.9999999 frames counts as
  // frame 3, where a plain floor would give 2. Times before zero give negative indexes.
  made.frameIndex = static_cast<std::int64_t>(std::floor(made.seconds * made.frameRate + 0.000001));
  if (state) *state = writeState(made);
  return true;
}

// Asks for the current frame first and then for the earlier ones, nearest first. The render
// depends on that order: it takes the first source as the picture and the rest as history.
bool OrveluneToviPlugIn::scheduleInputs(std::vector<ImageTileRequest>* requests, std::span<const std::uint8_t> state,
                                        HostTime, FxError* error) {
  PluginState s;
  if (!readState(state, &s)) {
    const FxError made = failure("ORVELUNE TOVI's render state is missing.");
    if (error) *error = made;
    return false;
  }
  const double rate = s.frameRate;
  const auto request = [&](double seconds) {
    return ImageTileRequest{1, hostTime(seconds, rate, s.rateNumerator, s.rateDenominator), true, 0};
  };
  std::vector<ImageTileRequest> made;
  made.push_back(request(inputFrameTime(s.seconds, rate, s.look, nullptr)));
  const auto needed = static_cast<int>(gpu::historyFramesNeeded(s.look, true));
  const CRTParameters& look = s.look;
  // These conditions single out an active look with pulldown at about 30 frames per second, where
  // the first history place holds a pulldown partner instead of the previous frame.
  const bool telecine = std::isfinite(s.seconds) && std::isfinite(rate) && rate > 0.0 && look.pulldown == 1 &&
                        look.enabled && look.intensity > 0.0f && look.scanMode == 1 && rate > 29.0 && rate < 31.0;
  for (int i = 1; i <= needed; ++i) {
    if (telecine && i == 1) {
      const double frame = std::floor(s.seconds * rate + 0.0000001);
      // Finds the first video frame that carries the wanted film frame, with 4 film frames spread
      // over 5 video frames. For frame 6, 25 / 5 is film frame 5, 5 × 1.25 is 6.25, and the
      // request is for frame 7, a later one. Frame 7 gives 5.8, again film frame 5, and so asks
      // for itself. The small subtraction keeps a whole result from being rounded up to the next
      // frame.
      made.push_back(request(std::ceil(std::floor((4.0 * frame + 1.0) / 5.0) * 1.25 - 0.0000001) / rate));
      continue;
    }
    // The partner took place 1, so with pulldown place 2 holds the frame one step back, not two.
    const int k = telecine ? i - 1 : i;
    made.push_back(request(inputFrameTime(s.seconds - k / rate, rate, s.look, nullptr)));
  }
  if (requests) *requests = std::move(made);
  return true;
}

// The output keeps the bounds of the first source. Without sources it falls back to the
// destination's own bounds, so the rectangle is still filled.
bool OrveluneToviPlugIn::destinationImageRect(PixelBounds* rect, const std::vector<ImageTile>& sources,
                                              const ImageTile& destination, std::span<const std::uint8_t>, HostTime,
                                              FxError*) {
  if (rect) *rect = sources.empty() ? destination.imagePixelBounds : sources.front().imagePixelBounds;
  return true;
}

// The requested tile plays no part in the answer. An index beyond the sources leaves the rectangle
// as it was and still reports success.
bool OrveluneToviPlugIn::sourceTileRect(PixelBounds* rect, std::size_t sourceIndex,
                                        const std::vector<ImageTile>& sources, const PixelBounds&, const ImageTile&,
                                        std::span<const std::uint8_t>, HostTime, FxError*) {
  // Whole frames, always.
  if (rect && sourceIndex < sources.size()) *rect = sources[sourceIndex].imagePixelBounds;
  return true;
}

}  // namespace orvelune::fxplug
