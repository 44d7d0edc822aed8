/*
 * Checks how AudioListener turns analysis frames into a control value, by feature. raw gives the
 * plain reading of a frame, value adds the gate and the envelope over time, and liveReading works
 * on a single frame's channel blocks. Tests built with classic use the default response, where
 * smoothing gives a peak hold; the others fill an AudioResponse with attack, hold and release or a
 * tempo source. Expected numbers are worked out from 10 ms frames, and prepare must not change a
 * single result.
 */
#include "orvelune/audio_listener.h"

#include <gtest/gtest.h>

#include <cmath>

#include "track_builder.h"

namespace orvelune {
namespace {

namespace ix = audio_index;
namespace blk = audio_block;

// Keeps the response at its defaults, so the shape of the value comes from gate and smooth alone.
AudioListener classic(AudioFeature feature, double frequency = 1000.0, double gate = 0.0,
                      double smooth = 0.0) {
  return AudioListener(feature, frequency, gate, smooth, AudioResponse{});
}

AudioTrack constantLevel(std::size_t count, float level, double start = 0.0) {
  return test::makeTrack(
      count, [level](std::size_t, AudioFrame& f) { f[ix::kLevel] = level; }, start);
}

// Positions count bands from the centre of band 0, so the 30 Hz edge is -0.5 and the 16 kHz edge
// 23.5; 10 Hz is pulled up to 30 Hz first. The gate stops at 0.99, which keeps the range above it
// from shrinking to nothing.
TEST(AudioListener, ConstructionClampsItsSettings) {
  EXPECT_EQ(classic(AudioFeature::Frequency, 10.0).bandPosition(), -0.5);
  EXPECT_EQ(classic(AudioFeature::Frequency, 30.0).bandPosition(), -0.5);
  EXPECT_NEAR(classic(AudioFeature::Frequency, 16000.0).bandPosition(), 23.5, 1e-12);
  EXPECT_EQ(classic(AudioFeature::Level, 1000.0, 1.0).gate(), 0.99);
  EXPECT_EQ(classic(AudioFeature::Level, 1000.0, 0.0, 3.0).smoothing(), 0.5);

  AudioResponse narrow;
  narrow.bandwidth = 0.1;
  AudioResponse oneBand;
  // One band's width in octaves, log2(16000 / 30) / 24. A narrower request is widened to it, so
  // both listeners must end up with identical weights.
  oneBand.bandwidth = 0.37745390371056536;
  const AudioListener a(AudioFeature::Frequency, 10.0, 0, 0, narrow);
  const AudioListener b(AudioFeature::Frequency, 30.0, 0, 0, oneBand);
  double sum = 0.0;
  for (int k = 0; k < 24; ++k) {
    EXPECT_EQ(a.bandWeights()[k], b.bandWeights()[k]);
    sum += a.bandWeights()[k];
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_GT(a.bandWeights()[0], 0.9);  // 30 Hz sits below band 0's centre
}

TEST(AudioListener, RawIsZeroOutsideTheTrackAndValueReadsOnePastTheEnd) {
  const AudioTrack track = constantLevel(10, 0.7f, 2.0);
  const AudioListener level = classic(AudioFeature::Level);
  struct Case {
    double t;
    float raw;
    float value;
  };
  // The ten frames cover 2.0 up to, but not including, 2.1 s. At exactly 2.1 raw is already zero
  // while value still reads the last frame; one frame later both are zero.
  for (const Case c : {Case{1.99, 0, 0}, Case{2.0, 0.7f, 0.7f}, Case{2.09, 0.7f, 0.7f},
                       Case{2.1, 0, 0.7f}, Case{2.11, 0, 0}, Case{NAN, 0, 0}}) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(level.raw(track, c.t), c.raw);
    EXPECT_EQ(level.value(track, c.t), c.value);
  }
  EXPECT_EQ(level.value(AudioTrack{}, 0.0), 0.0f);
  EXPECT_EQ(level.frameAt(track, 2.05), 5.0);
}

TEST(AudioListener, ClassicFrequencyInterpolatesBandLevels) {
  const AudioTrack track = test::makeTrack(1, [](std::size_t, AudioFrame& f) {
    // Levels rise by 1/32 per band, so position p between two centres should read (p + 1) / 32.
    // Position 5.25 gives 6.25 / 32.
    for (std::size_t j = 0; j < 24; ++j) f[ix::kBands + j] = static_cast<float>(j + 1) / 32.0f;
  });
  auto centre = [](double band) { return 30.0 * std::pow(16000.0 / 30.0, (band + 0.5) / 24.0); };
  struct Case {
    double hz;
    double level;
  };
  // Beyond the outermost centres the level stays flat: 30 Hz lies half a band below band 0 and
  // still reads 1/32, not 0.5/32.
  for (const Case c : {Case{centre(5), 6 / 32.0}, Case{centre(5.25), 6.25 / 32.0},
                       Case{10.0, 1 / 32.0}, Case{30.0, 1 / 32.0}, Case{centre(0), 1 / 32.0},
                       Case{16000.0, 24 / 32.0}, Case{centre(22.5), 23.5 / 32.0}}) {
    SCOPED_TRACE(c.hz);
    EXPECT_NEAR(classic(AudioFeature::Frequency, c.hz).raw(track, 0.0), c.level, 1e-6);
  }
}

TEST(AudioListener, GateAndPeakHold) {
  // A single loud frame at 0.5 s, silence around it.
  const AudioTrack track = test::makeTrack(200, [](std::size_t k, AudioFrame& f) {
    f[ix::kLevel] = k == 50 ? 1.0f : 0.0f;
    f[ix::kBass] = 0.5f;
  });
  EXPECT_EQ(classic(AudioFeature::Bass, 1000.0, 0.5).value(track, 0.5), 0.0f);  // equal to the gate
  // What exceeds the gate is stretched back to the full range: (0.5 - 0.25) / (1 - 0.25) = 1/3.
  EXPECT_NEAR(classic(AudioFeature::Bass, 1000.0, 0.25).value(track, 0.5), 1.0 / 3.0, 1e-6);
  EXPECT_EQ(classic(AudioFeature::Bass, 1000.0, 1.0).value(track, 0.5), 0.0f);

  // With smoothing this short nothing is held: one frame later the value is 0, not exp(-1).
  const AudioListener sharp = classic(AudioFeature::Level, 1000.0, 0.0, 0.02);  // τ = 0.01
  EXPECT_EQ(sharp.value(track, 0.5), 1.0f);
  EXPECT_EQ(sharp.value(track, 0.51), 0.0f);
  const AudioListener held = classic(AudioFeature::Level, 1000.0, 0.0, 0.4);  // τ = 0.2
  // At i = 80 exactly 4τ have passed and exp(-4), about 0.018, is still returned; the next frame
  // is cut to zero.
  for (int i : {0, 1, 10, 80}) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(held.value(track, 0.5 + 0.01 * i), std::exp(-0.01 * i / 0.2), 1e-6);
  }
  EXPECT_EQ(held.value(track, 0.5 + 0.81), 0.0f);  // beyond 4τ
  // The hold looks backwards only, so the coming peak does not show a frame early.
  EXPECT_EQ(held.value(track, 0.49), 0.0f);
}

TEST(AudioListener, LiveReadings) {
  AudioFrame frame;
  float* a = &frame[ix::kBlockA];
  float* b = &frame[ix::kBlockB];
  a[blk::kPower] = 1e-2f;  // −20 dB
  b[blk::kPower] = 1e-4f;  // −40 dB
  a[blk::kPeaks] = 4e-2f;
  b[blk::kPeaks] = 4e-2f;
  a[blk::kFlux] = 0.03f;
  a[blk::kThreshold] = 0.02f;
  b[blk::kFlux] = 0.01f;
  b[blk::kThreshold] = 0.02f;
  frame[ix::kBeat] = 0.4f;

  struct Case {
    const char* name;
    AudioFeature feature;
    AudioResponse response;
    double expected;
  };
  // Channel 0 combines both sides, 1 is left and 2 is right.
  auto response = [](int channel, bool autoSensitivity = false, double gainDb = 0.0,
                     double sensitivity = 1.0) {
    AudioResponse r;
    r.live = true;
    r.channel = channel;
    r.autoSensitivity = autoSensitivity;
    r.gainDb = gainDb;
    r.sensitivity = sensitivity;
    return r;
  };
  // Levels map -60..0 dB to 0..1, so -20 dB gives 40/60. The stereo case averages powers before
  // taking the logarithm: (0.01 + 0.0001) / 2 = 0.00505. Auto sensitivity measures against the
  // peak instead: the root of 0.01 / 0.04 is 0.5. Hits read strength minus 1, limited to 0..1:
  // left 0.03 / 0.02 = 1.5 gives 0.5, right 0.5 × 4 = 2 gives 1.
  const Case cases[] = {
      {"left level in dB", AudioFeature::Level, response(1), 40.0 / 60.0},
      {"right level in dB", AudioFeature::Level, response(2), 20.0 / 60.0},
      {"stereo mean", AudioFeature::Level, response(0), (10 * std::log10(0.00505) + 60) / 60},
      {"gain in dB", AudioFeature::Level, response(2, false, 10.0), 30.0 / 60.0},
      {"gain is capped at 36 dB", AudioFeature::Level, response(2, false, 90.0), 56.0 / 60.0},
      {"auto sensitivity", AudioFeature::Level, response(1, true), 0.5},
      {"beat", AudioFeature::Beat, response(0), 0.4},
      {"hits left", AudioFeature::Hits, response(1), 0.5},
      {"hits right below threshold", AudioFeature::Hits, response(2), 0.0},
      {"hits stereo takes the larger", AudioFeature::Hits, response(0), 0.5},
      {"hits sensitivity", AudioFeature::Hits, response(1, false, 0.0, 2.0), 1.0},
      {"hits right with sensitivity", AudioFeature::Hits, response(2, false, 0.0, 4.0), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioListener listener(c.feature, 1000.0, 0.0, 0.0, c.response);
    EXPECT_NEAR(listener.liveReading(frame), c.expected, 1e-5);
  }
  // A channel too quiet for hits reads nothing whatever its flux.
  b[blk::kPower] = 1e-10f;
  b[blk::kFlux] = 1.0f;
  EXPECT_EQ(AudioListener(AudioFeature::Hits, 1000, 0, 0, response(2)).liveReading(frame), 0.0f);
}

TEST(AudioListener, BeatSyncClocks) {
  AudioResponse manual;
  manual.tempoSource = 1;
  manual.bpm = 120.0;
  manual.release = 0.1;
  const AudioListener pulse(AudioFeature::BeatSync, 1000.0, 0.0, 0.0, manual);
  // The manual clock runs on time alone, so an empty track will do. At 120 BPM beats fall on
  // multiples of 0.5 s.
  const AudioTrack none;
  EXPECT_EQ(pulse.value(none, 0.5), 1.0f);
  EXPECT_NEAR(pulse.value(none, 0.6), std::exp(-1.0), 1e-6);
  EXPECT_EQ(pulse.raw(none, 0.6), pulse.value(none, 0.6));

  AudioResponse rising = manual;
  rising.attack = 0.1;
  rising.hold = 0.05;
  const AudioListener slow(AudioFeature::BeatSync, 1000.0, 0.0, 0.0, rising);
  EXPECT_NEAR(slow.value(none, 0.55), 0.5, 1e-6);  // halfway up the attack
  EXPECT_EQ(slow.value(none, 0.64), 1.0f);         // holding
  // The beat at 0.5 rises until 0.6 and holds until 0.65, so 0.75 is one release time into the
  // fall.
  EXPECT_NEAR(slow.value(none, 0.75), std::exp(-1.0), 1e-6);

  AudioResponse midi = manual;
  midi.tempoSource = 2;
  AudioTrack clock;
  clock.midiClockRunning = true;
  clock.midiBpm = 120.0;
  clock.midiTime = 10.0;
  clock.midiBeat = 3.5;  // half a beat in at the update
  const AudioListener follower(AudioFeature::BeatSync, 1000.0, 0.0, 0.0, midi);
  // Two beats a second from 3.5 reach beat 4 after 0.25 s.
  EXPECT_EQ(follower.value(clock, 10.25), 1.0f);
  EXPECT_NEAR(follower.value(clock, 10.35), std::exp(-1.0), 1e-6);
  // Counting on would land on beat 6 and give 1, so the zero comes from the age of the update.
  EXPECT_EQ(follower.value(clock, 11.25), 0.0f);  // last update over a second ago
  clock.midiClockRunning = false;
  EXPECT_EQ(follower.value(clock, 10.25), 0.0f);

  AudioResponse automatic = manual;
  automatic.tempoSource = 0;
  const AudioListener detected(AudioFeature::BeatSync, 1000.0, 0.0, 0.0, automatic);
  // The confidence limit is inclusive: 0.3 is accepted, 0.29 silences the clock.
  for (const float confidence : {0.29f, 0.3f}) {
    SCOPED_TRACE(confidence);
    const AudioTrack track = test::makeTrack(
        100,
        [confidence](std::size_t k, AudioFrame& f) {
          f[ix::kTempo] = 120.0f;
          // 0.02 beats per 10 ms frame is 120 BPM; frame 50, at 1.5 s, sits on beat 1.
          f[ix::kBeatPosition] = 0.02f * static_cast<float>(k);
          f[ix::kConfidence] = confidence;
        },
        1.0);
    EXPECT_NEAR(detected.value(track, 1.5), confidence < 0.3f ? 0.0 : 1.0, 1e-5);
    EXPECT_EQ(detected.value(track, 2.0), 0.0f);  // past the track
  }
}

// The envelope of a frame must not depend on where the reading started or
// whether the range was prepared: per-line modulation relies on it.
TEST(AudioListener, ValueIsTheSameWithAndWithoutPrepare) {
  std::uint32_t state = 7;
  const AudioTrack track = test::makeTrack(
      700,
      [&state](std::size_t, AudioFrame& f) {
        // Both blocks draw from one generator in frame order, so the track is the same on every
        // run. Roughly one draw in five is loud, which gives the envelopes peaks to hold and
        // release.
        for (float* block : {&f[ix::kBlockA], &f[ix::kBlockB]}) {
          const float burst = test::noise(state) > 0.8f ? 1.0f : 0.01f;
          block[blk::kPower] = burst * test::noise(state);
          block[blk::kBass] = burst * test::noise(state);
          block[blk::kFlux] = 0.05f * burst * test::noise(state);
          block[blk::kThreshold] = 0.02f;
        }
      },
      3.0, 1237);

  struct Case {
    const char* name;
    AudioFeature feature;
    double attack, hold, release;
  };
  for (const Case c : {Case{"live level", AudioFeature::Level, 0.05, 0.1, 0.3},
                       Case{"live bass, instant", AudioFeature::Bass, 0.0, 0.0, 0.0},
                       Case{"hits", AudioFeature::Hits, 0.0, 0.05, 2.0}}) {
    SCOPED_TRACE(c.name);
    AudioResponse response;
    response.live = true;
    response.attack = c.attack;
    response.hold = c.hold;
    response.release = c.release;
    AudioListener prepared(c.feature, 1000.0, 0.1, 0.0, response);
    const AudioListener plain(c.feature, 1000.0, 0.1, 0.0, response);
    const double t0 = 3.0 + 1.234;
    const double t1 = 3.0 + 5.5;
    prepared.prepare(track, t0, t1);
    double moving = 0.0;
    // Runs 0.3 s past both ends of the prepared range, so reads inside and outside it are
    // compared, bit for bit.
    for (double t = t0 - 0.3; t <= t1 + 0.3; t += 0.01) {
      ASSERT_EQ(prepared.value(track, t), plain.value(track, t)) << "t = " << t;
      moving += plain.value(track, t);
    }
    EXPECT_GT(moving, 1.0);  // the comparison saw real values
  }
}

TEST(AudioListener, LiveEnvelopeHoldsThenReleases) {
  // Loud for the first half second, then silent.
  const AudioTrack track = test::makeTrack(200, [](std::size_t k, AudioFrame& f) {
    f[ix::kBlockA + blk::kPower] = k < 50 ? 1.0f : 0.0f;
    f[ix::kBlockB + blk::kPower] = k < 50 ? 1.0f : 0.0f;
  });
  AudioResponse response;
  response.live = true;
  response.hold = 0.1;
  response.release = 0.2;
  const AudioListener listener(AudioFeature::Level, 1000.0, 0.0, 0.0, response);
  EXPECT_EQ(listener.value(track, 0.49), 1.0f);
  EXPECT_EQ(listener.value(track, 0.59), 1.0f);  // ten frames of hold
  const double fall = 1.0 - std::exp(-0.01 / 0.2);
  EXPECT_NEAR(listener.value(track, 0.60), 1.0 - fall, 1e-6);
  // Frame 60 is the first to fall, so frame 69 has fallen ten times.
  EXPECT_NEAR(listener.value(track, 0.69), std::pow(1.0 - fall, 10), 1e-6);

  std::vector<float> out(5, -1.0f);
  // out[0] stands for frame 58 and writing starts at frame 59, so out[3] is frame 61, the last
  // one. The -1 fill lies outside the value range and shows which slots stayed untouched.
  const float last = listener.envelope(track, 0, 61, out, 58, 59);
  EXPECT_EQ(out[0], -1.0f);  // before writeFrom
  EXPECT_EQ(out[1], 1.0f);
  EXPECT_NEAR(out[2], 1.0 - fall, 1e-6);
  EXPECT_EQ(out[3], last);
  EXPECT_EQ(out[4], -1.0f);  // after last
  // A range that ends before it begins is empty and reads zero.
  EXPECT_EQ(listener.envelope(track, 5, 4), 0.0f);
}

}  // namespace
}  // namespace orvelune
