/*
 * Checks the numbers and texts of the rack's knobs, the amount slider's arithmetic and the sweep
 * line of a route. A knob carries one stored setting in several forms: a position on its travel, a
 * value for typing and a readout, with scales that lead back to what is stored. The cases set
 * model values, build the knob and compare these forms, so a change to one conversion shows up
 * against the others.
 */
#include "ov_views/shell/modulation/rack.h"

#include "drawer_fixture.h"
#include "ov_views/shell/modulation/units.h"

namespace ov_views::shell::modulation {
namespace {

class AmountKnob : public testing::DrawerTest {
 protected:
  Slot slot(std::uint32_t index = 0, bool global = false) const { return {model.get(), index, global}; }
};

TEST_F(AmountKnob, WithoutDestinationInPercent) {
  // Targets that match no destination, here -4 and 1e6, must act like 0 and fall back to percent
  // instead of indexing the list.
  const struct {
    double target;
    double depth;
    const char* text;
  } cases[] = {{0, 0.5, "+50%"}, {0, -0.25, "-25%"}, {0, 0, "+0%"}, {-4, 0.125, "+12.5%"}, {1e6, 1, "+100%"}};
  for (const auto& c : cases) {
    set(0, false, "Target", c.target);
    set(0, false, "Depth", c.depth);
    for (const auto& knob : {rack::audio_amount_knob(slot()), rack::oscillator_amount_knob(slot())}) {
      EXPECT_EQ(knob.value_text, c.text) << c.target << "/" << c.depth;
      EXPECT_EQ(knob.hint.detail, "Pick a destination first");
      EXPECT_EQ(knob.unit, "%");
      EXPECT_EQ(knob.position, c.depth);
      EXPECT_EQ(knob.knob_range.minimum, -1);
      EXPECT_EQ(knob.knob_range.maximum, 1);
      // Typed values are in percent and the scale undoes that: a depth of -0.25 is entered as -25
      // and stored as -0.25 again.
      EXPECT_DOUBLE_EQ(knob.entry_value, c.depth * 100);
      EXPECT_DOUBLE_EQ(knob.entry_scale.stored(knob.entry_value), c.depth);
    }
  }
}

TEST_F(AmountKnob, SoundAndWaveShareTheTravelButNotTheReadout) {
  // A range of exactly 0 to 1 without a unit makes the expected texts independent of which control
  // is found.
  const auto& d = destination_where(
      [](const ov_model::ParamDesc& p) { return p.minimum == 0 && p.maximum == 1 && units::suffix(p.key).empty(); });
  route(0, false, d.key, 6, 0.5);
  const auto sound = rack::audio_amount_knob(slot());
  const auto wave = rack::oscillator_amount_knob(slot());
  EXPECT_EQ(sound.value_text, "+0.500");
  // A sound moves the control one way by depth times the span, 0.5 * 1. A wave swings to both
  // sides of the base and so reaches half as far each way, 0.25. The position is half the depth
  // for both, which keeps the handle still when the source changes kind.
  EXPECT_EQ(wave.value_text, "\u00b10.250");
  EXPECT_EQ(sound.hint.detail, "Up to \u00b11.000 for " + d.target_label);
  EXPECT_EQ(wave.hint.detail, "Up to \u00b10.500 for " + d.target_label);
  EXPECT_EQ(sound.unit, "");
  EXPECT_DOUBLE_EQ(sound.position, 0.25);
  EXPECT_DOUBLE_EQ(wave.position, 0.25);
  EXPECT_DOUBLE_EQ(sound.knob_range.maximum, wave.knob_range.maximum);
  EXPECT_DOUBLE_EQ(sound.knob_scale.stored(sound.position), 0.5) << "a knob position converts back to the depth";
  EXPECT_DOUBLE_EQ(wave.knob_scale.stored(wave.position), 0.5);
  EXPECT_DOUBLE_EQ(sound.entry_value, 0.5);
  EXPECT_DOUBLE_EQ(wave.entry_value, 0.25);
  EXPECT_DOUBLE_EQ(wave.entry_scale.stored(wave.entry_value), 0.5);
  EXPECT_EQ(rack::amount_knob(slot()).value_text, "+0.500") << "the route's shape picks the sound knob";

  set(0, false, "Depth", -1);
  EXPECT_EQ(rack::audio_amount_knob(slot()).value_text, "\u22121.000");
  // A negative depth replaces the ± of a wave with a minus sign, so the direction stays readable.
  EXPECT_EQ(rack::oscillator_amount_knob(slot()).value_text, "\u22120.500");
}

TEST_F(AmountKnob, FlickerSpansAreFixedWhileDecimalsFollowTheRange) {
  route(0, false, "flicker", 0, 1);
  // Full depth reaches 0.30 and not the control's whole range, which is 2 wide; that range still
  // sets the two decimals.
  EXPECT_EQ(rack::audio_amount_knob(slot()).value_text, "+0.30");
  EXPECT_EQ(rack::oscillator_amount_knob(slot()).value_text, "\u00b10.15");
  EXPECT_DOUBLE_EQ(rack::audio_amount_knob(slot()).knob_range.maximum, 0.15);
}

TEST_F(AmountKnob, UnitOfADestination) {
  EXPECT_EQ(rack::unit_of(nullptr), "%");
  EXPECT_EQ(rack::unit_of(&model->core->descriptor(find("screenSize"))), "\"");
  EXPECT_EQ(rack::unit_of(&model->core->descriptor(find("echoDelay"))), "\u00b5s");
  EXPECT_EQ(rack::unit_of(&model->core->descriptor(find("flicker"))), "");
}

TEST_F(AmountKnob, ResponseKnobShowsItsOwnUnit) {
  set(1, true, "Attack", 0.0125);
  // Index 1 in the global set reads "mod2Attack". The stored 0.0125 times the factor 1000 reads as
  // 12.5 ms, and the range end of 0.5 becomes 500 in the same way. The 0.005 is the value at which
  // the knob is unlit.
  const auto knob = rack::response_knob(slot(1, true), "Attack", "Attack", {0, 0.5, false}, "ms", 0.005, 1000);
  EXPECT_EQ(knob.value_text, "12.5 ms");
  EXPECT_DOUBLE_EQ(knob.entry_value, 12.5);
  EXPECT_DOUBLE_EQ(knob.entry_range.maximum, 500);
  EXPECT_EQ(knob.hint.title, "Attack");
  EXPECT_EQ(knob.hint.body, model->core->descriptor(find("mod2Attack")).hint);
  EXPECT_FALSE(knob.hint.body.empty());
  EXPECT_EQ(knob.hint.gesture, std::string(ov_ui::hint::kDefaultGesture));
  EXPECT_FALSE(knob.hint.detail);
  EXPECT_TRUE(knob.lit());
  set(1, true, "Attack", 0.0050000001);
  // A difference of 1e-10 from 0.005 is within tolerance and must not light the knob.
  EXPECT_FALSE(rack::response_knob(slot(1, true), "Attack", "Attack", {0, 0.5, false}, "ms", 0.005, 1000).lit());
}

TEST(KnobScale, ConvertsBothWays) {
  EXPECT_DOUBLE_EQ(KnobScale::linear(0.25).position(2), 0.5);
  EXPECT_DOUBLE_EQ(KnobScale::linear(0.25).stored(0.5), 2);
  EXPECT_DOUBLE_EQ(KnobScale::log10().position(100), 2);
  EXPECT_DOUBLE_EQ(KnobScale::log10().stored(3), 1000);
}

TEST(AmountSlider, FractionAndWheelSteps) {
  SmallKnob knob;
  knob.knob_range = {-0.5, 0.5, false};
  knob.position = 0;
  EXPECT_DOUBLE_EQ(slider::fraction(knob), 0.5) << "depth 0 sits on the centre tick";
  knob.position = 2;
  // A position outside the travel is held at its end, so the fraction stays within 0 to 1.
  EXPECT_DOUBLE_EQ(slider::fraction(knob), 1);
  EXPECT_DOUBLE_EQ(slider::position_at(slider::travel(knob), 0.25), -0.25);

  // One line is 0.02 and 330 pixels make a step of 1. The first flag divides the step by ten and
  // the second turns its sign: -3 lines with both give -3 * 0.02 / 10 * -1 = 0.006.
  const struct {
    slider::Wheel wheel;
    double step;
  } steps[] = {
      {{1, slider::WheelUnit::Lines, false, false}, 0.02},
      {{330, slider::WheelUnit::Pixels, false, false}, 1},
      {{1, slider::WheelUnit::Lines, true, false}, 0.002},
      {{1, slider::WheelUnit::Lines, false, true}, -0.02},
      {{-3, slider::WheelUnit::Lines, true, true}, 0.006},
      {{0, slider::WheelUnit::Pixels, false, false}, 0},
  };
  for (const auto& s : steps) EXPECT_NEAR(slider::wheel_step(s.wheel), s.step, 1e-12) << s.wheel.delta;

  knob.position = 0.49;
  EXPECT_DOUBLE_EQ(slider::wheel_position(knob, 0.02), 0.5) << "scrolling past the end stops at the end";
  knob.position = -0.49;
  EXPECT_DOUBLE_EQ(slider::wheel_position(knob, -0.02), -0.5);
  knob.position = 0;
  EXPECT_DOUBLE_EQ(slider::wheel_position(knob, 0.02), 0.02);
}

TEST(AmountSlider, ATravelWithoutWidthPaintsFinite) {
  SmallKnob knob;
  // Dividing by a width of zero would give a value that can't be painted, so the middle is
  // expected instead.
  knob.knob_range = {0, 0, false};
  EXPECT_DOUBLE_EQ(slider::fraction(knob), 0.5);
}

TEST_F(AmountKnob, RateAndScrollKnobs) {
  set(0, false, "Rate", 0.01);
  const auto slow = rack::rate_knob(slot(), false);
  EXPECT_DOUBLE_EQ(slow.position, slow.knob_range.minimum) << "below 0.02 the knob rests at its stop";
  // The readout keeps the stored 0.01 even though the handle can't go that low.
  EXPECT_EQ(slow.value_text, "0.01 Hz");
  EXPECT_NEAR(slow.knob_scale.stored(slow.reset_position), 0.5, 1e-12) << "a double click stores 0.5";
  EXPECT_NEAR(slow.knob_scale.stored(2), 100, 1e-9);
  set(0, false, "Rate", 12.25);
  const auto waves = rack::rate_knob(slot(), true);
  EXPECT_EQ(waves.label, "Waves");
  EXPECT_EQ(waves.unit, "/pic");
  EXPECT_EQ(waves.value_text, "12.25 /pic");
  // Scroll shows a plus sign for positive values, and its minus is a plain hyphen, unlike the
  // amount readouts.
  for (const auto& [scroll, text] : {std::pair{2.5, "+2.5 /s"}, std::pair{-3.0, "-3.0 /s"}}) {
    set(0, false, "Scroll", scroll);
    EXPECT_EQ(rack::scroll_knob(slot()).value_text, text);
  }
}

TEST_F(AmountKnob, SweepOfARoute) {
  const std::string s(units::suffix("flicker"));
  // A base of 1 is the centre of the sweeps below: a wave at depth 1 gives 1 ± 0.15, and a sound
  // at depth -0.5 gives 1 - 0.5 * 0.30 = 0.85 up to the base.
  set_base("flicker", 1);
  const struct {
    double shape;
    double depth;
    bool enabled;
    std::string text;
  } cases[] = {
      {0, 1, true, "sweeps 0.85" + s + " \u2192 1.15" + s},  // a wave on flicker swings 0.15 either side
      {6, -0.5, true, "sweeps 0.85" + s + " \u2192 1.00" + s},  // a sound pulls down to its base
      {6, 0.5, true, "sweeps 1.00" + s + " \u2192 1.15" + s},
      {0, 0, true, "at 1.00" + s + ", not moving"},
      {0, 1, false, "at 1.00" + s + ", not moving"},
  };
  // Flicker's range is 2 wide: two decimals.
  for (const auto& c : cases) {
    route(0, false, "flicker", c.shape, c.depth);
    set(0, false, "Enabled", c.enabled ? 1 : 0);
    const auto reading = rack::sweep(slot());
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text, c.text) << c.shape << " " << c.depth;
    // A disabled route reports depth 0 while its stored depth stays at 1.
    EXPECT_EQ(reading->depth, c.enabled ? c.depth : 0);
  }
  set(0, false, "Target", 0);
  EXPECT_FALSE(rack::sweep(slot())) << "no destination, no sweep";
}

}  // namespace
}  // namespace ov_views::shell::modulation
