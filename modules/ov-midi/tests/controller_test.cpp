/*
 * Checks how a Controller learns and edits bindings, how soft takeover decides whether a control
 * value may reach its target, and how relative encodings are read and detected. Learning adds a
 * binding under a new id, and the detection and takeover tables are keyed by that id. The takeover
 * tests call next with a binding that was never learned, and play the caller's part by writing the
 * expected value back between calls.
 */
#include <gtest/gtest.h>

#include <array>

#include "ov_midi/controller.h"

namespace ov_midi::controller {
namespace {

using binding::Binding;
using binding::Control;
using binding::Kind;
using encoding::Encoding;
using message::ControlChange;
using message::NoteOn;

const Control kKnob{Kind::Cc, 0, 74};
const Control kPad{Kind::Note, 9, 36};
const binding::Target kBloom = binding::target::Parameter{"bloom"};
const binding::Target kGlitch = binding::target::Macro{"glitch"};

TEST(ControllerLearn, MakesAnAbsoluteBindingWithDetectionForControllersOnly) {
  Controller c;
  c.learn_target = kBloom;
  c.learn(kKnob, kBloom, ControlChange{0, 74, 37});
  c.learn(kPad, kGlitch, NoteOn{9, 36, 100});
  ASSERT_EQ(c.bindings.size(), 2u);
  EXPECT_EQ(c.bindings[0].control, kKnob);
  EXPECT_EQ(c.bindings[0].target, kBloom);
  EXPECT_EQ(c.bindings[0].encoding, Encoding::Absolute);
  // Detection starts with the value of the message that was learned; a note has no encoding to
  // find, so the pad gets no entry.
  EXPECT_EQ(c.detection.at(c.bindings[0].id), std::vector<std::uint8_t>{37});
  EXPECT_FALSE(c.detection.contains(c.bindings[1].id));
  EXPECT_EQ(c.takeover.at(c.bindings[1].id), takeover::SoftTakeover{});
  EXPECT_FALSE(c.learn_target);
  EXPECT_NE(c.bindings[0].id, c.bindings[1].id);
  EXPECT_EQ(c.bindings[0].id[6] >> 4, 4);  // version 4
}

TEST(ControllerLearn, OneControlDrivesOneTargetAndOneTargetHasOneControl) {
  Controller c;
  c.learn(kKnob, kBloom, ControlChange{0, 74, 1});
  c.learn(kPad, kGlitch, NoteOn{9, 36, 1});
  const auto first = c.bindings[0].id;

  // The knob again, for the same target: one binding, with a new id.
  c.learn(kKnob, kBloom, ControlChange{0, 74, 1});
  ASSERT_EQ(c.bindings.size(), 2u);
  // The relearned binding goes to the end, behind the pad's, so the knob is now at index 1.
  EXPECT_NE(c.bindings[1].id, first);
  EXPECT_EQ(c.bindings[1].control, kKnob);

  // The pad takes the bloom away from the knob and gives up the macro.
  c.learn(kPad, kBloom, NoteOn{9, 36, 1});
  ASSERT_EQ(c.bindings.size(), 1u);
  EXPECT_EQ(c.bindings[0].control, kPad);
  EXPECT_EQ(c.bindings[0].target, kBloom);
}

TEST(ControllerEdits, RemoveAndSetEncodingTouchOnlyKnownIds) {
  Controller c;
  c.learn(kKnob, kBloom, ControlChange{0, 74, 1});
  const Binding knob = c.bindings[0];
  // A takeover state unlike the default lets the test see that set_encoding puts it back.
  c.takeover[knob.id].picked = true;

  const Controller before = c;
  c.remove(binding::random_uuid());
  c.set_encoding(binding::random_uuid(), Encoding::RelativeSigned);
  EXPECT_EQ(c.bindings, before.bindings);
  EXPECT_EQ(c.takeover, before.takeover);

  c.set_encoding(knob.id, Encoding::RelativeOffset);
  EXPECT_EQ(c.bindings[0].encoding, Encoding::RelativeOffset);
  EXPECT_FALSE(c.detection.contains(knob.id));
  EXPECT_EQ(c.takeover.at(knob.id), takeover::SoftTakeover{});

  c.remove(knob.id);
  EXPECT_TRUE(c.bindings.empty());
  EXPECT_TRUE(c.takeover.contains(knob.id));  // the tables stay
}

TEST(ControllerEdits, CloneSharesNothing) {
  Controller c;
  c.learn(kKnob, kBloom, ControlChange{0, 74, 1});
  Controller copy = c.clone();
  copy.remove(c.bindings[0].id);
  copy.detection.clear();
  EXPECT_EQ(c.bindings.size(), 1u);
  EXPECT_EQ(c.detection.size(), 1u);
}

class SoftTakeoverTest : public ::testing::Test {
 protected:
  // Passes `value` as an absolute position, with `current` as the target's present place on the 0
  // to 1 scale; an empty result means the control has not picked up the target.
  std::optional<double> absolute(std::uint8_t value, double current) {
    return c.next(binding, true, value, 0, current);
  }

  Controller c;
  Binding binding{binding::random_uuid(), kKnob, kBloom, Encoding::Absolute};
};

TEST_F(SoftTakeoverTest, RisingControlPicksUpTheTargetWhenItComesNear) {
  // 97 / 127 is 0.764, still 0.036 below 0.8; 98 / 127 is 0.772, and 0.028 is near enough.
  for (int v = 0; v <= 97; ++v) EXPECT_FALSE(absolute(static_cast<std::uint8_t>(v), 0.8)) << v;
  EXPECT_DOUBLE_EQ(*absolute(98, 0.8), 98 / 127.0);
  // From then on every value is passed through, as long as the target keeps what MIDI gave it.
  c.takeover[binding.id].expected = 98 / 127.0;
  EXPECT_DOUBLE_EQ(*absolute(20, 98 / 127.0), 20 / 127.0);
}

TEST_F(SoftTakeoverTest, JumpAcrossTheTargetPicksItUpAtOnce) {
  EXPECT_FALSE(absolute(25, 0.5));  // 0.197, far below
  // 0.898 lies above 0.5 and the last value below it, so the crossing itself counts though neither
  // value was near.
  EXPECT_DOUBLE_EQ(*absolute(114, 0.5), 114 / 127.0);
}

// Without an earlier value there is no side to have crossed from, so only nearness could pick the
// target up.
TEST_F(SoftTakeoverTest, FirstValueFarFromTheTargetDoesNothing) { EXPECT_FALSE(absolute(127, 0.2)); }

TEST_F(SoftTakeoverTest, StaysOnTheSameSideUntilNear) {
  EXPECT_FALSE(absolute(0, 0.5));
  EXPECT_FALSE(absolute(10, 0.5));
  EXPECT_DOUBLE_EQ(*absolute(63, 0.5), 63 / 127.0);
}

TEST_F(SoftTakeoverTest, TargetMovedElsewhereMustBePickedUpAgain) {
  ASSERT_TRUE(absolute(64, 0.5));
  c.takeover[binding.id].expected = 64 / 127.0;
  // Within the drift allowance the control stays in charge.
  EXPECT_TRUE(absolute(100, 64 / 127.0 + 0.0009));
  c.takeover[binding.id].expected = 100 / 127.0;
  // The user turned the parameter on screen.
  EXPECT_FALSE(absolute(101, 0.3));
  // 0.795 and 0.803 both lie above 0.3 and far from it; only 30, at 0.236, falls on the other
  // side.
  EXPECT_FALSE(absolute(102, 0.3));
  EXPECT_TRUE(absolute(30, 0.3));  // passed across 0.3
}

TEST_F(SoftTakeoverTest, RelativeStepsMoveFromWhereTheTargetIs) {
  // One step is 0.005 of the range. Going -64 steps from 0.1 would reach -0.22 and is held at 0; a
  // step at the end still gives a value, while a step of 0 gives none.
  EXPECT_DOUBLE_EQ(*c.next(binding, false, 1, 1, 0.5), 0.505);
  EXPECT_DOUBLE_EQ(*c.next(binding, false, 127, -1, 0.5), 0.495);
  EXPECT_EQ(*c.next(binding, false, 64, -64, 0.1), 0.0);
  EXPECT_EQ(*c.next(binding, false, 1, 1, 1.0), 1.0);
  EXPECT_FALSE(c.next(binding, false, 0, 0, 0.5));
  EXPECT_FALSE(c.takeover.contains(binding.id));
}

TEST(EncodingSteps, ReadEachEncoding) {
  using encoding::step;
  // An absolute value carries no step. Signed values are 7-bit two's complement, so 64 is 64 - 128
  // = -64; offset values count from 64, so 0 is 0 - 64 = -64.
  EXPECT_EQ(step(Encoding::Absolute, 100), 0);
  EXPECT_EQ(step(Encoding::RelativeSigned, 1), 1);
  EXPECT_EQ(step(Encoding::RelativeSigned, 63), 63);
  EXPECT_EQ(step(Encoding::RelativeSigned, 64), -64);
  EXPECT_EQ(step(Encoding::RelativeSigned, 127), -1);
  EXPECT_EQ(step(Encoding::RelativeSigned, 0), 0);
  EXPECT_EQ(step(Encoding::RelativeOffset, 65), 1);
  EXPECT_EQ(step(Encoding::RelativeOffset, 0), -64);
}

TEST(EncodingDetection, ClassifiesSixValues) {
  struct Case {
    std::array<std::uint8_t, 6> values;
    Encoding expected;
  };
  // In the last two rows the steps are larger: signed 113 is 113 - 128 = -15, and offset 49 and 79
  // are -15 and +15.
  const std::vector<Case> cases = {
      {{65, 65, 63, 65, 65, 65}, Encoding::RelativeOffset},
      {{10, 20, 30, 40, 50, 60}, Encoding::Absolute},
      {{1, 1, 1, 127, 127, 1}, Encoding::RelativeSigned},
      {{1, 1, 2, 1, 127, 126}, Encoding::Absolute},     // two repeats only
      {{64, 64, 64, 65, 65, 65}, Encoding::Absolute},   // 64 is no offset step
      {{20, 20, 20, 20, 20, 20}, Encoding::Absolute},   // a fader held still
      {{113, 113, 15, 15, 15, 1}, Encoding::RelativeSigned},
      {{49, 49, 79, 79, 79, 79}, Encoding::RelativeOffset},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encoding::classify(c.values), c.expected)
        << int(c.values[0]) << " " << int(c.values[1]) << " " << int(c.values[2]) << " …";
  }
}

}  // namespace
}  // namespace ov_midi::controller
