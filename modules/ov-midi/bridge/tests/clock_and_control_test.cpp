/*
 * Exercises the bridge's clock output, source selection, learning from live input and shutdown
 * against a fake host whose time moves only when a test sets or advances it. Tests put batches in
 * with send() or receive(), and read back as text what the bridge pushed or dispatched. Reading
 * with clocks() or dispatched() also empties the record, so a bare call discards earlier output
 * before the step under test. Clock events count seconds from the bridge's start, while the host's
 * clock is absolute; tests that compare the two keep the start time and add it.
 */
#include <chrono>

#include "bridge_fixture.h"
#include "ov_midi/fake_midi_system.h"
#include "ov_midi_bridge/performer.h"

namespace ov_midi::testing {
namespace {

using Texts = std::vector<std::string>;

// A beat has 24 timing clocks and 120 beats a minute are 2 a second, hence 48 ticks a second.
constexpr double kTick = 1.0 / 48;  // 120 beats per minute

// Start, then `count` timing clocks from `first` on the bridge's time base.
std::vector<clock::ClockEvent> running_clock(double first, int count) {
  std::vector<clock::ClockEvent> events = {{first, 0, clock::kStart}};
  // The first tick falls at `first` itself, so seven ticks from 1 span six intervals and end at 1
  // + 6/48 = 1.125.
  for (int i = 0; i < count; ++i) events.push_back({first + i * kTick, 0, clock::kTimingClock});
  return events;
}

TEST_F(BridgeTest, ClockIsPushedAfterEachBatchAndExtrapolatedWhileFresh) {
  auto& midi = start();
  clocks();
  const double started = host.fake_clock.time;
  // Seven ticks give the tempo; the beat stands at 6/24 at the last one.
  send({}, running_clock(1, 7));
  // A quarter second at 2 beats a second adds half a beat to the anchor: 0.25 + 0.5 = 0.75. The
  // first expected text is the push made by the batch itself.
  host.fake_clock.time = started + 1 + 6 * kTick + 0.25;
  midi.push_clock();
  EXPECT_EQ(clocks(), (Texts{"clock 120 0.25 running", "clock 120 0.75 running"}));

  // A full second of silence is no longer fresh, so the reading falls back to the anchor beat 0.25
  // and says stopped, but keeps the tempo.
  host.fake_clock.time = started + 1 + 6 * kTick + 1.0;
  midi.clock_tick();
  EXPECT_EQ(clocks(), Texts{"clock 120 0.25 stopped"});
  send({message::ControlChange{0, 1, 1}});  // no clock events: nothing pushed
  EXPECT_TRUE(clocks().empty());
}

TEST_F(BridgeTest, ClockIsPushedEvenUnderAModalDialog) {
  auto& midi = start();
  clocks();
  host.modal = true;
  midi.push_clock();
  EXPECT_EQ(clocks(), Texts{"clock 0 0 stopped"});
}

TEST_F(BridgeTest, SourceListsReplaceTheSourcesAndForgetAVanishedClock) {
  auto& midi = start();
  int told = 0;
  const auto observing = midi.observe([&] { ++told; });
  midi.receive(input::event::Sources{{{"Pads", 1}, {"Keys", 2}}});
  send({}, running_clock(1, 7));
  // The fixture's clock events arrive as source 1, which is Pads in this list; the next list
  // leaves it out.
  ASSERT_EQ(midi.state().controller.clock.source, 1);
  clocks();

  midi.receive(input::event::Sources{{{"Keys", 2}}});
  EXPECT_EQ(midi.sources(), (std::vector<input::Source>{{"Keys", 2}}));
  EXPECT_FALSE(midi.state().controller.clock.source);
  EXPECT_EQ(clocks(), Texts{"clock 0 0 stopped"});
  // Three deliveries make two notifications, so a batch of clock events need not notify the
  // observers.
  EXPECT_EQ(told, 2);
}

TEST_F(BridgeTest, InputErrorsBecomeTheStatus) {
  auto& midi = start();
  midi.receive(input::event::Error{"MIDI support could not be initialized"});
  EXPECT_EQ(midi.state().status, "MIDI support could not be initialized");
}

TEST_F(BridgeTest, QuitReleasesTheGlitchHoldAndResetsTheClock) {
  auto& midi = start_with({make_binding(1, kPad, binding::target::GlitchHold{})});
  send({message::NoteOn{0, 36, 100}}, running_clock(1, 7));
  EXPECT_TRUE(midi.glitch_held());
  dispatched();
  host.modal = true;  // releasing is let through
  midi.shutdown();
  // The order matters here: the hold is released before the reset clock is pushed.
  EXPECT_EQ(host.taken(), (Texts{"glitch off", "clock 0 0 stopped"}));
  EXPECT_FALSE(midi.glitch_held());
  EXPECT_EQ(midi.state().controller.clock.tempo, 0);
}

TEST_F(BridgeTest, RefusedGlitchHoldIsNotHeld) {
  auto& midi = start_with({make_binding(1, kPad, binding::target::GlitchHold{})});
  host.modal = true;
  send({message::NoteOn{0, 36, 100}});
  EXPECT_FALSE(midi.glitch_held());
  midi.shutdown();
  // The press was refused, so there is no hold to end and shutdown must not send a stray "glitch
  // off".
  EXPECT_EQ(dispatched(), Texts{});
}

TEST_F(BridgeTest, AgentsChooseOnlyConnectedClockSources) {
  auto& midi = start();
  midi.receive(input::event::Sources{{{"Pads", 7}, {"Keys", -5}}});
  auto& control = *midi.control();

  const auto gone = control.select_source(9);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "MIDI clock source is no longer connected.");
  EXPECT_FALSE(prefs->values.contains(ov_prefs::Key::midiClockSource));

  // Identities are signed but the control takes them unsigned; the same 32 bits must come back as
  // -5 in both the preference and the controller.
  ASSERT_TRUE(control.select_source(static_cast<std::uint32_t>(-5)));
  EXPECT_EQ(prefs->values.at(ov_prefs::Key::midiClockSource), ov_prefs::PrefValue::of_integer(-5));
  EXPECT_EQ(midi.state().controller.clock.selected, -5);

  // A failed write must leave the selection alone, so that memory and preferences do not drift
  // apart.
  prefs->refuse_writes = true;
  const auto refused = control.select_source(7);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the disk is full");
  EXPECT_EQ(midi.state().controller.clock.selected, -5);

  prefs->refuse_writes = false;
  // Zero stands for any source, so it is accepted even with nothing connected.
  midi.receive(input::event::Sources{});
  EXPECT_TRUE(control.select_source(0));
  EXPECT_EQ(midi.state().controller.clock.selected, 0);
}

TEST_F(BridgeTest, SnapshotTellsWhetherClockArrives) {
  auto& midi = start();
  midi.receive(input::event::Sources{{{"Pads", 7}}});
  const double started = host.fake_clock.time;
  send({}, running_clock(1, 7));
  // The last tick came at 1.125: at 1.5 it is 0.375 s old and still fresh, at 3 it is 1.875 s old
  // and past the one-second limit.
  host.fake_clock.time = started + 1.5;
  auto snapshot = midi.control()->snapshot();
  EXPECT_EQ(snapshot.sources, (std::vector<input::Source>{{"Pads", 7}}));
  EXPECT_NEAR(snapshot.tempo, 120, 1e-9);
  EXPECT_EQ(snapshot.selected, 0u);
  EXPECT_TRUE(snapshot.receiving);
  host.fake_clock.time = started + 3;
  EXPECT_FALSE(midi.control()->snapshot().receiving);
}

TEST_F(BridgeTest, PerformerReadsTheModelByKey) {
  host.set_base("bloom", 2.5);
  const model::Performer performer(host);
  EXPECT_EQ(performer.base_value("bloom"), 2.5);
  EXPECT_EQ(performer.base_value("nothing"), 0);
  EXPECT_EQ(performer.descriptor("bloom")->key, "bloom");
  EXPECT_FALSE(performer.descriptor("nothing"));
  // The core lists "glitch" first, but its amount is the fourth.
  EXPECT_EQ(performer.macro_index("glitch"), 3u);
  EXPECT_EQ(performer.macro_index("warmth"), 0u);
  EXPECT_FALSE(performer.macro_index("bloom"));
}

TEST_F(BridgeTest, EventsFromTheInputThreadAreHandledOnTheUiQueue) {
  auto world = std::make_shared<input::FakeMidiWorld>();
  world->set_sources({{{"17", "17"}, "Pads"}});
  auto& midi = start([world](input::EventSender sender, double started) {
    return input::Input::start(std::move(sender), started, input::fake_midi_system(world));
  });
  midi.set_learning(true);
  midi.learn(kTap);
  // The source list comes from the input thread, so the queue has to be pumped until it arrives;
  // the limit keeps a lost event from hanging the test.
  ASSERT_TRUE(host.queue.pumpUntil([&] { return !midi.sources().empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(midi.sources(), (std::vector<input::Source>{{"Pads", 17}}));

  // Status 0x99 is a note-on in channel nibble 9, which the learned control keeps zero-based.
  ASSERT_TRUE(world->deliver("17", {0x99, 36, 100}));
  ASSERT_TRUE(
      host.queue.pumpUntil([&] { return !midi.state().controller.bindings.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(midi.state().controller.bindings[0].control, (binding::Control{binding::Kind::Note, 9, 36}));
  // The clock task tells when MIDI last arrived, and pushes the clock.
  clocks();
  host.advance(0.05);
  EXPECT_FALSE(midi.last_activity());
  // The task runs every 0.1 s. At 0.15 its only run was at 0.1, hence now - 0.05; by 0.35 it has
  // run at 0.1, 0.2 and 0.3, which makes the three pushes.
  host.advance(0.1);
  EXPECT_EQ(midi.last_activity(), host.fake_clock.time - 0.05);
  host.advance(0.2);
  EXPECT_EQ(clocks().size(), 3u);

  midi.shutdown();
  clocks();
  // A second would hold ten runs of the clock task, so an empty record shows that shutdown ended
  // it.
  host.advance(1);
  EXPECT_TRUE(clocks().empty());
  EXPECT_TRUE(world->connected().empty());
  EXPECT_FALSE(world->deliver("17", {0x99, 36, 100}));
}

}  // namespace
}  // namespace ov_midi::testing
