/*
 * Checks the panel's texts, recipes, tap tempo and drawn symbols. The panel tests write state
 * fields or slots straight into the fixture's model, call one function, then compare its return
 * value, the model or the port's log. Direct writes skip the port, so the log holds just what the
 * call under test sent. The tempo and symbol tests need no model and work on plain values.
 */
#include "ov_views/shell/modulation/content.h"

#include <cmath>

#include "drawer_fixture.h"
#include "ov_views/shell/modulation/symbols.h"

namespace ov_views::shell::modulation {
namespace {

using testing::RecordingPort;

class PanelContent : public testing::PortedDrawerTest {};

TEST_F(PanelContent, SoundChipLabel) {
  // The source name outranks the movie flags: the first case has a ready movie, yet reads off. For
  // a file, a path without a file name, such as "/", gets the generic text. For a movie, analyzing
  // comes first; a Movie neither analyzing nor ready has none, while a Still gets the plain label.
  auto& audio = model->perform.audio_state;
  const struct {
    const char* source;
    std::optional<std::filesystem::path> song;
    bool song_ready;
    bool movie;
    bool analyzing;
    bool movie_ready;
    const char* label;
  } cases[] = {
      {"off", std::nullopt, false, true, false, true, "Sound: off"},
      {"input", std::nullopt, false, false, false, false, "Sound: Default input"},
      {"file", "/music/Track.wav", false, false, false, false, "Sound: analyzing Track.wav\u2026"},
      {"file", "/music/Track.wav", true, false, false, false, "Sound: Track.wav"},
      {"file", std::nullopt, true, false, false, false, "Sound: audio file"},
      {"file", "/", true, false, false, false, "Sound: audio file"},
      {"movie", std::nullopt, false, true, true, false, "Sound: analyzing\u2026"},
      {"movie", std::nullopt, false, true, false, false, "Sound: movie has none"},
      {"movie", std::nullopt, false, true, false, true, "Sound: movie"},
      {"movie", std::nullopt, false, false, false, false, "Sound: movie"},
  };
  for (const auto& c : cases) {
    model->state.session.audio_source = c.source;
    model->state.song = c.song;
    // With this path cleared, the name in the label has to come from state.song.
    audio.song.path.reset();
    audio.song.ready = c.song_ready;
    model->media.kind = c.movie ? ov_host::MediaKind::Movie : ov_host::MediaKind::Still;
    audio.movie_analyzing = c.analyzing;
    audio.movie_ready = c.movie_ready;
    EXPECT_EQ(sound_chip_label(*model), c.label) << c.source << " " << (c.song ? c.song->string() : "-");
  }
}

TEST_F(PanelContent, BeatFlickerAddsASoundRouteOnBeatSyncAndSelectsIt) {
  ASSERT_TRUE(choose_recipe(*drawer, 1));
  // Each logged write names a slot but no bank, so a scope entry goes before it. The sound follows
  // the last write.
  EXPECT_EQ(port->log, (std::vector<std::string>{"add flicker", "scope 0", "source 0 6 7", "scope 0",
                                                 "set 0 Depth 0.35", "sound 2"}));
  EXPECT_EQ(drawer->selected(), (RouteKey{0, false}));
  const Slot slot{model.get(), 0, false};
  EXPECT_EQ(slot.value("Shape"), 6);
  EXPECT_EQ(slot.value("Audio"), 7);
  EXPECT_DOUBLE_EQ(slot.value("Depth"), 0.35);

  port->log.clear();
  ASSERT_TRUE(choose_recipe(*drawer, 0));
  // The first recipe holds slot 0, so this one lands in slot 1; the dash means no audio reading
  // goes with shape 0.
  EXPECT_EQ(port->log, (std::vector<std::string>{"add bloom", "scope 0", "source 1 0 -", "scope 0", "set 1 Rate 0.2",
                                                 "scope 0", "set 1 Depth 0.25", "sound 2"}))
      << "the next vacant slot, with its rate";
}

TEST_F(PanelContent, NoRecipeWithoutAVacantSlot) {
  for (std::uint32_t slot = 0; slot < 8; ++slot) route(slot, false, "flicker", 0, 0.5);
  EXPECT_FALSE(vacant_look_slot(*model));
  EXPECT_FALSE(choose_recipe(*drawer, 2));
  // The refusal comes before the first intent, so it leaves no half-built route behind.
  EXPECT_TRUE(port->log.empty());
  EXPECT_FALSE(choose_recipe(*drawer, 3)) << "no such recipe";
}

TEST(TapTempo, SeriesOfTaps) {
  // The tempo is 60 times the number of intervals over their total time: taps at 0, 1 and 1.25
  // give 60 * 2 / 1.25 = 96. A gap of 2 s still counts, 2.01 s does not. A tap only 0.1 s after
  // the last is ignored, so 0, 0.1, 0.3 measures 0.3 s and gives 200.
  const struct {
    std::vector<double> taps;
    std::vector<std::optional<double>> tempos;
  } cases[] = {
      {{0.0, 0.5, 1.0, 1.1, 3.5}, {std::nullopt, 120.0, 120.0, std::nullopt, std::nullopt}},
      {{0.0, 2.0}, {std::nullopt, 30.0}},
      {{0.0, 2.01}, {std::nullopt, std::nullopt}},
      {{0.0, 0.1, 0.3}, {std::nullopt, std::nullopt, 200.0}},
      {{0.0, 0.2}, {std::nullopt, 300.0}},
      // Six taps keep the newest five: four intervals of 0.25 s.
      {{0.0, 1.0, 1.25, 1.5, 1.75, 2.0}, {std::nullopt, 60.0, 96.0, 120.0, 240.0 / 1.75, 240.0}},
  };
  for (const auto& c : cases) {
    TapTempo tempo;
    for (std::size_t i = 0; i < c.taps.size(); ++i) {
      const auto bpm = tempo.tap(c.taps[i]);
      // Stops the test before the dereference below if only one side has a value.
      ASSERT_EQ(bpm.has_value(), c.tempos[i].has_value()) << "tap " << i << " at " << c.taps[i];
      if (bpm) {
        EXPECT_NEAR(*bpm, *c.tempos[i], 1e-9) << "tap " << i;
      }
    }
  }
}

TEST(TapTempo, PhaseRestartsTheBeatNow) {
  EXPECT_DOUBLE_EQ(realigned_phase(120, 0), 0);
  // At 120 beats per minute, 10.25 s is 20.5 beats; a phase of -0.5 takes off the half beat
  // already run, so a beat falls now.
  EXPECT_NEAR(realigned_phase(120, 10.25), -0.5, 1e-12);
  EXPECT_NEAR(realigned_phase(90, 1), -0.5, 1e-12);
}

TEST(Symbols, StrokesOfEveryKind) {
  using style::DrawerSymbol;
  const auto drift = style::symbol_strokes(DrawerSymbol::wave(99));
  for (const std::uint64_t index : {5ull, 6ull, 1000ull})
    EXPECT_EQ(style::symbol_strokes(DrawerSymbol::wave(index)).front().size(), drift.front().size())
        << index << " draws the drift";
  EXPECT_EQ(drift.front().size(), 4u);
  const auto sine = style::symbol_strokes(DrawerSymbol::wave(0)).front();
  ASSERT_EQ(sine.size(), 25u);
  // y grows downwards, so the smaller value is the higher point.
  EXPECT_LT(sine[1].y, sine[0].y) << "the sine rises first";
  EXPECT_EQ(style::symbol_strokes(DrawerSymbol::levels()).size(), 5u);
  EXPECT_EQ(style::symbol_strokes(DrawerSymbol::help()).size(), 2u);
  EXPECT_TRUE(style::symbol_strokes(DrawerSymbol::glyph(13)).empty());
  for (const auto symbol : {DrawerSymbol::plus(), DrawerSymbol::levels(), DrawerSymbol::help(), DrawerSymbol::wave(2)})
    for (const auto& stroke : style::symbol_strokes(symbol))
      for (const auto& point : stroke) {
        EXPECT_GE(point.x, 0);
        EXPECT_LE(point.x, 1);
        EXPECT_GE(point.y, 0);
        EXPECT_LE(point.y, 1);
      }
}

}  // namespace
}  // namespace ov_views::shell::modulation
