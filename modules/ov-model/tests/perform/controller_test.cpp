// The controller's saved settings, read back from sessions of every age,
// and its beat clock.
#include <gtest/gtest.h>

#include <cmath>

#include "ov_model/model/controller.h"

namespace ov_model::perform_controller {
namespace {

// Checks how a controller reads settings from a session, writes them back and counts beats. The
// settings tests start from one valid set whose words and numbers differ from the defaults, so a
// fallback cannot be mistaken for a value that was merely kept. Restore repairs what it is given:
// finite numbers are clamped or replaced, and unknown words become defaults. The clock tests pass
// the time in explicitly, so a beat follows from the start time, the tempo and any earlier tempo
// changes. An external tempo may leave the saved range, but the written settings may not.
session::PerformSettings saved() {
  session::PerformSettings s;
  s.clock_source = "manual";
  s.bpm = 128;
  s.launch = "beat";
  s.transition = "glide";
  s.glide_beats = 2;
  s.advance_beats = 8;
  s.order = "random";
  s.driver = "hits";
  s.hit_sensitivity = 2;
  s.hit_gap = 0.5;
  return s;
}

TEST(ControllerSettings, RestoreFallsBackForEveryUnknownWordAndNumber) {
  struct Case {
    const char* what;
    void (*edit)(session::PerformSettings&);
    void (*check)(const Controller&);
  };
  // Too large or too small a number is clamped (500 bpm to 300, 10 to 30, a gap of 20 to 10),
  // while a non-finite one takes the default. Words must match exactly: "Now" is not "now" and
  // ends as Bar.
  const Case cases[] = {
      {"bpm 500", [](auto& s) { s.bpm = 500; }, [](const Controller& c) { EXPECT_EQ(c.bpm, 300); }},
      {"bpm 10", [](auto& s) { s.bpm = 10; }, [](const Controller& c) { EXPECT_EQ(c.bpm, 30); }},
      {"bpm NaN", [](auto& s) { s.bpm = std::nan(""); }, [](const Controller& c) { EXPECT_EQ(c.bpm, 120); }},
      {"launch bar", [](auto& s) { s.launch = "bar"; }, [](const Controller& c) { EXPECT_EQ(c.launch, Launch::Bar); }},
      {"launch Bar", [](auto& s) { s.launch = "Bar"; }, [](const Controller& c) { EXPECT_EQ(c.launch, Launch::Bar); }},
      {"launch empty", [](auto& s) { s.launch = ""; }, [](const Controller& c) { EXPECT_EQ(c.launch, Launch::Bar); }},
      {"launch Now", [](auto& s) { s.launch = "Now"; }, [](const Controller& c) { EXPECT_EQ(c.launch, Launch::Bar); }},
      {"launch fourBars", [](auto& s) { s.launch = "fourBars"; },
       [](const Controller& c) { EXPECT_EQ(c.launch, Launch::FourBars); }},
      {"clock source", [](auto& s) { s.clock_source = "MIDI"; },
       [](const Controller& c) { EXPECT_EQ(c.clock_source, ClockSource::Audio); }},
      {"transition", [](auto& s) { s.transition = "fade"; },
       [](const Controller& c) { EXPECT_EQ(c.transition, Transition::Cut); }},
      {"order", [](auto& s) { s.order = "pingPong"; },
       [](const Controller& c) { EXPECT_EQ(c.order, SequenceOrder::PingPong); }},
      {"glide beats", [](auto& s) { s.glide_beats = 9; }, [](const Controller& c) { EXPECT_EQ(c.glide_beats, 4); }},
      {"glide beats NaN", [](auto& s) { s.glide_beats = INFINITY; },
       [](const Controller& c) { EXPECT_EQ(c.glide_beats, 1); }},
      {"advance 3", [](auto& s) { s.advance_beats = 3; }, [](const Controller& c) { EXPECT_EQ(c.advance_beats, 0); }},
      {"advance 3 on beats",
       [](auto& s) {
         // An advance of 3 is not an accepted length. Under the "hits" driver of the base settings
         // it becomes 0, but under "beats" it becomes 1 and the driver stays Beats.
         s.advance_beats = 3;
         s.driver = "beats";
       },
       [](const Controller& c) {
         EXPECT_EQ(c.advance_beats, 1);
         EXPECT_EQ(c.driver, AdvanceDriver::Beats);
       }},
      {"no driver, advance 4",
       [](auto& s) {
         // Without a saved driver the advance length decides: 4 gives Beats, and 0 in the next
         // case gives Hand.
         s.advance_beats = 4;
         s.driver.reset();
       },
       [](const Controller& c) { EXPECT_EQ(c.driver, AdvanceDriver::Beats); }},
      {"no driver, advance 0",
       [](auto& s) {
         s.advance_beats = 0;
         s.driver.reset();
       },
       [](const Controller& c) { EXPECT_EQ(c.driver, AdvanceDriver::Hand); }},
      {"multiplier 3", [](auto& s) { s.audio_multiplier = 3; },
       [](const Controller& c) { EXPECT_EQ(c.audio_multiplier, 1); }},
      {"multiplier 0.5", [](auto& s) { s.audio_multiplier = 0.5; },
       [](const Controller& c) { EXPECT_EQ(c.audio_multiplier, 0.5); }},
      {"sensitivity absent", [](auto& s) { s.hit_sensitivity.reset(); },
       [](const Controller& c) { EXPECT_EQ(c.hit_sensitivity, 1); }},
      {"gap 20", [](auto& s) { s.hit_gap = 20; }, [](const Controller& c) { EXPECT_EQ(c.hit_gap, 10); }},
      {"gap absent", [](auto& s) { s.hit_gap.reset(); }, [](const Controller& c) { EXPECT_EQ(c.hit_gap, 0.15); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy and a new controller for each case keep one edit from leaking into the next.
    session::PerformSettings s = saved();
    c.edit(s);
    Controller controller = Controller::create(0);
    controller.restore(s);
    c.check(controller);
  }
}

TEST(ControllerSettings, WrittenSettingsOfANewControllerAndTheirRoundTrip) {
  Controller controller = Controller::create(5);
  // The multiplier is left as constructed, so a new controller must write it that way too. The
  // half setting further down shows that 0.5 is written out and read back.
  session::PerformSettings expected;
  expected.clock_source = "audio";
  expected.bpm = 120;
  expected.launch = "bar";
  expected.transition = "cut";
  expected.glide_beats = 1;
  expected.advance_beats = 0;
  expected.order = "forward";
  expected.driver = "hand";
  expected.hit_sensitivity = 1;
  expected.hit_gap = 0.15;
  EXPECT_EQ(controller.settings(), expected);

  session::PerformSettings half = saved();
  half.audio_multiplier = 0.5;
  controller.restore(half);
  EXPECT_EQ(controller.settings(), half);

  // Restoring nothing resets to the defaults instead of keeping the values restored before.
  controller.restore(std::nullopt);
  EXPECT_EQ(controller.settings(), expected);
}

TEST(ControllerClock, TempoChangesNeverMoveTheBeat) {
  Controller c = Controller::create(10);
  EXPECT_DOUBLE_EQ(c.beat(13), 6);  // 3 s at 120 bpm
  // 500 is clamped to 300 bpm. The beat at 13 s stays 6, and from there it runs at 5 beats a
  // second, so 14 s gives 11.
  c.set_tempo(500, 13);
  EXPECT_EQ(c.bpm, 300);
  EXPECT_DOUBLE_EQ(c.beat(13), 6);
  EXPECT_DOUBLE_EQ(c.beat(14), 11);
  // NaN is ignored here and the tempo stays, unlike in restore, where it gives 120.
  c.set_tempo(std::nan(""), 14);
  EXPECT_EQ(c.bpm, 300);

  // A stopped clock holds its beat, and a tempo change while stopped keeps it.
  c.frozen_at = 14;
  EXPECT_DOUBLE_EQ(c.beat(20), 11);
  // Changing the tempo at 20 s must not count the time since the stop at 14 s, so the beat is
  // still 11.
  c.set_tempo(60, 20);
  EXPECT_DOUBLE_EQ(c.beat(25), 11);
}

TEST(ControllerClock, AnExternalTempoDrivesTheBeatButSavesWithinRange) {
  Controller c = Controller::create(0);
  // Unlike set_tempo, retime does not clamp: 3 s at 400 bpm is 20 beats. Settings and durations
  // still see 300.
  c.retime(400, 0);  // as a MIDI clock delivers it
  EXPECT_DOUBLE_EQ(c.beat(3), 20);
  EXPECT_EQ(c.settings().bpm, 300);
  EXPECT_EQ(c.duration_bpm(), 300);
  c.retime(12, 3);
  EXPECT_EQ(c.settings().bpm, 30);
}

TEST(ControllerClock, SeedKeepsItsTopBitsAndTheGeneratorIsXorshift) {
  Controller c = Controller::create(0);
  // A set top bit means the seed is never zero, which matters because xorshift would stay at zero
  // for good.
  EXPECT_EQ(c.random_state >> 62, 0b10u);
  c.random_state = 1;
  // Shifts of 13 left, 7 right and 17 left take 1 to 8193, then 8257, then 1082269761.
  EXPECT_EQ(c.next_random(), 1082269761u);
}

}  // namespace
}  // namespace ov_model::perform_controller
