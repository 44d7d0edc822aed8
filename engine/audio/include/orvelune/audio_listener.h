// Reads one feature of an audio track at a time t and shapes it into a
// modulation value 0..1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "orvelune/audio_track.h"

namespace orvelune {

enum class AudioFeature : std::int32_t {
  Level = 0,
  Bass = 1,
  Mid = 2,
  High = 3,
  Beat = 4,
  Frequency = 5,
  Hits = 6,
  BeatSync = 7,
};

struct AudioResponse {
  bool live = false;  // envelope-shaped readings of the channel blocks
  bool autoSensitivity = false;
  double gainDb = 0.0;  // used clamped to −36..36
  double attack = 0.0;  // seconds
  double hold = 0.0;
  double release = 0.0;
  double bandwidth = 1.0;        // octaves, Frequency feature
  double sensitivity = 1.0;      // Hits
  std::int32_t channel = 0;      // 0 Stereo, 1 Left, 2 Right
  std::int32_t tempoSource = 0;  // Beat Sync: 0 Auto, 1 Manual, 2 MIDI
  double bpm = 120.0;
  double cyclesPerBeat = 1.0;
  double phase = 0.0;  // beats
};

class AudioListener {
 public:
  // Cheap: allocates nothing until prepare(). A feature outside 0…7 is
  // clamped into that range.
  AudioListener(AudioFeature feature, double frequency, double gate, double smooth,
                const AudioResponse& response);
  ~AudioListener();
  AudioListener(const AudioListener&) = default;
  AudioListener& operator=(const AudioListener&) = default;
  AudioListener(AudioListener&&) noexcept = default;
  AudioListener& operator=(AudioListener&&) noexcept = default;

  // k(t) as a double.
  double frameAt(const AudioTrack& track, double t) const;

  // The Live reading of one frame, 0..1.
  float liveReading(const AudioFrame& frame) const;

  // The unshaped reading at t, 0..1.
  float raw(const AudioTrack& track, double t) const;

  // The shaped modulation value at t, 0..1. Independent of prepare(): the
  // caches only make it cheaper.
  float value(const AudioTrack& track, double t) const;

  // Caches readings and shaped values for the frames of [t0, t1].
  void prepare(const AudioTrack& track, double t0, double t1);

  // Runs the Live/Hits envelope over frames first … last (indices into the
  // track's frames) and returns the value at last (0 when last < first).
  // When `out` is not empty, the value of frame j is written to
  // out[j − outStart] for j ≥ writeFrom and j ≥ outStart, inside `out`.
  float envelope(const AudioTrack& track, std::int64_t first, std::int64_t last,
                 std::span<float> out = {}, std::int64_t outStart = 0,
                 std::int64_t writeFrom = 0) const;

  AudioFeature feature() const { return feature_; }
  double bandPosition() const { return band_; }
  double gate() const { return gate_; }
  double smoothing() const { return smooth_; }
  const AudioResponse& response() const { return response_; }
  double gain() const { return gain_; }
  const double* bandWeights() const { return weights_; }

 private:
  // A cache is valid for the frames it was computed from.
  struct Cache {
    const AudioFrame* frames = nullptr;
    std::size_t count = 0;
    std::int64_t frameOffset = 0;
    std::int64_t first = 0;
    std::vector<float> values;

    bool covers(const AudioTrack& track, std::int64_t index) const;
    void clear();
  };

  bool shapes() const;
  float classicReading(const AudioFrame& frame) const;
  std::int64_t warmupFrames() const;

  AudioFeature feature_;
  double band_ = 0.0;
  double gate_ = 0.0;
  double smooth_ = 0.0;
  AudioResponse response_;
  double gain_ = 1.0;
  double weights_[24] = {};
  Cache readings_;
  Cache shaped_;
};

// Centre frequency of analysis band `band` (0 … 23, spaced evenly in log
// frequency from 30 Hz to 16 kHz); bands outside that range continue the
// spacing.
double audioBandHz(std::int32_t band);

// The reading of `feature` at t by a listener with the three settings of its
// constructor and a modulator's default response (classic, automatic
// sensitivity, 5 ms attack, 150 ms release).
double audioValue(const AudioTrack& track, AudioFeature feature, double frequency, double gate,
                  double smooth, double t);

}  // namespace orvelune
