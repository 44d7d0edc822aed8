/*
 * Checks how incoming MIDI messages turn into host actions, depending on the binding's target, its
 * encoding and the state of soft takeover. Each test describes or sets model values, starts a
 * bridge with bindings or learns one, sends notes or controller values, and compares the actions
 * recorded by the fake host. Reading them with dispatched() empties the record, so each comparison
 * covers just the messages since the last one. Many expectations rest on two scales: an absolute
 * value v is the position v / 127 of the target's range, and a relative step moves it by 1/200 of
 * that range.
 */
#include <cmath>

#include "bridge_fixture.h"

namespace ov_midi::testing {
namespace {

using binding::Control;
using binding::Kind;
using encoding::Encoding;
using message::ControlChange;
using message::NoteOff;
using message::NoteOn;
using message::ProgramChange;
using ov_host::core::ParamKind;
namespace target = binding::target;

using Texts = std::vector<std::string>;

// Adds the parameters that the tests bind to, one of each kind. Their ranges enter the expected
// numbers: bloom spans 6, so one relative step is 6/200 = 0.03, and keyFill has five options at
// positions 0, 0.25, 0.5, 0.75 and 1.
class MessageTest : public BridgeTest {
 protected:
  void SetUp() override {
    host.fake_core.describe("bloom", ParamKind::Number, 0, 6, "Bloom", "Glass");
    host.fake_core.describe("enabled", ParamKind::Toggle, 0, 1);
    host.fake_core.describe("keyFill", ParamKind::Choice, 0, 4);
    host.fake_core.describe("degaussAt", ParamKind::TriggerTime, -1, 1e9);
  }
  // A bridge whose one binding is the knob (or the pad) driving `to`.
  void bind(binding::Target to, Encoding encoding = Encoding::Absolute, Control control = kKnob) {
    // The id is built from the number 1, which lets a test find this binding's takeover state
    // again.
    start_with({make_binding(1, control, std::move(to), encoding)});
  }
  void note(bool on) {
    if (on) send({NoteOn{0, 36, 100}});
    else send({NoteOff{0, 36}});
  }
};

TEST_F(MessageTest, UnboundMessagesOnlyShowAsTheLastMessageAndActivity) {
  auto& midi = start_with({make_binding(1, kKnob, target::Parameter{"bloom"})});
  std::vector<message::Message> ten;
  for (std::uint8_t v = 0; v < 10; ++v) ten.push_back(ControlChange{0, 75, v});
  // All ten go in one batch on controller 75, next to the bound 74; only the last of them remains
  // as the last message.
  send(ten);
  EXPECT_TRUE(dispatched().empty());
  EXPECT_EQ(midi.state().controller.last_message, "CC 75 = 9");
  EXPECT_FALSE(midi.last_activity());
  host.fake_clock.time = 1000.05;
  // Activity is stamped by the clock task, not on arrival. A later run with no new message in
  // between leaves the earlier stamp in place.
  midi.clock_tick();
  EXPECT_EQ(midi.last_activity(), 1000.05);
  host.fake_clock.time = 1000.15;
  midi.clock_tick();
  EXPECT_EQ(midi.last_activity(), 1000.05);
}

TEST_F(MessageTest, ProgramChangePicksALookByPosition) {
  for (int i = 0; i < 12; ++i) host.looks.push_back("Look " + std::to_string(i));
  auto& midi = start();
  midi.set_learning(true);
  midi.learn(target::Perform{"tap"});
  dispatched();
  // Program numbers wrap around the list of looks: 20 modulo 12 is 8. The channel, here 3, plays
  // no part.
  send({ProgramChange{3, 20}});
  EXPECT_EQ(dispatched(), Texts{"look Look 8"});
  EXPECT_TRUE(midi.state().controller.bindings.empty());  // never learned

  midi.state().controller.program_change = false;
  send({ProgramChange{0, 1}});
  EXPECT_TRUE(dispatched().empty());
  midi.state().controller.program_change = true;
  // With no looks there is nothing to wrap around, and the message must be dropped.
  host.looks.clear();
  send({ProgramChange{0, 1}});
  EXPECT_TRUE(dispatched().empty());
}

// One press and release of the pad. `prepare` may be null and runs before the bridge starts; `on`
// and `off` are the actions expected from the press and from the release.
struct NoteCase {
  const char* name;
  binding::Target target;
  std::function<void(FakeHost&)> prepare;
  Texts on;
  Texts off;
};

class NoteCases : public MessageTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NoteCases, ActByTarget) {
  const NoteCase& c = GetParam();
  if (c.prepare) c.prepare(host);
  bind(c.target, Encoding::Absolute, kPad);
  note(true);
  EXPECT_EQ(dispatched(), c.on);
  note(false);
  // The press was already drained, so this sees the release alone; among these targets only the
  // glitch hold answers it.
  EXPECT_EQ(dispatched(), c.off);
}

// A press switches between two states. A macro goes to 1 from 0 and back to 0 from 0.5, so a
// partly raised macro counts as on. Keys match by exact case, and an unknown parameter, macro or
// trigger key does nothing, while a perform action is passed on whatever its name.
INSTANTIATE_TEST_SUITE_P(
    Targets, NoteCases,
    ::testing::Values(
        NoteCase{"ToggleOn", target::Parameter{"enabled"}, nullptr, {"set enabled 1"}, {}},
        NoteCase{"ToggleOff", target::Parameter{"enabled"}, [](FakeHost& h) { h.set_base("enabled", 1); },
                 {"set enabled 0"}, {}},
        NoteCase{"NumberToMaximum", target::Parameter{"bloom"},
                 [](FakeHost& h) {
                   h.set_base("bloom", 2);
                   // The look differs from the base by only 5e-7, which must count as equal; an
                   // exact comparison would send the value back to the look rather than up to the
                   // maximum 6.
                   h.look[ov_schema::ParamId::bloom.value()] = 2.0000005;
                 },
                 {"set bloom 6"}, {}},
        NoteCase{"NumberBackToTheLook", target::Parameter{"bloom"},
                 [](FakeHost& h) {
                   // The value already stands at its maximum, so the press returns it to the
                   // look's 2.
                   h.set_base("bloom", 6);
                   h.look[ov_schema::ParamId::bloom.value()] = 2;
                 },
                 {"set bloom 2"}, {}},
        NoteCase{"TriggerTimeParameterFires", target::Parameter{"degaussAt"}, nullptr, {"fire degaussAt"}, {}},
        NoteCase{"UnknownParameter", target::Parameter{"nothing"}, nullptr, {}, {}},
        NoteCase{"MacroOn", target::Macro{"glitch"}, nullptr, {"macro 3 1"}, {}},
        NoteCase{"MacroOff", target::Macro{"glitch"}, [](FakeHost& h) { h.macros[3] = 0.5; }, {"macro 3 0"}, {}},
        NoteCase{"UnknownMacro", target::Macro{"Glitch"}, nullptr, {}, {}},
        NoteCase{"Trigger", target::Trigger{"degaussAt"}, nullptr, {"fire degaussAt"}, {}},
        NoteCase{"UnknownTrigger", target::Trigger{"nothing"}, nullptr, {}, {}},
        NoteCase{"GlitchHoldWhileHeld", target::GlitchHold{}, nullptr, {"glitch on"}, {"glitch off"}},
        NoteCase{"AnyPerformAction", target::Perform{"whatever"}, nullptr, {"perform whatever"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, EveryBindingOfAControlActsInListOrder) {
  // The knob's binding sits between the two pad bindings to show that it is passed over without
  // ending the search.
  start_with({make_binding(1, kPad, target::Perform{"tap"}), make_binding(2, kKnob, target::GlitchHold{}),
              make_binding(3, kPad, target::Trigger{"degaussAt"})});
  note(true);
  EXPECT_EQ(dispatched(), (Texts{"perform tap", "fire degaussAt"}));
}

TEST_F(MessageTest, BindingOnAnotherChannelDoesNotMatch) {
  bind(target::Perform{"tap"}, Encoding::Absolute, kPad);
  // Both messages carry the pad's number 36, but one has another channel and the other is a
  // controller, so kind and channel must match too.
  send({NoteOn{1, 36, 100}, ControlChange{0, 36, 100}});
  EXPECT_TRUE(dispatched().empty());
}

TEST_F(MessageTest, AbsoluteKnobPicksUpANumberBeforeMovingIt) {
  host.set_base("bloom", 3);  // position 0.5
  bind(target::Parameter{"bloom"});
  cc(74, 0);
  cc(74, 10);
  EXPECT_TRUE(dispatched().empty());
  // 63/127 = 0.496 lies within 0.03 of the target's 0.5 and picks it up; 0 and 10/127 = 0.079 were
  // too far below. From then on the knob drives freely, as with 90.
  cc(74, 63);
  EXPECT_NEAR(host.base_of("bloom"), 6 * 63 / 127.0, 1e-12);
  cc(74, 90);
  EXPECT_NEAR(host.base_of("bloom"), 6 * 90 / 127.0, 1e-12);
  EXPECT_EQ(dispatched().size(), 2u);

  // The model now stands at 0.25 rather than the 90/127 = 0.709 that MIDI last set, so the pickup
  // is lost. Going from 91 to 20 crosses 0.25, which is enough although 20/127 = 0.157 is not
  // within 0.03 of it.
  host.set_base("bloom", 1.5);  // turned on screen
  cc(74, 91);
  EXPECT_TRUE(dispatched().empty());
  cc(74, 20);  // passed across 0.25
  EXPECT_NEAR(host.base_of("bloom"), 6 * 20 / 127.0, 1e-12);
}

TEST_F(MessageTest, AbsoluteKnobJumpingAcrossTheValueTakesItAtOnce) {
  host.set_base("bloom", 3);
  bind(target::Parameter{"bloom"});
  cc(74, 10);
  // From 0.079 to 1 the knob never comes near 0.5, but it passes across it, and the new position
  // applies straight away.
  cc(74, 127);
  EXPECT_EQ(dispatched(), Texts{"set bloom 6"});
}

TEST_F(MessageTest, RelativeKnobStepsANumber) {
  host.set_base("bloom", 3);
  bind(target::Parameter{"bloom"}, Encoding::RelativeSigned);
  cc(74, 1);
  EXPECT_NEAR(host.base_of("bloom"), 3.03, 1e-12);
  // In the signed encoding 127 is 127 - 128 = -1, one step back. The 0 that follows is no step and
  // dispatches nothing.
  cc(74, 127);
  EXPECT_NEAR(host.base_of("bloom"), 3.0, 1e-12);
  cc(74, 0);
  EXPECT_EQ(dispatched().size(), 2u);
  host.set_base("bloom", 6);
  // The step is clamped to the maximum, yet the unchanged value is still sent.
  cc(74, 1);
  EXPECT_EQ(dispatched(), Texts{"set bloom 6"});
}

TEST_F(MessageTest, ModulatorRatesTurnOnALogarithmicScale) {
  host.fake_core.describe("mod1Rate", ParamKind::Number, 0.02, 240);
  host.set_base("mod1Rate", 0.02);
  bind(target::Parameter{"mod1Rate"});
  // Position 0 equals the current minimum, so this value picks the knob up. The range 0.02 to 240
  // is a factor of 12000, so 64/127 gives about 2.27, where a linear scale would give about 121.
  cc(74, 0);
  cc(74, 64);
  EXPECT_NEAR(host.base_of("mod1Rate"), std::pow(10.0, std::log10(0.02) + 64 / 127.0 * std::log10(12000.0)), 1e-9);
}

// A run of controller values and the actions expected from all of them together. The values share
// one bridge, so their order counts: a rise is judged against the value before.
struct ControlCase {
  const char* name;
  binding::Target target;
  Encoding encoding;
  std::vector<std::uint8_t> values;
  Texts expected;
};

class ControlCases : public MessageTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCases, ActByTargetAndEncoding) {
  const ControlCase& c = GetParam();
  // Option 2 of 0 to 4 is position 0.5, so the absolute case's first value, 63, picks it up at
  // once. 80/127 * 4 = 2.52 then rounds to option 3.
  host.set_base("keyFill", 2);
  bind(c.target, c.encoding);
  for (const std::uint8_t v : c.values) cc(74, v);
  EXPECT_EQ(dispatched(), c.expected);
}

// Absolute triggers and actions fire when a value reaches 64 from below or is high as the first
// one: 0, 100, 120, 30, 70 fires at 100 and 70. Toggles and the glitch hold act on each absolute
// value instead, repeats included. The macro runs from -1 to 1, so its 0 is position 0.5: 127 is
// too far off, 64 picks it up and gives 2 * 64/127 - 1 = 0.00787, and the next 127 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Targets, ControlCases,
    ::testing::Values(
        ControlCase{"ToggleAbsolute", target::Parameter{"enabled"}, Encoding::Absolute, {64, 100, 63, 0},
                    {"set enabled 1", "set enabled 1", "set enabled 0", "set enabled 0"}},
        ControlCase{"ToggleRelative", target::Parameter{"enabled"}, Encoding::RelativeOffset, {65, 64, 63},
                    {"set enabled 1", "set enabled 0"}},
        ControlCase{"ChoiceAbsoluteRoundsToAnOption", target::Parameter{"keyFill"}, Encoding::Absolute, {63, 80, 127},
                    {"set keyFill 2", "set keyFill 3", "set keyFill 4"}},
        ControlCase{"ChoiceRelativeStepsOneOption", target::Parameter{"keyFill"}, Encoding::RelativeSigned,
                    {1, 0, 127, 127}, {"set keyFill 3", "set keyFill 2", "set keyFill 1"}},
        ControlCase{"TriggerTimeFiresOnARise", target::Parameter{"degaussAt"}, Encoding::Absolute,
                    {0, 100, 120, 30, 70}, {"fire degaussAt", "fire degaussAt"}},
        ControlCase{"TriggerTimeRelativeFiresOnSteps", target::Parameter{"degaussAt"}, Encoding::RelativeSigned,
                    {1, 127, 3}, {"fire degaussAt", "fire degaussAt"}},
        ControlCase{"TriggerFiresOnTheFirstHighValue", target::Trigger{"degaussAt"}, Encoding::Absolute, {127, 127},
                    {"fire degaussAt"}},
        ControlCase{"MacroPickedUpThenDriven", target::Macro{"glitch"}, Encoding::Absolute, {127, 64, 127},
                    {"macro 3 0.00787402", "macro 3 1"}},
        ControlCase{"GlitchHoldAbsolute", target::GlitchHold{}, Encoding::Absolute, {100, 100, 10},
                    {"glitch on", "glitch on", "glitch off"}},
        ControlCase{"GlitchHoldRelative", target::GlitchHold{}, Encoding::RelativeOffset, {65, 64, 63},
                    {"glitch on", "glitch off"}},
        ControlCase{"GapFader", target::Perform{"gap"}, Encoding::Absolute, {2, 127}, {"gap 0.181496", "gap 9.65"}},
        ControlCase{"GlideFader", target::Perform{"glide"}, Encoding::Absolute, {25, 127},
                    {"glide 0.988189", "glide 4"}},
        ControlCase{"SensitivityEncoder", target::Perform{"sensitivity"}, Encoding::RelativeOffset, {74, 0},
                    {"sensitivity 1.1875", "sensitivity 0.25"}},
        ControlCase{"OtherActionOnARise", target::Perform{"next"}, Encoding::Absolute, {70, 90, 10, 64},
                    {"perform next", "perform next"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The value 64 rounds to option 2, whose own position is 0.5. Had 64/127 = 0.504 been kept
// instead, the difference of 0.004 would exceed the drift limit 0.001 and drop the pickup; 70/127
// = 0.551 is too far from 0.5 to regain it.
TEST_F(MessageTest, MidiSetValueIsKeptAsTheTakeoverReference) {
  host.set_base("keyFill", 2);
  bind(target::Parameter{"keyFill"});
  cc(74, 64);
  // The lookup needs only the id, which does not depend on the target given here.
  const auto& takeover = bridge->state().controller.takeover.at(make_binding(1, kKnob, target::GlitchHold{}).id);
  EXPECT_TRUE(takeover.picked);
  EXPECT_EQ(takeover.expected, 0.5);  // the option the model took, not the knob's 64/127
  cc(74, 70);                          // still in charge: the model kept what MIDI sent
  EXPECT_EQ(dispatched(), (Texts{"set keyFill 2", "set keyFill 2"}));
}

struct DetectionCase {
  std::vector<std::uint8_t> values;  // the learning one first
  Encoding detected;
};

class EncodingDetection : public MessageTest, public ::testing::WithParamInterface<DetectionCase> {};

TEST_P(EncodingDetection, SixthValueDecidesAndIsSaved) {
  const auto& c = GetParam();
  auto& midi = start();
  midi.set_learning(true);
  midi.learn(target::Parameter{"bloom"});
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    cc(74, c.values[i]);
    // The binding works as absolute until the last sample is in, so no earlier value may change
    // it.
    if (i + 1 < c.values.size()) {
      ASSERT_EQ(midi.state().controller.bindings[0].encoding, Encoding::Absolute) << i;
    }
  }
  const auto& b = midi.state().controller.bindings[0];
  EXPECT_EQ(b.encoding, c.detected);
  // The samples are dropped once the decision is made, and the stored document must already hold
  // the new encoding.
  EXPECT_FALSE(midi.state().controller.detection.contains(b.id));
  EXPECT_EQ(prefs->bindings(), binding::write_document(midi.state().controller.bindings));
}

// An offset encoder repeats values next to 64, a signed one repeats 1 and 127, and a fader keeps
// sending new values.
INSTANTIATE_TEST_SUITE_P(Samples, EncodingDetection,
                         ::testing::Values(DetectionCase{{65, 65, 63, 65, 65, 65}, Encoding::RelativeOffset},
                                           DetectionCase{{10, 20, 30, 40, 50, 60}, Encoding::Absolute},
                                           DetectionCase{{1, 1, 1, 127, 127, 1}, Encoding::RelativeSigned}));

TEST_F(MessageTest, DetectedEncodingAppliesFromTheNextMessage) {
  host.set_base("bloom", 3);
  auto& midi = start();
  midi.set_learning(true);
  midi.learn(target::Parameter{"bloom"});
  for (const std::uint8_t v : {65, 65, 63, 65, 65, 65}) cc(74, v);
  midi.set_learning(false);
  dispatched();
  // The sixth value was read as a position near 3 (and picked it up); the
  // next one is a step.
  EXPECT_NEAR(host.base_of("bloom"), 6 * 65 / 127.0, 1e-12);
  // The same byte 65 is now the step +1 and adds 0.03; read as a position again it would leave the
  // value where it was.
  cc(74, 65);
  EXPECT_NEAR(host.base_of("bloom"), 6 * 65 / 127.0 + 0.03, 1e-12);
}

TEST_F(MessageTest, UserChoiceEndsDetection) {
  auto& midi = start();
  midi.set_learning(true);
  midi.learn(target::Parameter{"bloom"});
  cc(74, 1);
  const auto id = midi.state().controller.bindings[0].id;
  ASSERT_TRUE(midi.set_encoding(id, Encoding::RelativeOffset));
  // Together with the learning 1 these are the samples 1, 1, 1, 127, 127, 1, which detection alone
  // would call RelativeSigned; the chosen encoding must survive them.
  for (const std::uint8_t v : {1, 1, 127, 127, 1}) cc(74, v);
  EXPECT_EQ(midi.state().controller.bindings[0].encoding, Encoding::RelativeOffset);
}

}  // namespace
}  // namespace ov_midi::testing
