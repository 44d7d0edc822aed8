/*
 * Computes how far each picture line's parameters are pushed by modulators that run per line. For
 * each active slot, lineModulation finds the channel and swing, then adds either sound history or
 * a wave into one shared table of offsets. The global look's modulators are computed the same way
 * and added last.
 */
#include "orvelune/line_modulation.h"

#include <algorithm>
#include <cmath>

#include "modulation_internal.h"
#include "orvelune/audio_listener.h"
#include "orvelune/modulation.h"

namespace orvelune {
namespace {

// The position in this list is the channel number, used both as the column in the offsets and as
// the bit in channelMask, so reordering changes both.
constexpr ParamId kChannels[kLineChannelCount] = {
    ParamId::hHold,     ParamId::drive,       ParamId::echoDelay,
    ParamId::burstPhase, ParamId::crossColor, ParamId::chromaDrive,
    ParamId::brightness, ParamId::saturation, ParamId::hue,
};

double own(const CRTParameters& look, int slot, ModulatorSetting s) {
  return getValue(look, modulatorParam(slot, s));
}

// Sound history drawn down the picture: line 0 is the newest moment, the
// bottom line the oldest of the span.
void addAudioLines(const CRTParameters& look, int slot, double t, int count,
                   const AudioTrack* track, double a, int channel, std::vector<float>& offsets) {
  // For audio, Rate is a time in seconds; addWaveLines reads the same setting as cycles.
  const double span = std::clamp(own(look, slot, ModulatorSetting::Rate), 0.05, 8.0);
  AudioListener listener = detail::listenerFor(look, slot);
  const AudioTrack& source = track ? *track : detail::emptyAudioTrack();
  if (track) listener.prepare(*track, t - span, t);
  // Beat Sync follows a clock, not the analysis frames, so it is read per line.
  const bool reuse = track && listener.feature() != AudioFeature::BeatSync;
  // Several lines can fall in one analysis frame, so the reading is taken again only when the
  // frame changes.
  double previousFrame = std::nan("");
  float reading = 0.0f;
  for (int j = 0; j < count; ++j) {
    // Samples at line centres: a span of 2 s over 4 lines reads 0.25, 0.75, 1.25 and 1.75 s before
    // t.
    const double tj = t - span * (j + 0.5) / count;
    if (reuse) {
      const double frame = listener.frameAt(source, tj);
      if (j == 0 || frame != previousFrame) reading = listener.value(source, tj);
      previousFrame = frame;
    } else {
      reading = listener.value(source, tj);
    }
    // Values are stored line by line with the channels side by side; adding lets several
    // modulators share a channel.
    offsets[static_cast<std::size_t>(kLineChannelCount * j + channel)] +=
        static_cast<float>(2 * a * reading);
  }
}

void addWaveLines(const CRTParameters& look, int slot, double t, int count, double a,
                  int channel, std::vector<float>& offsets) {
  const int shape = static_cast<int>(own(look, slot, ModulatorSetting::Shape));
  const double rate = own(look, slot, ModulatorSetting::Rate);  // cycles per picture height
  const double scroll = own(look, slot, ModulatorSetting::Scroll);  // cycles per second
  for (int j = 0; j < count; ++j) {
    const double phase = t * scroll + rate * (j + 0.5) / count;
    const float w = modulatorValue(shape, 1.0, phase, modulatorSeed(slot));
    offsets[static_cast<std::size_t>(kLineChannelCount * j + channel)] +=
        static_cast<float>(a * w);
  }
}

}  // namespace

int lineChannel(ParamId p) {
  for (int c = 0; c < kLineChannelCount; ++c) {
    if (kChannels[c] == p) return c;
  }
  return -1;
}

LineModulation lineModulation(const CRTParameters& look, double t, int count,
                              const AudioTrack* track) {
  LineModulation result;
  if (count <= 0) return result;
  for (int i = 0; i < kModulatorCount; ++i) {
    if (own(look, i, ModulatorSetting::Enabled) == 0 || own(look, i, ModulatorSetting::Line) == 0) {
      continue;
    }
    const double depth = own(look, i, ModulatorSetting::Depth);
    const auto destination =
        modulationDestination(static_cast<int>(own(look, i, ModulatorSetting::Target)));
    if (!destination || depth == 0) continue;
    const ParamId p = *destination;
    const int c = lineChannel(p);
    if (c < 0) continue;
    // Allocated on first use, so empty offsets mean that no modulator applied.
    if (result.offsets.empty()) {
      result.offsets.assign(static_cast<std::size_t>(count) * kLineChannelCount, 0.0f);
    }
    // A horizontal hold swing of half its range would tear the picture apart.
    const ParamDescriptor& d = descriptor(p);
    // Depth 0.5 on a range of 0 to 2 gives a swing of 0.5.
    const double a = p == ParamId::hHold ? depth * 0.06 : depth * (d.maximum - d.minimum) / 2;
    if (static_cast<int>(own(look, i, ModulatorSetting::Shape)) ==
        static_cast<int>(ModulatorShape::Audio)) {
      addAudioLines(look, i, t, count, track, a, c, result.offsets);
    } else {
      addWaveLines(look, i, t, count, a, c, result.offsets);
    }
    result.channelMask |= 1u << c;
  }
  // The look from globalParameters must not have this flag set, or the call below would recurse
  // without end.
  if (!look.carriesGlobalModulation) return result;
  LineModulation global = lineModulation(globalParameters(look), t, count, track);
  // Both tables were sized from the same count, so they can be added element by element.
  if (result.offsets.empty()) {
    result.offsets = std::move(global.offsets);
  } else if (!global.offsets.empty()) {
    for (std::size_t k = 0; k < result.offsets.size(); ++k) result.offsets[k] += global.offsets[k];
  }
  result.channelMask |= global.channelMask;
  return result;
}

}  // namespace orvelune
