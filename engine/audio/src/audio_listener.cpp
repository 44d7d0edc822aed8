/*
 * Turns analysis frames into a modulation value along one of three paths. Beat Sync computes a
 * pulse from a tempo and a beat position; Hits and live responses run a gated attack, hold and
 * release envelope over liveReading(); the other cases use the frame's ready-made levels with a
 * decaying peak hold. value() chooses the path and works without preparation. prepare() fills two
 * caches for the envelope path only, and must run the envelope over the same ranges as value() for
 * both to agree.
 */
#include "orvelune/audio_listener.h"

#include <algorithm>
#include <cmath>

namespace orvelune {
namespace {

constexpr double kLnBandSpan = 6.279146619559763;  // ln(16000/30)
// Width of one analysis band, log2(16000/30) / 24; the Frequency weights are never narrower than
// this.
constexpr double kOneBandOctaves = 0.37745390371056536;

// Clamp that maps NaN to the lower end, so bad settings read as the mildest.
double clampValue(double x, double lo, double hi) {
  if (!(x >= lo)) return lo;
  return x > hi ? hi : x;
}

float unit(double x) { return static_cast<float>(clampValue(x, 0.0, 1.0)); }

double dbReading(double power, double divisor) {
  return clampValue((10.0 * std::log10(std::max(power, 1e-12)) + 60.0) / divisor, 0.0, 1.0);
}

// The square root turns a power ratio into an amplitude ratio: a quarter of the peak power reads
// 0.5. The floor on the peak keeps near silence from reading as full scale.
double autoReading(double power, double peak) {
  return std::min(std::sqrt(power / std::max(peak, 1e-5)), 1.0);
}

double frac(double x) { return x - std::floor(x); }

// Whole frames covering a duration; the tolerance keeps 0.1 s at 10 frames
// despite binary rounding.
std::int64_t framesCovering(double seconds) {
  return static_cast<std::int64_t>(std::ceil(seconds / kAudioFrameSeconds - 1e-9));
}

// Largest multiple of 100 not above x.
std::int64_t secondStart(std::int64_t x) {
  const std::int64_t q = x / kAudioFramesPerSecond;
  const std::int64_t r = x % kAudioFramesPerSecond;
  // Integer division rounds towards zero, so negative remainders need one step down: −150 gives
  // −200, not −100.
  return (r < 0 ? q - 1 : q) * kAudioFramesPerSecond;
}

double pulseValue(const AudioResponse& response, double tempo, double beats) {
  const double cycles = response.cyclesPerBeat;
  // Rejects NaN as well as zero, so the division by tempo and cycles below is defined.
  if (!(tempo > 0.0) || !(cycles > 0.0) || !std::isfinite(beats)) return 0.0;
  const double attack = std::max(response.attack, 0.0);
  const double into = frac((beats + response.phase) * cycles) * 60.0 / (tempo * cycles);
  if (response.attack > 0.0 && into < attack) return into / attack;
  if (into <= attack + response.hold) return 1.0;
  return std::exp(-(into - attack - response.hold) / std::max(response.release, 0.001));
}

}  // namespace

AudioListener::AudioListener(AudioFeature feature, double frequency, double gate, double smooth,
                             const AudioResponse& response)
    : feature_(static_cast<AudioFeature>(std::clamp(static_cast<std::int32_t>(feature), 0, 7))),
      response_(response) {
  const double f = clampValue(frequency, 30.0, 16000.0);
  // Inverse of audioBandHz(): the centre of band k gives exactly k, 30 Hz gives −0.5 and 16 kHz
  // gives 23.5.
  band_ = 24.0 * std::log(f / 30.0) / kLnBandSpan - 0.5;
  // Staying below 1 keeps the later division by 1 − gate finite.
  gate_ = clampValue(gate, 0.0, 0.99);
  // From here on this is a time constant in seconds, 0 to 0.5.
  smooth_ = 0.5 * clampValue(smooth, 0.0, 1.0);
  // The channel blocks hold powers, hence the division by 10 and not 20: 6 dB multiplies by about
  // 3.98.
  gain_ = std::pow(10.0, clampValue(response.gainDb, -36.0, 36.0) / 10.0);

  // Gaussian weights over the bands, in octaves from f.
  const double width = std::isnan(response.bandwidth)
                           ? kOneBandOctaves
                           : std::max(response.bandwidth, kOneBandOctaves);
  double sum = 0.0;
  for (int k = 0; k < 24; ++k) {
    const double centre = audioBandHz(k);
    const double octaves = std::log2(centre / f) / width;
    // Half a bandwidth away from f the weight has fallen to exp(−2), about 0.14.
    weights_[k] = std::exp(-8.0 * octaves * octaves);
    sum += weights_[k];
  }
  // Weights that add up to 1 keep the reading comparable between bandwidths, and near the ends of
  // the range where bands lie on one side only.
  for (double& w : weights_) w /= std::max(sum, 1e-12);
}

AudioListener::~AudioListener() = default;

// Frames are recognised by address, count and offset, not by content, so a cache relies on them
// not being rewritten in place. The track's start is not compared, because cached values are
// stored by frame index.
bool AudioListener::Cache::covers(const AudioTrack& track, std::int64_t index) const {
  if (values.empty() || index < first ||
      index - first >= static_cast<std::int64_t>(values.size())) {
    return false;
  }
  const std::vector<AudioFrame>& source = track.sourceFrames();
  return frames == source.data() && count == source.size() && frameOffset == track.frameOffset;
}

void AudioListener::Cache::clear() {
  frames = nullptr;
  count = 0;
  frameOffset = 0;
  first = 0;
  values.clear();
}

// Hits use the envelope even when the response is not live, and Beat Sync never does. raw(),
// value() and prepare() all decide by this.
bool AudioListener::shapes() const {
  if (feature_ == AudioFeature::BeatSync) return false;
  return feature_ == AudioFeature::Hits || response_.live;
}

// After six time constants only about 0.25 % of the starting level is left, so a run may begin at
// 0 this far back. Attack 0.005 s, release 0.15 s and no hold need 90 frames. The clamps must
// match those in envelope().
std::int64_t AudioListener::warmupFrames() const {
  const double longest =
      std::max(clampValue(response_.attack, 0.0, 0.5), clampValue(response_.release, 0.0, 2.0));
  return framesCovering(6.0 * longest + clampValue(response_.hold, 0.0, 1.0));
}

double AudioListener::frameAt(const AudioTrack& track, double t) const {
  return track.frameIndex(t);
}

float AudioListener::liveReading(const AudioFrame& frame) const {
  namespace block = audio_block;
  const float* a = &frame[audio_index::kBlockA];
  const float* b = &frame[audio_index::kBlockB];
  const std::int32_t channel = response_.channel;
  // Stereo reads the mean of the two blocks.
  auto pick = [&](std::size_t offset) -> double {
    if (channel == 1) return a[offset];
    if (channel == 2) return b[offset];
    return 0.5 * (static_cast<double>(a[offset]) + b[offset]);
  };

  switch (feature_) {
    case AudioFeature::Beat:
      return unit(frame[audio_index::kBeat]);
    case AudioFeature::Hits: {
      auto ratio = [&](const float* blk) {
        // For Hits the gain only shifts this silence limit; it does not scale the ratio.
        if (gain_ * blk[block::kPower] < 1e-9) return 0.0;
        const double threshold = std::max(blk[block::kThreshold] / response_.sensitivity, 0.001);
        // Flux at the threshold reads 0, and flux at twice the threshold or more reads 1.
        return clampValue(blk[block::kFlux] / threshold - 1.0, 0.0, 1.0);
      };
      if (channel == 1) return unit(ratio(a));
      if (channel == 2) return unit(ratio(b));
      return unit(std::max(ratio(a), ratio(b)));
    }
    case AudioFeature::Frequency: {
      double energy = 0.0;
      double peak = 0.0;
      for (std::size_t k = 0; k < 24; ++k) {
        energy += weights_[k] * pick(block::kBands + k);
        if (response_.autoSensitivity)
          peak += weights_[k] * pick(block::kPeaks + block::kBands + k);
      }
      // Gain scales the energy but not the peak; otherwise it would cancel out under automatic
      // sensitivity.
      energy *= gain_;
      return unit(response_.autoSensitivity ? autoReading(energy, peak) : dbReading(energy, 50.0));
    }
    case AudioFeature::Level:
    case AudioFeature::Bass:
    case AudioFeature::Mid:
    case AudioFeature::High: {
      // The feature values 0 to 3 double as offsets of power, bass, mid and high in a channel
      // block, so the two numberings must stay equal.
      const auto offset = static_cast<std::size_t>(feature_);
      const double energy = gain_ * pick(offset);
      if (response_.autoSensitivity) return unit(autoReading(energy, pick(block::kPeaks + offset)));
      return unit(dbReading(energy, feature_ == AudioFeature::Level ? 60.0 : 50.0));
    }
    case AudioFeature::BeatSync:
      break;
  }
  return 0.0f;
}

float AudioListener::classicReading(const AudioFrame& frame) const {
  if (feature_ != AudioFeature::Frequency) {
    // Features 0 to 4 are also the indices of their levels in the frame. Hits and Beat Sync are
    // handled before this is reached.
    return unit(frame[static_cast<std::size_t>(feature_)]);
  }
  // Linear between the two bands around the band position.
  const double lower = std::floor(band_);
  // Position 7.25 mixes 0.75 of band 7 with 0.25 of band 8. Positions below 0 read band 0 alone,
  // and those above 23 read band 23 alone, since both neighbours are then the same.
  const std::size_t i0 = lower > 0.0 ? static_cast<std::size_t>(lower) : 0;
  const std::size_t i = std::min<std::size_t>(i0, 23);
  const double x = clampValue(band_ - static_cast<double>(i), 0.0, 1.0);
  const double here = frame[audio_index::kBands + i];
  const double next = frame[audio_index::kBands + std::min<std::size_t>(i0, 22) + 1];
  return unit(here + (next - here) * x);
}

float AudioListener::raw(const AudioTrack& track, double t) const {
  const std::vector<AudioFrame>& frames = track.sourceFrames();
  const auto count = static_cast<double>(frames.size());
  if (feature_ == AudioFeature::BeatSync) {
    double tempo = 0.0;
    double beats = 0.0;
    switch (response_.tempoSource) {
      case 1:
        tempo = response_.bpm;
        // Manual tempo counts beats from t = 0.
        beats = t * tempo / 60.0;
        break;
      case 2:
        // A clock position more than one second old is not extrapolated. The negated comparison
        // also rejects a NaN time.
        if (!track.midiClockRunning || !(track.midiBpm > 0.0) || !(t - track.midiTime <= 1.0)) {
          return 0.0f;
        }
        tempo = track.midiBpm;
        beats = tempo * (t - track.midiTime) / 60.0 + track.midiBeat;
        break;
      default: {
        const double k = track.frameIndex(t);
        if (!(k >= 0.0) || k >= count) return 0.0f;
        const AudioFrame& frame = frames[static_cast<std::size_t>(k)];
        if (frame[audio_index::kConfidence] < 0.3f || !(frame[audio_index::kTempo] > 0.0f)) {
          return 0.0f;
        }
        tempo = frame[audio_index::kTempo];
        // Carries the frame's beat position on to t, so the pulse moves smoothly within a frame: 5
        // ms at 120 BPM adds 0.01 beat.
        beats = (t - (track.start + kAudioFrameSeconds * k)) * tempo / 60.0 +
                frame[audio_index::kBeatPosition];
        break;
      }
    }
    return unit(pulseValue(response_, tempo, beats));
  }

  const double k = track.frameIndex(t);
  // Unlike value(), this reads 0 as soon as t passes the last frame.
  if (!(k >= 0.0) || k >= count) return 0.0f;
  const AudioFrame& frame = frames[static_cast<std::size_t>(k)];
  if (shapes()) return liveReading(frame);
  return classicReading(frame);
}

float AudioListener::value(const AudioTrack& track, double t) const {
  if (feature_ == AudioFeature::BeatSync) return raw(track, t);
  const std::vector<AudioFrame>& frames = track.sourceFrames();
  if (frames.empty()) return 0.0f;
  const double k = track.frameIndex(t);
  const auto count = static_cast<double>(frames.size());
  // The frame one past the end still reads the last frame.
  if (!(k >= 0.0) || k >= count + 1.0) return 0.0f;
  const auto m =
      std::min(static_cast<std::int64_t>(k), static_cast<std::int64_t>(frames.size()) - 1);

  if (shapes()) {
    if (shaped_.covers(track, m))
      return shaped_.values[static_cast<std::size_t>(m - shaped_.first)];
    // Start at the stream second holding m (less the warm-up), so that a frame
    // always gets the same value however it is reached.
    const std::int64_t second = secondStart(m + track.frameOffset) - track.frameOffset;
    // With frameOffset 0, m = 250 and 90 warm-up frames, the run covers frames 110 to 250.
    return envelope(track, std::max<std::int64_t>(second - warmupFrames(), 0), m);
  }

  // Stretches what lies above the gate back to 0..1: with gate 0.2, a reading of 0.6 becomes 0.5.
  auto gated = [&](std::int64_t j) {
    const double reading = classicReading(frames[static_cast<std::size_t>(j)]);
    return std::max((reading - gate_) / (1.0 - gate_), 0.0);
  };
  // A time constant of one frame or less has no visible tail, and returning here avoids dividing
  // by zero below.
  if (smooth_ <= 0.01) return unit(gated(m));
  // Decaying peak hold over the last 4τ.
  const std::int64_t span = std::min(framesCovering(4.0 * smooth_), m);
  double best = 0.0;
  for (std::int64_t i = 0; i <= span; ++i) {
    const double decay = std::exp(-kAudioFrameSeconds * static_cast<double>(i) / smooth_);
    // Gated readings never exceed 1, so older frames cannot beat the current decay. With 0.5 s and
    // a reading of 0.8 now, the search ends by i = 12 instead of 200.
    if (best >= decay) break;
    best = std::max(best, decay * gated(m - i));
  }
  return unit(best);
}

float AudioListener::envelope(const AudioTrack& track, std::int64_t first, std::int64_t last,
                              std::span<float> out, std::int64_t outStart,
                              std::int64_t writeFrom) const {
  if (last < first) return 0.0f;
  const std::vector<AudioFrame>& frames = track.sourceFrames();
  const auto count = static_cast<std::int64_t>(frames.size());
  const double attack = clampValue(response_.attack, 0.0, 0.5);
  const double release = clampValue(response_.release, 0.0, 2.0);
  // Share of the remaining distance covered per frame: about 0.86 for an attack of 0.005 s. Zero
  // seconds means a jump straight to the target.
  const double rise = attack > 0.0 ? 1.0 - std::exp(-kAudioFrameSeconds / attack) : 1.0;
  const double fall = release > 0.0 ? 1.0 - std::exp(-kAudioFrameSeconds / release) : 1.0;
  const auto holdFrames = static_cast<int>(framesCovering(clampValue(response_.hold, 0.0, 1.0)));
  const bool hits = feature_ == AudioFeature::Hits;

  // Before the first frame the envelope rests at 0 whatever it reads, so a
  // range starting earlier behaves as one starting at frame 0.
  first = std::max<std::int64_t>(first, 0);
  double level = 0.0;
  int hold = 0;
  int lockout = 0;
  double result = 0.0;
  for (std::int64_t j = first; j <= last; ++j) {
    double reading = 0.0;  // frames past the end read as silence
    // The cache holds the same liveReading() results, so the outcome does not depend on it.
    if (readings_.covers(track, j)) {
      reading = readings_.values[static_cast<std::size_t>(j - readings_.first)];
    } else if (j < count) {
      reading = liveReading(frames[static_cast<std::size_t>(j)]);
    }
    const double r = (reading - gate_) / (1.0 - gate_);
    double target = std::max(r, 0.0);
    if (hits) {
      // A hit is a one-frame impulse followed by five frames of lock-out.
      target = lockout == 0 && r > 0.0 ? r : 0.0;
      // After a hit at frame 10, frames 11 to 15 are ignored and frame 16 can fire again.
      if (lockout > 0) {
        --lockout;
      } else if (r > 0.0) {
        lockout = 5;
      }
    }
    // Reaching or meeting the target refills the hold, so the level starts falling only after the
    // hold has run out below it. A hit's target lasts one frame, so a non-zero attack leaves the
    // level short of the hit's full height.
    if (level <= target) {
      level += (target - level) * rise;
      hold = holdFrames;
    } else if (hold > 0) {
      --hold;
    } else {
      level += (target - level) * fall;
    }
    result = clampValue(level, 0.0, 1.0);
    const std::int64_t slot = j - outStart;
    // Frames before writeFrom are warm-up: they move the level but are not stored.
    if (!out.empty() && j >= writeFrom && j >= outStart &&
        slot < static_cast<std::int64_t>(out.size())) {
      out[static_cast<std::size_t>(slot)] = static_cast<float>(result);
    }
  }
  return static_cast<float>(result);
}

// Both caches are emptied first, so every early return leaves value() computing its results
// directly.
void AudioListener::prepare(const AudioTrack& track, double t0, double t1) {
  readings_.clear();
  shaped_.clear();
  const std::vector<AudioFrame>& frames = track.sourceFrames();
  if (!std::isfinite(t0) || !std::isfinite(t1) || t1 < t0 || frames.empty() || !shapes()) return;

  const auto last = static_cast<std::int64_t>(frames.size()) - 1;
  // Compares as doubles before casting, so huge indices cannot overflow; NaN gives the lower end.
  auto clampIndex = [](double k, std::int64_t lo, std::int64_t hi) {
    if (!(k >= static_cast<double>(lo))) return lo;
    if (k >= static_cast<double>(hi)) return hi;
    return static_cast<std::int64_t>(k);
  };
  const std::int64_t from = clampIndex(track.frameIndex(t0), 0, last);
  const std::int64_t warmup = warmupFrames();
  const std::int64_t second = secondStart(from + track.frameOffset) - track.frameOffset;
  const std::int64_t begin = std::max<std::int64_t>(second - warmup, 0);
  const std::int64_t end = clampIndex(track.frameIndex(t1), begin, last);

  Cache readings;
  readings.values.resize(static_cast<std::size_t>(end - begin + 1));
  for (std::int64_t j = begin; j <= end; ++j) {
    readings.values[static_cast<std::size_t>(j - begin)] =
        liveReading(frames[static_cast<std::size_t>(j)]);
  }
  readings.frames = frames.data();
  readings.count = frames.size();
  readings.frameOffset = track.frameOffset;
  readings.first = begin;
  // Must be in place before the envelopes below run, since they look their readings up here
  // instead of recomputing the overlapping warm-ups.
  readings_ = std::move(readings);

  if (end < from) return;
  std::vector<float> shaped(static_cast<std::size_t>(end - from + 1));
  // One envelope per stream second, each run exactly as value() runs it.
  for (std::int64_t s = second; s <= end; s += kAudioFramesPerSecond) {
    // For frames 250 to 420 with offset 0 and 90 warm-up frames, the runs are 110 to 299, 210 to
    // 399 and 310 to 420, storing from 250, 300 and 400. Without that last limit, a run's warm-up
    // would overwrite values the previous run stored.
    envelope(track, std::max<std::int64_t>(s - warmup, 0),
             std::min(s + kAudioFramesPerSecond - 1, end), shaped, from, std::max(s, from));
  }
  shaped_.values = std::move(shaped);
  shaped_.frames = frames.data();
  shaped_.count = frames.size();
  shaped_.frameOffset = track.frameOffset;
  shaped_.first = from;
}

// The added half puts the result in the middle of the band; band 0 is centred near 34 Hz.
double audioBandHz(std::int32_t band) { return 30.0 * std::pow(16000.0 / 30.0, (band + 0.5) / 24.0); }

// The response is not live, so attack and release matter only for Hits and Beat Sync. A listener
// is built on every call and nothing is cached; for many times on one track, a prepared listener
// does less work.
double audioValue(const AudioTrack& track, AudioFeature feature, double frequency, double gate,
                  double smooth, double t) {
  AudioResponse response;
  response.autoSensitivity = true;
  response.attack = 0.005;
  response.release = 0.15;
  return AudioListener(feature, frequency, gate, smooth, response).value(track, t);
}

}  // namespace orvelune
