/*
 * Checks what the bridge reads when it starts, how failures reach its status, and how learning and
 * edits are saved. Preferences are prepared before start, and the controller is then driven
 * through its own calls and MIDI messages. Results are read from its state, the host's log and the
 * stored document. Reading the log also empties it, so a bare dispatched() call discards earlier
 * texts before a check.
 */
#include "bridge_fixture.h"

namespace ov_midi::testing {
namespace {

using binding::Kind;
using encoding::Encoding;
using ov_prefs::Key;
using ov_prefs::PrefValue;

TEST_F(BridgeTest, StartsWithDefaultsWhenNothingIsStored) {
  auto& midi = start();
  const auto& c = midi.state().controller;
  EXPECT_TRUE(c.bindings.empty());
  EXPECT_TRUE(c.program_change);
  EXPECT_EQ(c.clock.selected, 0);
  EXPECT_FALSE(c.learning);
  // A missing preference is no failure, so there is no status text.
  EXPECT_FALSE(midi.state().status);
}

TEST_F(BridgeTest, InputThatCannotStartGivesTheStatus) {
  // The entry is a number and not a mapping, so two failures compete for the one status.
  prefs->store_bindings("[1]");
  auto& midi = start([](input::EventSender, double) {
    return ov_core::Result<std::unique_ptr<input::Input>, std::string>(ov_core::err(std::string("no MIDI here")));
  });
  // It replaces the document's failure; editing still works.
  EXPECT_EQ(midi.state().status, "no MIDI here");
  EXPECT_TRUE(midi.remove_all());
}

TEST_F(BridgeTest, ReadsTheStoredPreferences) {
  const std::vector<binding::Binding> stored = {make_binding(1, kKnob, kBloom), make_binding(2, kPad, kTap)};
  prefs->values.insert_or_assign(Key::midiClockSource, PrefValue::of_integer(5'000'000'000));
  prefs->values.insert_or_assign(Key::midiProgramChange, PrefValue::of_bool(false));
  auto& midi = start_with(stored);
  EXPECT_EQ(midi.state().controller.bindings, stored);
  // Five billion does not fit 32 bits and is clamped to the largest value. Dropping the upper bits
  // would give 705032704 instead.
  EXPECT_EQ(midi.state().controller.clock.selected, 2147483647);
  EXPECT_FALSE(midi.state().controller.program_change);
}

// Unlike an unreadable document, bindings of the wrong type do not end the reading: the clock
// source is still taken.
TEST_F(BridgeTest, OtherTypesCountAsNothingStored) {
  prefs->values.insert_or_assign(Key::midiBindings, PrefValue::of_string("[]"));
  prefs->values.insert_or_assign(Key::midiClockSource, PrefValue::of_integer(-5'000'000'000));
  prefs->values.insert_or_assign(Key::midiProgramChange, PrefValue::of_integer(0));
  auto& midi = start();
  // The lower limit is written as a subtraction because 2147483648 does not fit a 32-bit int.
  EXPECT_EQ(midi.state().controller.clock.selected, -2147483647 - 1);
  // The integer 0 is not read as false; the wrong type leaves the default.
  EXPECT_TRUE(midi.state().controller.program_change);
}

TEST_F(BridgeTest, UnreadableDocumentLeavesEverythingAtItsDefault) {
  const std::string broken =
      R"([{"id":"0e6f1c2a-5b3d-4c8e-9a71-2f4b6d8e0a13","control":{"kind":"cc","channel":0,"number":74},)"
      R"("target":{"parameter":{"key":"bloom"}}}])";
  prefs->store_bindings(broken);
  // Both values are readable and differ from the defaults, so finding 0 and true below shows that
  // the failed document stopped the reading before them.
  prefs->values.insert_or_assign(Key::midiClockSource, PrefValue::of_integer(5));
  prefs->values.insert_or_assign(Key::midiProgramChange, PrefValue::of_bool(false));
  const auto& state = start().state();
  EXPECT_EQ(state.status, "Couldn't load MIDI bindings: missing field `encoding` at line 1 column 134");
  EXPECT_TRUE(state.controller.bindings.empty());
  EXPECT_EQ(state.controller.clock.selected, 0);
  EXPECT_TRUE(state.controller.program_change);
}

TEST_F(BridgeTest, StoredMappingsThatCannotBeReadSayWhyUntilMappingsAreSavedOverThem) {
  const struct {
    const char* what;
    std::optional<PrefValue> stored;
    // Holds only the reason. The status and the line on standard error put "Couldn't load MIDI
    // bindings: " in front of it.
    std::optional<std::string> problem;
  } cases[] = {
      {"nothing stored", std::nullopt, std::nullopt},
      {"an empty list", PrefValue::of_data({'[', ']'}), std::nullopt},
      {"not a list", PrefValue::of_data({'{', '}'}), "invalid type: map, expected a sequence at line 1 column 1"},
      {"a text instead of data", PrefValue::of_string("[]"), "the saved mappings are not stored as mapping data"},
      {"a number instead of data", PrefValue::of_integer(5), "the saved mappings are not stored as mapping data"},
  };
  for (const auto& c : cases) {
    // Clears what the previous case stored, so that a case without a value really tests an absent
    // key.
    prefs->values.erase(Key::midiBindings);
    if (c.stored) prefs->values.insert_or_assign(Key::midiBindings, *c.stored);
    ::testing::internal::CaptureStderr();
    auto& midi = start();
    // One line on standard error, as for every file that cannot be read.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              c.problem ? "orvelune: midi: Couldn't load MIDI bindings: " + *c.problem + "\n" : "")
        << c.what;
    EXPECT_EQ(midi.state().bindings_problem, c.problem) << c.what;
    if (c.problem) {
      EXPECT_EQ(midi.state().status, "Couldn't load MIDI bindings: " + *c.problem) << c.what;
    }
    EXPECT_TRUE(midi.state().controller.bindings.empty()) << c.what;
  }

  // Learning over a list of another type saves over it.
  auto& midi = start();
  // The integer 5 from the last case is still stored, so this bridge starts with a problem that
  // saving the learned pad has to clear.
  midi.set_learning(true);
  midi.learn(kTap);
  send({message::NoteOn{0, 36, 100}});
  EXPECT_EQ(prefs->bindings(), binding::write_document(midi.state().controller.bindings));
  EXPECT_FALSE(midi.state().bindings_problem);

  // An unreadable list stays until the page replaces it.
  prefs->store_bindings("{}");
  // This start replaces the fixture's bridge, so the earlier midi reference must not be used from
  // here on.
  auto& again = start();
  ASSERT_TRUE(again.state().bindings_problem);
  ASSERT_TRUE(again.remove_all());
  EXPECT_FALSE(again.state().bindings_problem);
}

TEST_F(BridgeTest, FirstPreferenceThatCannotBeReadEndsTheReading) {
  // Preferences are read in the order bindings, clock source, program change. The error in the
  // middle keeps the one binding already read, while the stored false is never reached.
  prefs->read_errors.emplace(Key::midiClockSource, ov_prefs::PrefError::message("the store is gone"));
  prefs->values.insert_or_assign(Key::midiProgramChange, PrefValue::of_bool(false));
  const auto& state = start_with({make_binding(1, kKnob, kBloom)}).state();
  EXPECT_EQ(state.controller.bindings.size(), 1u);
  EXPECT_TRUE(state.controller.program_change);

  prefs->read_errors.clear();
  prefs->read_errors.emplace(Key::midiBindings, ov_prefs::PrefError::message("the store is gone"));
  start();
  // A failure of the store itself is shown in its own words, without the prefix used for
  // documents. The list stays empty although a readable document is still stored.
  EXPECT_EQ(bridge->state().status, "the store is gone");
  EXPECT_TRUE(bridge->state().controller.bindings.empty());
}

TEST_F(BridgeTest, AnyUuidFormIsSavedBackInUpperCase) {
  // This id has no hyphens and no capitals. It is accepted, and saving writes it in groups of 8,
  // 4, 4, 4 and 12 digits.
  prefs->store_bindings(
      R"([{"id":"0e6f1c2a5b3d4c8e9a712f4b6d8e0a13","control":{"kind":"cc","channel":0,"number":74},)"
      R"("target":{"parameter":{"key":"bloom"}},"encoding":"absolute"}])");
  auto& midi = start();
  ASSERT_TRUE(midi.remove(binding::random_uuid()));  // an unknown id rewrites the same list
  EXPECT_EQ(prefs->bindings(),
            R"([{"id":"0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13","control":{"kind":"cc","channel":0,"number":74},)"
            R"("target":{"parameter":{"key":"bloom"}},"encoding":"absolute"}])");
}

TEST_F(BridgeTest, ArmingNeedsLearnModeAndNoModal) {
  auto& midi = start();
  EXPECT_FALSE(midi.learn(kBloom));
  EXPECT_FALSE(midi.state().controller.learn_target);

  midi.set_learning(true);
  EXPECT_EQ(dispatched(), std::vector<std::string>{"learn on"});
  // The fake host has not called emit here, so the controller shows the new mode without waiting
  // for an update.
  EXPECT_TRUE(midi.state().controller.learning);
  EXPECT_TRUE(midi.learn(kBloom));
  EXPECT_EQ(midi.state().controller.learn_target, kBloom);
  // One target is armed at a time: tap takes the place of bloom.
  EXPECT_TRUE(midi.learn(kTap));
  EXPECT_EQ(midi.state().controller.learn_target, kTap);
  EXPECT_TRUE(midi.learn(kTap));  // a second click disarms
  EXPECT_FALSE(midi.state().controller.learn_target);

  host.modal = true;
  EXPECT_FALSE(midi.learn(kBloom));
  midi.set_learning(false);  // nothing is sent under a modal dialog
  EXPECT_TRUE(dispatched().empty());
  // The mode follows the host's flag, and as no intent got through, it stays on.
  EXPECT_TRUE(midi.state().controller.learning);
}

TEST_F(BridgeTest, LearnModeFollowsTheModel) {
  auto& midi = start();
  midi.set_learning(true);
  midi.learn(kBloom);
  int told = 0;
  const auto observing = midi.observe([&] { ++told; });
  host.learning = false;  // switched off from a menu
  // Changing the flag tells nobody. The controller learns of it when its subscription runs.
  host.emit();
  EXPECT_FALSE(midi.state().controller.learning);
  EXPECT_FALSE(midi.state().controller.learn_target);
  // The mode and the armed target both change, yet observers are told once.
  EXPECT_EQ(told, 1);
}

TEST_F(BridgeTest, ArmedTargetIsBoundToTheNextMovedControl) {
  auto& midi = start();
  midi.set_learning(true);
  // Discards "learn on", so that the later check for an empty log speaks only of the learning
  // message.
  dispatched();
  midi.learn(kBloom);
  send({message::NoteOff{0, 36}});  // ignored
  EXPECT_TRUE(midi.state().controller.bindings.empty());
  // Controller 74 on the default channel 0 is exactly kKnob.
  cc(74, 37);
  const auto& c = midi.state().controller;
  ASSERT_EQ(c.bindings.size(), 1u);
  EXPECT_EQ(c.bindings[0].control, kKnob);
  EXPECT_EQ(c.bindings[0].target, kBloom);
  EXPECT_FALSE(c.learn_target);
  // The value that taught the binding is also its first detection sample, stored under the new id.
  EXPECT_EQ(c.detection.at(c.bindings[0].id), std::vector<std::uint8_t>{37});
  EXPECT_TRUE(dispatched().empty());  // the learning message acts on nothing
  EXPECT_EQ(prefs->bindings(), binding::write_document(c.bindings));
  EXPECT_EQ(c.last_message, "CC 74 = 37");
}

// Learning keeps the new binding in memory even when the write is refused, whereas the edits in
// the next test are dropped in that case.
TEST_F(BridgeTest, LearnedBindingActsEvenWhenItCannotBeSaved) {
  auto& midi = start();
  midi.set_learning(true);
  midi.learn(kTap);
  prefs->refuse_writes = true;
  send({message::NoteOn{0, 36, 100}});
  EXPECT_EQ(midi.state().status, "the disk is full");
  midi.set_learning(false);
  // Discards the texts of switching learn mode, leaving only what the pad does next.
  dispatched();
  send({message::NoteOn{0, 36, 100}});
  EXPECT_EQ(dispatched(), std::vector<std::string>{"perform tap"});
}

TEST_F(BridgeTest, EditsAreAdoptedOnlyOnceSaved) {
  const auto knob = make_binding(1, kKnob, kBloom);
  auto& midi = start_with({knob, make_binding(2, kPad, kTap)});
  // Kept to prove that refused edits leave the stored text unchanged, byte for byte.
  const std::string stored = prefs->bindings();
  int told = 0;
  const auto observing = midi.observe([&] { ++told; });

  prefs->refuse_writes = true;
  const auto refused = midi.remove_all();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "the disk is full");
  EXPECT_FALSE(midi.set_encoding(knob.id, Encoding::RelativeSigned));
  EXPECT_FALSE(midi.remove(knob.id));
  EXPECT_EQ(midi.state().controller.bindings.size(), 2u);
  EXPECT_EQ(midi.state().controller.bindings[0].encoding, Encoding::Absolute);
  EXPECT_EQ(prefs->bindings(), stored);
  EXPECT_EQ(told, 0);
  send({message::NoteOn{0, 36, 1}});
  EXPECT_EQ(dispatched(), std::vector<std::string>{"perform tap"});  // every binding still acts

  prefs->refuse_writes = false;
  // Set by hand to make the reset visible: a changed encoding must start with takeover not yet
  // picked up.
  midi.state().controller.takeover[knob.id].picked = true;
  ASSERT_TRUE(midi.set_encoding(knob.id, Encoding::RelativeSigned));
  EXPECT_EQ(midi.state().controller.bindings[0].encoding, Encoding::RelativeSigned);
  EXPECT_FALSE(midi.state().controller.takeover.at(knob.id).picked);
  ASSERT_TRUE(midi.remove(knob.id));
  EXPECT_EQ(midi.state().controller.bindings.size(), 1u);
  ASSERT_TRUE(midi.remove_all());
  EXPECT_EQ(prefs->bindings(), "[]");
  // One notice for each of the three saved edits; the three refused ones gave none.
  EXPECT_EQ(told, 3);
}

TEST_F(BridgeTest, ProgramChangeFollowsOnlyAStoredChoice) {
  auto& midi = start_with({});
  int told = 0;
  const auto observing = midi.observe([&] { ++told; });
  prefs->refuse_writes = true;
  // The write comes first: when it is refused, the old choice stays in force and observers hear
  // nothing.
  EXPECT_FALSE(midi.set_program_change(false));
  EXPECT_TRUE(midi.state().controller.program_change);
  EXPECT_EQ(told, 0);
  prefs->refuse_writes = false;
  ASSERT_TRUE(midi.set_program_change(false));
  EXPECT_FALSE(midi.state().controller.program_change);
  EXPECT_EQ(prefs->values.at(Key::midiProgramChange), PrefValue::of_bool(false));
  EXPECT_EQ(told, 1);
}

TEST_F(BridgeTest, UnreadableStoredListIsOverwrittenOnlyFromTheMidiPage) {
  // The id is a number where a UUID text is expected, so the list has the right stored type but
  // cannot be read.
  prefs->store_bindings(R"([{"id":1}])");
  auto& midi = start();
  midi.set_learning(true);
  midi.learn(kTap);
  send({message::NoteOn{0, 36, 100}});
  EXPECT_EQ(midi.state().controller.bindings.size(), 1u);
  // The learned pad exists only in memory. Learning does not write over a list that could not be
  // read, though it does replace a value of another type.
  EXPECT_EQ(prefs->bindings(), R"([{"id":1}])");
  EXPECT_TRUE(midi.state().status->starts_with("Couldn't load MIDI bindings: "));

  // The unknown id removes nothing, but the edit still saves the current list, including the
  // learned pad.
  ASSERT_TRUE(midi.remove(binding::random_uuid()));
  EXPECT_EQ(prefs->bindings(), binding::write_document(midi.state().controller.bindings));
  midi.learn(kBloom);
  cc(74, 1);
  // With a readable list stored again, learning saves by itself once more.
  EXPECT_EQ(prefs->bindings(), binding::write_document(midi.state().controller.bindings));
}

}  // namespace
}  // namespace ov_midi::testing
