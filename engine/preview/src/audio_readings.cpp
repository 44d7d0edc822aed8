/*
 * Turns single analysis frames and whole tracks into plain numbers, and builds the track that lays
 * a MIDI clock over an analysis. The per-frame readings average the two channel blocks and map
 * energy through one decibel scale. Tempo and overall levels go through sourceFrames(). Nothing is
 * kept between calls.
 */
#include "audio_readings.h"

#include <algorithm>
#include <cmath>

namespace orvelune::preview {
namespace {

namespace ix = audio_index;
namespace blk = audio_block;

// The two channels' value, added in single precision and halved.
float meanOfChannels(const AudioFrame& frame, std::size_t offset) {
  return (frame[ix::kBlockA + offset] + frame[ix::kBlockB + offset]) / 2;
}

// The 1e-12 floor keeps the logarithm finite for silence: it gives -120 dB, which clamps to 0. An
// energy of 0.001 is -30 dB, so 0.5 over a range of 60 and 0.6 over 50; with 50 the scale is
// already full at -10 dB.
double decibelScale(float energy, double range) {
  const double db = 10 * std::log10(std::max(double(energy), 1e-12));
  return std::clamp((db + 60) / range, 0.0, 1.0);
}

}  // namespace

std::array<double, 5> audioLevelsOf(const AudioFrame& frame) {
  return {decibelScale(meanOfChannels(frame, blk::kPower), 60), decibelScale(meanOfChannels(frame, blk::kBass), 50),
          decibelScale(meanOfChannels(frame, blk::kMid), 50), decibelScale(meanOfChannels(frame, blk::kHigh), 50),
          frame[ix::kBeat]};
}

std::array<double, 5> analysisStatusOf(const AudioFrame& frame) {
  return {frame[ix::kBlockA + blk::kSamplePeak], frame[ix::kBlockB + blk::kSamplePeak], frame[ix::kTempo],
          frame[ix::kConfidence], 1};
}

std::optional<std::array<double, 3>> detectedTempoOf(const AudioTrack* track, double seconds) {
  const AudioFrame* frame = track != nullptr ? track->at(seconds) : nullptr;
  if (frame == nullptr) return std::nullopt;
  const float bpm = (*frame)[ix::kTempo];
  // Written as a negation so that NaN is turned away too.
  if (!(bpm > 0)) return std::nullopt;
  const double last = double(track->sourceFrames().size() - 1);
  const double k = std::clamp(track->frameIndex(seconds), 0.0, last);
  const double began = track->start + k * kAudioFrameSeconds;
  // The frame's beat is carried on from the frame's start: 0.01 s at 120 beats a minute adds 0.02.
  const double beat = (*frame)[ix::kBeatPosition] + (seconds - began) * bpm / 60;
  return std::array<double, 3>{bpm, beat, (*frame)[ix::kConfidence]};
}

std::vector<float> overallLevelsOf(const AudioTrack* track) {
  std::vector<float> levels;
  if (track == nullptr) return levels;
  const std::vector<AudioFrame>& frames = track->sourceFrames();
  levels.reserve(frames.size());
  for (const AudioFrame& frame : frames) levels.push_back(frame[ix::kLevel]);
  return levels;
}

std::shared_ptr<const AudioTrack> midiClockOverlay(const std::shared_ptr<const AudioTrack>& analysis,
                                                   const MidiClock& clock, double now, double clockSeconds) {
  auto overlay = std::make_shared<AudioTrack>();
  if (analysis) {
    overlay->root = analysis;
    overlay->start = analysis->start;
    overlay->frameOffset = analysis->frameOffset;
  }
  const double since = now - clock.setAt;
  overlay->midiBpm = clock.bpm;
  // Beat 8 set half a second ago at 120 beats a minute now reads 9.
  overlay->midiBeat = clock.beat + since * clock.bpm / 60;
  overlay->midiTime = clockSeconds;
  overlay->midiClockRunning = since < 1;
  return overlay;
}

}  // namespace orvelune::preview
