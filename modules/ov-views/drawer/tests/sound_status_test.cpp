/*
 * Pins the words and yes-or-no answers that describe the rack's sound: the line for the current
 * source, whether sound flows, when a trace counts as settled silence, and why a route is quiet.
 * The helpers edit the fixture's one model, which the functions under test then read. State set
 * for one expectation stays in force for the following ones, so the statements inside a test
 * depend on their order.
 */
#include "ov_views/shell/modulation/sound_status.h"

#include <vector>

#include "drawer_fixture.h"

namespace ov_views::shell::modulation::rack {
namespace {

class SoundStatus : public testing::DrawerTest {
 protected:
  ov_host::AudioState& audio() { return model->perform.audio_state; }
  void source(const char* text) { model->state.session.audio_source = text; }
  void movie(bool with_transport, bool playing = false) {
    model->media.kind = ov_host::MediaKind::Movie;
    // The transport is replaced whole, so an earlier playing state doesn't survive the call;
    // without a transport, `playing` is ignored.
    if (with_transport) model->transport = ov_host::TransportState{.playing = playing};
    else model->transport.reset();
  }
  void still() {
    model->media.kind = ov_host::MediaKind::Still;
    model->transport.reset();
  }
};

TEST_F(SoundStatus, LineBySource) {
  source("off");
  EXPECT_EQ(audio_status(*model), "Audio off \u00b7 live input closed");
  source("input");
  EXPECT_EQ(audio_status(*model), "Monitoring: Default input");
  source("file");
  model->state.song = "/music/Night Drive.wav";
  audio().song.ready = false;
  EXPECT_EQ(audio_status(*model), "Analyzing Night Drive.wav\u2026");
  audio().song.ready = true;
  EXPECT_EQ(audio_status(*model), "Night Drive.wav");
  // The hex escape ends at the dot, which is no hex digit, so the name holds the single byte 0xFF,
  // which never occurs in valid UTF-8.
  model->state.song = std::filesystem::path(std::string("/music/a\xff.wav"));
  EXPECT_EQ(audio_status(*model), "a\uFFFD.wav") << "invalid bytes are replaced";
  // Both places that can name a song are cleared, which leaves only the generic text.
  model->state.song.reset();
  audio().song.path.reset();
  EXPECT_EQ(audio_status(*model), "Audio file");

  source("movie");
  still();
  EXPECT_EQ(audio_status(*model), "Open a movie to use its sound");
  movie(true);
  audio().movie_analyzing = true;
  EXPECT_EQ(audio_status(*model), "Analyzing the soundtrack\u2026");
  audio().movie_analyzing = false;
  audio().movie_ready = true;
  EXPECT_EQ(audio_status(*model), "Soundtrack ready");
  audio().movie_ready = false;
  EXPECT_EQ(audio_status(*model), "This movie has no sound");
}

// Live input flows in every row and "off" in none. A movie follows its transport. A file follows
// the transport when there is one, even against song_playing, and follows song_playing only
// without one.
TEST_F(SoundStatus, Flowing) {
  const struct {
    const char* source;
    bool transport;
    bool transport_playing;
    bool song_playing;
    bool flowing;
  } cases[] = {
      {"input", false, false, false, true},  {"file", false, false, true, true},  {"file", false, false, false, false},
      {"movie", false, false, true, false},  {"off", false, false, true, false},  {"off", true, true, true, false},
      {"input", true, false, false, true},   {"movie", true, true, false, true},  {"movie", true, false, true, false},
      {"file", true, false, true, false},    {"file", true, true, false, true},
  };
  for (const auto& c : cases) {
    source(c.source);
    if (c.transport) movie(true, c.transport_playing);
    else still();
    model->perform.song_playing = c.song_playing;
    EXPECT_EQ(audio_flowing(*model), c.flowing)
        << c.source << " transport " << c.transport << "/" << c.transport_playing << " song " << c.song_playing;
  }
}

TEST_F(SoundStatus, SettledSilence) {
  const std::vector<double> quiet(30, 0.00005);
  EXPECT_TRUE(has_settled_silence(quiet, 0.0001));
  EXPECT_FALSE(has_settled_silence(std::vector<double>(29, 0.0), 0.0001)) << "29 samples are not settled";
  auto loud_early = quiet;
  // Now 31 samples long, with the loud one just outside the last 30.
  loud_early.insert(loud_early.begin(), 1.0);
  EXPECT_TRUE(has_settled_silence(loud_early, 0.0001)) << "only the last 30 count";
  auto edge = quiet;
  // Negative on purpose: a signed comparison would put -0.0001 below the threshold, so this row
  // holds only if magnitudes are compared.
  edge[10] = -0.0001;
  EXPECT_FALSE(has_settled_silence(edge, 0.0001)) << "the threshold itself is not below it";
  auto nan = quiet;
  // Every ordered comparison with NaN is false, so a NaN must not pass as silence.
  nan.back() = std::nan("");
  EXPECT_FALSE(has_settled_silence(nan, 0.0001));
}

TEST_F(SoundStatus, QuietReasons) {
  const std::vector<double> silent(30, 0.0);
  std::vector<double> moving(30, 0.0);
  moving.back() = 0.001;

  source("off");
  still();
  EXPECT_EQ(quiet_reason(*model, 0, 0, silent, silent), "NO SOUND");
  EXPECT_EQ(quiet_reason(*model, 7, 1, silent, silent), std::nullopt) << "a manual clock needs no sound";
  EXPECT_EQ(quiet_reason(*model, 7, 2, silent, silent), std::nullopt);
  EXPECT_EQ(quiet_reason(*model, 7, 0, silent, silent), "NO SOUND");

  source("movie");
  movie(true, true);
  audio().movie_analyzing = true;
  EXPECT_EQ(quiet_reason(*model, 0, 0, silent, silent), "ANALYZING");
  audio().movie_analyzing = false;
  EXPECT_EQ(quiet_reason(*model, 0, 0, silent, silent), "NO SOUND") << "a movie without a soundtrack";
  audio().movie_ready = true;
  EXPECT_EQ(quiet_reason(*model, 0, 0, silent, silent), "SILENT");
  // A steady tone has no beat or hit to follow; a level route hears silence.
  struct Listen {
    std::int64_t listen;
    const char* reason;
  };
  for (const Listen l : {Listen{3, "SILENT"}, Listen{4, "NO BASS HITS YET"}, Listen{6, "NO HITS YET"},
                         Listen{7, "NO BEAT YET"}}) {
    // The same two silent traces give different words by `listen` alone, and all four reasons must
    // count as still listening.
    EXPECT_EQ(quiet_reason(*model, l.listen, 0, silent, silent), l.reason) << l.listen;
    EXPECT_TRUE(still_listening(quiet_reason(*model, l.listen, 0, silent, silent))) << l.listen;
  }
  EXPECT_EQ(quiet_reason(*model, 7, 0, moving, silent), std::nullopt);
  EXPECT_EQ(quiet_reason(*model, 0, 0, silent, moving), std::nullopt);
  EXPECT_EQ(quiet_reason(*model, 0, 0, moving, silent), std::nullopt) << "sound is heard: the route may be still";
  EXPECT_EQ(quiet_reason(*model, 0, 0, std::vector<double>(29, 0.0), silent), std::nullopt);
  // The soundtrack stays ready, so the change from "SILENT" to "NO SOUND" comes from the stopped
  // transport alone.
  model->transport->playing = false;
  EXPECT_EQ(quiet_reason(*model, 0, 0, silent, silent), "NO SOUND");

  source("file");
  audio().song.ready = false;
  // The transport is still stopped here, so analysis has to be reported ahead of missing sound.
  EXPECT_EQ(quiet_reason(*model, 3, 0, silent, silent), "ANALYZING");
  audio().song.ready = true;
  model->transport->playing = true;
  EXPECT_EQ(quiet_reason(*model, 3, 0, silent, silent), "SILENT");
  EXPECT_EQ(quiet_reason(*model, 7, 0, silent, silent), "NO BEAT YET");
}

}  // namespace
}  // namespace ov_views::shell::modulation::rack
