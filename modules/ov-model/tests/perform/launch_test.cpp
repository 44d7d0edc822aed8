// Launching pads: quantisation to the beat grid, transitions and the glide
// between two looks.
#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

using perform_controller::Launch;
using perform_controller::Transition;

// Launches pads through the model at chosen beats and checks when they fire and how the look
// changes. A press either fires at once or leaves one pending launch, which a later tick fires
// near its grid line. Firing picks a transition from the controller or from a sequence step; a
// glide then moves the values over time through advance_glide, and a glitch is released by a tick.
// The tests clear leftovers of this shared state between cases, because a pending launch or glide
// would otherwise carry over.
class LaunchTest : public PerformTest {
 protected:
  // The selected cue changes as soon as a pad fires, even when a glide has just begun, so this
  // does not show that the values have arrived.
  bool on_program(const session::Id& id) const { return model->state.session.selected_cue_id == id; }
};

TEST_F(LaunchTest, PressesWaitForTheNextGridLine) {
  struct Case {
    Launch launch;
    std::uint8_t timing;
    double pressed_at;
    std::optional<double> waits_for;
  };
  // A bar is 4 beats, so a press at 8.07 waits for 12 and one at 9 under TwoBars waits for 16. A
  // timing of 255 uses the controller's setting; 2 means the next beat and 0 at once, whatever
  // that setting is.
  const Case cases[] = {
      {Launch::Bar, 255, 8.05, std::nullopt},  // within the grace after a line
      {Launch::Bar, 255, 8.07, 12},
      {Launch::Now, 2, 3.5, 4},  // the press's own timing wins: beat
      {Launch::Bar, 0, 5.3, std::nullopt},
      {Launch::TwoBars, 255, 9, 16},
      {Launch::FourBars, 255, 16, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressed_at);
    const session::Id id = pad("Pad");
    perform().launch = c.launch;
    // A launch left waiting by the case before would look like one made by this press.
    perform().pending_launch.reset();
    at_beat(c.pressed_at);
    model->trigger_pad(id, c.timing, false);
    if (c.waits_for) {
      ASSERT_TRUE(perform().pending_launch.has_value());
      EXPECT_DOUBLE_EQ(perform().pending_launch->beat, *c.waits_for);
      EXPECT_FALSE(on_program(id));
    } else {
      EXPECT_FALSE(perform().pending_launch.has_value());
      EXPECT_TRUE(on_program(id));
    }
  }
}

TEST_F(LaunchTest, AWaitingPadFiresJustBeforeItsLine) {
  const session::Id first = pad("First");
  const session::Id second = pad("Second");
  at_beat(8.07);
  model->trigger_pad(first, 255, false);
  model->trigger_pad(second, 255, false);  // another press replaces the waiting one
  ASSERT_EQ(perform().pending_launch->cue, second);
  tick_at(11.9959);
  EXPECT_TRUE(perform().pending_launch.has_value());
  tick_at(11.9961);
  EXPECT_FALSE(perform().pending_launch.has_value());
  EXPECT_TRUE(on_program(second));
}

TEST_F(LaunchTest, PressingTheWaitingPadAgainLaunchesOnlyWhenForced) {
  const session::Id id = pad("Pad");
  at_beat(1.5);
  model->trigger_pad(id, 255, false);
  // An unforced repeat neither fires the waiting pad nor cancels it.
  model->trigger_pad(id, 255, false);
  EXPECT_TRUE(perform().pending_launch.has_value());
  EXPECT_FALSE(on_program(id));
  model->trigger_pad(id, 255, true);
  EXPECT_FALSE(perform().pending_launch.has_value());
  EXPECT_TRUE(on_program(id));
}

TEST_F(LaunchTest, AGlideInterpolatesNumbersAndSwitchesChoicesHalfway) {
  const session::Id id = pad("Target", "builtin:Clean Slate", {{"noise", 3}, {"keyFill", 4}});
  // The start values and look are copied before the launch, as the glide overwrites them in the
  // model.
  const Bank from = model->base_values;
  const std::size_t from_look = model->look_index;
  const auto to = model->cue_state(*model->find_cue(id));
  const std::size_t noise = index(find("noise"));
  const std::size_t fill = index(find("keyFill"));
  // If start and target agreed here, the halfway switch could not be seen.
  ASSERT_NE(from[fill], 4);
  ASSERT_NE(from_look, to.look_index);

  ASSERT_TRUE(model->launch_pad(id, 2));
  EXPECT_TRUE(on_program(id));
  // Launching only sets the glide up; the numbers move when advance_glide runs.
  EXPECT_EQ(model->base_values[noise], from[noise]);

  struct Case {
    double at;
    double eased;
    bool switched;
  };
  const double start = clock->time;
  // The easing is t * t * (3 - 2t) with t as the share of the 2 s: 0.5 s gives t = 0.25 and
  // 0.15625. Choices and the look switch at t = 0.5 itself, not after it.
  for (const Case& c : {Case{0.5, 0.15625, false}, Case{1, 0.5, true}, Case{1.5, 0.84375, true}}) {
    SCOPED_TRACE(c.at);
    clock->time = start + c.at;
    model->advance_glide();
    EXPECT_DOUBLE_EQ(model->base_values[noise], from[noise] + c.eased * (3 - from[noise]));
    EXPECT_EQ(model->base_values[fill], c.switched ? 4 : from[fill]);
    EXPECT_EQ(model->look_index, c.switched ? to.look_index : from_look);
  }
  clock->time = start + 2;
  // At the full duration the glide is removed and the values land exactly on the target.
  model->advance_glide();
  EXPECT_FALSE(perform().glide.has_value());
  EXPECT_EQ(model->base_values[noise], 3);
  EXPECT_EQ(model->macros, to.macros);
}

TEST_F(LaunchTest, AGlideOfAHundredthOfASecondOrLessCuts) {
  const session::Id id = pad("Target", "builtin:Clean Slate", {{"noise", 3}});
  // NaN compares false with any number, so it has to end as a cut instead of starting a glide that
  // never finishes.
  for (double seconds : {0.01, std::nan(""), -1.0}) {
    ASSERT_TRUE(model->launch_pad(id, seconds));
    EXPECT_FALSE(perform().glide.has_value());
    EXPECT_EQ(value("noise"), 3);
  }
  perform().pad_edit.emplace();  // launching waits for the edit to end
  EXPECT_FALSE(model->launch_pad(id, 0));
  perform().pad_edit.reset();
  // An unknown cue is refused with false, just as during a pad edit.
  EXPECT_FALSE(model->launch_pad(session::Id::fresh(), 0));
}

TEST_F(LaunchTest, TheTransitionDecidesGlideLengthAndSideEffects) {
  struct Case {
    const char* what;
    Transition setting;
    std::optional<std::string> step_transition;
    std::optional<double> step_duration;
    std::optional<double> glide_seconds;
    std::optional<double> release_after_beats;
  };
  // At 120 bpm a beat lasts 0.5 s. Step durations are in seconds, so a glitch of 1 s is released
  // after 2 beats. A step with an unknown word such as "Glide" cuts and does not fall back to the
  // controller's setting, whereas a step with no word does use that setting, with its own
  // duration.
  const Case cases[] = {
      {"glide of one beat", Transition::Glide, std::nullopt, std::nullopt, 0.5, std::nullopt},
      {"glitch for a quarter beat", Transition::Glitch, std::nullopt, std::nullopt, std::nullopt, 0.25},
      {"step glide of 2 s", Transition::Cut, "glide", 2.0, 2.0, std::nullopt},
      {"step words are case-sensitive", Transition::Glide, "Glide", 2.0, std::nullopt, std::nullopt},
      {"step glitch of 1 s", Transition::Cut, "glitch", 1.0, std::nullopt, 2.0},
      {"step without a word", Transition::Glide, std::nullopt, 3.0, 3.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const session::Id id = pad("Pad");
    perform().transition = c.setting;
    perform().glitch_release.reset();
    at_beat(20);
    std::optional<session::PerformStep> request;
    // With neither field set the pad fires without a step, as a plain press would.
    if (c.step_transition || c.step_duration) {
      request = session::PerformStep{session::Id::fresh(), id, c.step_transition, c.step_duration};
    }
    model->fire_pad(id, request);
    EXPECT_TRUE(on_program(id));
    EXPECT_EQ(perform().glide.has_value(), c.glide_seconds.has_value());
    if (c.glide_seconds) {
      EXPECT_DOUBLE_EQ(perform().glide->duration, *c.glide_seconds);
    }
    EXPECT_EQ(perform().glitch_release.has_value(), c.release_after_beats.has_value());
    if (c.release_after_beats) {
      // The release is kept as an absolute beat: 20.25 for the quarter beat, 22 for the glitch of
      // 1 s.
      EXPECT_DOUBLE_EQ(*perform().glitch_release, 20 + *c.release_after_beats);
    }
    if (request) {
      EXPECT_EQ(perform().current_step, request->id);
    }
    perform().glide.reset();
  }
}

TEST_F(LaunchTest, AGlitchIsReleasedByTheTickOnItsBeat) {
  const session::Id id = pad("Pad");
  perform().transition = Transition::Glitch;
  // The release is due at beat 4.25, so the tick at 4.2 comes too early and the one at 4.26 ends
  // it.
  at_beat(4);
  model->fire_pad(id, std::nullopt);
  tick_at(4.2);
  EXPECT_TRUE(perform().glitch_release.has_value());
  tick_at(4.26);
  EXPECT_FALSE(perform().glitch_release.has_value());
}

TEST_F(LaunchTest, AnExternalTempoOutsideTheRangeGivesDurationsWithinIt) {
  const session::Id id = pad("Pad");
  perform().transition = Transition::Glide;
  // The tempo itself stays at 10, but durations are worked out at no less than 30 bpm. One beat is
  // then 2 s instead of 6.
  perform().retime(10, clock->time);  // a slow MIDI clock
  model->fire_pad(id, std::nullopt);
  ASSERT_TRUE(perform().glide.has_value());
  EXPECT_DOUBLE_EQ(perform().glide->duration, 2);  // one beat at 30 bpm
  EXPECT_EQ(perform().bpm, 10);
}

TEST_F(LaunchTest, ASyncKickFiresTheKickAtTheEffectClock) {
  const session::Id id = pad("Pad");
  perform().transition = Transition::SyncKick;
  // Set apart from the model's own clock, to show which one is used where: the kick stores the
  // effect clock's 42.5, while its release is timed 4 s ahead on the model's clock.
  host->clock = 42.5;
  model->fire_pad(id, std::nullopt);
  EXPECT_EQ(value("syncKickAt"), 42.5);
  EXPECT_EQ(model->state.trigger_releases.at(find("syncKickAt")), clock->time + 4);
}

}  // namespace
}  // namespace ov_model::testing
