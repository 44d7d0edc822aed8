/*
 * Runs the MIDI input against a FakeMidiWorld, where sources are listed, made to fail and fed with
 * bytes by hand. The scanner tests call scan themselves, drain the channel to see which events
 * that scan sent, and move time through a variable; the last two tests cover Input's own thread
 * and a queue that is gone. The order of scans within a test matters: errors come again at each
 * scan, the source list only when it changed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ov_midi/fake_midi_system.h"
#include "ov_midi/input.h"
#include "scanner.h"

namespace ov_midi::input {
namespace {

using FakeSource = FakeMidiWorld::FakeSource;

// 32-bit FNV-1a, worked out here apart from the code under test. The cast to uint8_t keeps a
// negative char from spreading its sign into the upper bits, the product wraps modulo 2^32, and
// the result is converted to signed, so it may be negative.
std::int32_t fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return static_cast<std::int32_t>(hash);
}

TEST(SourceIdentity, IsTheKeyWhenItIsASigned32BitNumberElseItsHash) {
  EXPECT_EQ(identity_of_key("17"), 17);
  EXPECT_EQ(identity_of_key("+17"), 17);
  EXPECT_EQ(identity_of_key("-5"), -5);
  EXPECT_EQ(identity_of_key("2147483647"), 2147483647);
  EXPECT_EQ(identity_of_key("0"), 0);
  // The first two exceed 2147483647, the largest signed 32-bit number; the rest are not whole
  // numbers as written, so a leading 17 or 20 does not count.
  for (const char* hashed : {"4000000000", "2147483648", "+-5", "17a", "", "20:0", "Launch Control:Port 1"})
    EXPECT_EQ(identity_of_key(hashed), fnv1a(hashed)) << hashed;
  EXPECT_NE(identity_of_key("4000000000"), 0);
}

// What the input sent, as the bridge's queue holds it.
class ScannerTest : public ::testing::Test {
 protected:
  // Draining empties the queue, so each call gives only the events since the one before; a bare
  // sent() throws away what the setup caused.
  std::vector<Event> sent() { return received.drain(); }

  // Uses one text as both key and identity; a name of nullopt stands for one that cannot be read.
  static FakeSource source(std::string key, std::optional<std::string> name) {
    return {{key, key}, std::move(name)};
  }

  std::shared_ptr<FakeMidiWorld> world = std::make_shared<FakeMidiWorld>();
  std::unique_ptr<MidiSystem> system = fake_midi_system(world);
  std::pair<ov_host::Sender<Event>, ov_host::Receiver<Event>> channel = ov_host::unbounded_channel<Event>();
  ov_host::Receiver<Event>& received = channel.second;
  double now = 100;
  // Declared last, as it uses the system, channel and `now` above it and is destroyed before them.
  // With 90 as the base and `now` at 100, unstamped bytes are timed at 10.
  Scanner scanner{*system, EventSender(channel.first), 90, [this] { return now; }};
};

TEST_F(ScannerTest, FirstScanReportsEvenAnEmptyListAndLaterOnlyChanges) {
  scanner.scan();
  EXPECT_EQ(sent(), std::vector<Event>{event::Sources{}});
  scanner.scan();
  EXPECT_TRUE(sent().empty());

  world->set_sources({source("17", "Pads"), source("4000000000", "Keys")});
  scanner.scan();
  const std::vector<Source> both = {{"Pads", 17}, {"Keys", identity_of_key("4000000000")}};
  EXPECT_EQ(sent(), std::vector<Event>{event::Sources{both}});
  EXPECT_EQ(world->connected(), (std::vector<std::string>{"17", "4000000000"}));
}

TEST_F(ScannerTest, RenameAndUnplugAreReported) {
  world->set_sources({source("17", "Pads"), source("18", "Keys")});
  scanner.scan();
  sent();
  world->set_sources({source("17", "Pads mk2"), source("18", "Keys")});
  scanner.scan();
  EXPECT_EQ(sent(), (std::vector<Event>{event::Sources{{{"Pads mk2", 17}, {"Keys", 18}}}}));

  world->set_sources({source("18", "Keys")});
  scanner.scan();
  EXPECT_EQ(sent(), (std::vector<Event>{event::Sources{{{"Keys", 18}}}}));
  EXPECT_EQ(world->connected(), std::vector<std::string>{"18"});
  EXPECT_FALSE(world->deliver("17", {0xB0, 1, 2}));
}

TEST_F(ScannerTest, UnreadableNameOfAKnownSourceKeepsTheOldOne) {
  world->set_sources({source("17", "Pads")});
  scanner.scan();
  sent();
  world->set_sources({source("17", std::nullopt)});
  scanner.scan();
  EXPECT_TRUE(sent().empty());
}

TEST_F(ScannerTest, FailuresAreReportedAtEveryScanAndTheRestConnects) {
  world->set_sources({source("0", "No id"), source("20", std::nullopt), source("21", "Port"),
                      source("22", "Client"), source("23", "Link"), source("24", "Fine")});
  world->set_connect_failure("21", ConnectFailure::Port);
  world->set_connect_failure("22", ConnectFailure::Client);
  world->set_connect_failure("23", ConnectFailure::Connect);
  const std::vector<Event> expected = {
      event::Error{"MIDI source identity is not unique: 0"},
      event::Error{"unknown error when trying to retrieve the port name"},
      event::Error{"error creating MIDI input port"},
      event::Error{"MIDI support could not be initialized"},
      event::Error{"error connecting MIDI input port"},
      event::Sources{{{"Fine", 24}}},
  };
  scanner.scan();
  EXPECT_EQ(sent(), expected);
  scanner.scan();
  // The errors return without the list, which is the same as before.
  EXPECT_EQ(sent(), std::vector<Event>(expected.begin(), expected.end() - 1));

  world->set_connect_failure("23", std::nullopt);
  scanner.scan();
  const std::vector<Event> after = sent();
  // Link connects after Fine but is listed before it: the list keeps the order of the sources, not
  // of their connection.
  EXPECT_EQ(after.back(), (Event{event::Sources{{{"Link", 23}, {"Fine", 24}}}}));
}

TEST_F(ScannerTest, SourcesWithTheSameIdentityKeepTheFirstConnected) {
  // Two keys that hash alike are rare; the same identity text shows the rule.
  world->set_sources({{{"a", "7"}, "First"}, {{"b", "7"}, "Second"}});
  scanner.scan();
  // Both identity texts give 7; the first source keeps it, and the error names the key of the
  // second.
  EXPECT_EQ(sent(), (std::vector<Event>{event::Error{"MIDI source identity is not unique: b"},
                                        event::Sources{{{"First", 7}}}}));
  scanner.scan();
  EXPECT_EQ(sent(), std::vector<Event>{event::Error{"MIDI source identity is not unique: b"}});
}

TEST_F(ScannerTest, MissingDiscoveryClientSkipsTheScan) {
  world->set_sources({source("17", "Pads")});
  world->set_discovery_fails(true);
  scanner.scan();
  EXPECT_EQ(sent(), std::vector<Event>{event::Error{"MIDI support could not be initialized"}});
  world->set_discovery_fails(false);
  scanner.scan();
  EXPECT_EQ(sent(), (std::vector<Event>{event::Sources{{{"Pads", 17}}}}));
}

TEST_F(ScannerTest, AMissingServiceSaysWhyItCannotStart) {
  world->set_discovery_fails(true, "this system has no ALSA sequencer (/dev/snd/seq)");
  scanner.scan();
  EXPECT_EQ(sent(), std::vector<Event>{event::Error{
                        "MIDI support could not be initialized: this system has no ALSA sequencer (/dev/snd/seq)"}});
}

TEST_F(ScannerTest, DeliveriesAreParsedPerSourceAndTimedOnTheBridgesBase) {
  world->set_sources({source("17", "Pads"), source("18", "Keys")});
  scanner.scan();
  sent();

  // Unstamped bytes take the arrival time; a split message completes later.
  world->deliver("17", {0x90, 60});
  world->deliver("18", {0xB0, 1, 5, 0xF8});
  now = 100.5;
  world->deliver("17", {100, 0xF8});
  // The first stamp anchors the source's stamps to the bridge's base.
  world->deliver("18", {0xF8}, 5'000'000);
  // `now` is still 100.5, but the stamp is 250,000 microseconds after the first, so this tick is
  // timed at 10.5 + 0.25 = 10.75.
  world->deliver("18", {0xF8}, 5'250'000);

  const auto clock_at = [](double time) { return std::vector<clock::ClockEvent>{{time, 0, 0xF8}}; };
  // The first delivery holds only part of a note, yet sends an event with nothing in it; the note
  // follows in the third, since each source has its own parsing state and 18's bytes do not break
  // in.
  const std::vector<Event> expected = {
      event::Messages{{{}, {}, 17}},
      event::Messages{{{message::ControlChange{0, 1, 5}}, clock_at(10), 18}},
      event::Messages{{{message::NoteOn{0, 60, 100}}, clock_at(10.5), 17}},
      event::Messages{{{}, clock_at(10.5), 18}},
      event::Messages{{{}, clock_at(10.75), 18}},
  };
  EXPECT_EQ(sent(), expected);
}

TEST(Input, SendsFromItsThreadAndStopsAtOnce) {
  auto world = std::make_shared<FakeMidiWorld>();
  world->set_sources({{{"17", "17"}, "Pads"}});
  auto [sender, receiver] = ov_host::unbounded_channel<Event>();
  // Declared before input, because the callback uses these on the input's thread until that has
  // stopped.
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  auto input = Input::start(EventSender(sender,
                                        [&] {
                                          std::lock_guard lock(mutex);
                                          ++wakes;
                                          woken.notify_all();
                                        }),
                            monotonic_seconds(), fake_midi_system(world));
  ASSERT_TRUE(input);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > 0; }));
  }
  EXPECT_EQ(receiver.drain(), (std::vector<Event>{event::Sources{{{"Pads", 17}}}}));
  ASSERT_TRUE(world->deliver("17", {0xB0, 7, 1}));

  input->reset();
  EXPECT_TRUE(world->connected().empty());
  const auto events = receiver.drain();
  // The message delivered before the reset is still in the queue, and the unchanged list was not
  // sent again.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<event::Messages>(events[0].value).result.messages,
            (std::vector<message::Message>{message::ControlChange{0, 7, 1}}));
}

TEST(Input, BytesAfterTheQueueIsGoneAreDropped) {
  auto world = std::make_shared<FakeMidiWorld>();
  world->set_sources({{{"17", "17"}, "Pads"}});
  auto [sender, receiver] = ov_host::unbounded_channel<Event>();
  auto system = fake_midi_system(world);
  Scanner scanner(*system, EventSender(sender), 0);
  scanner.scan();
  { auto gone = std::move(receiver); }
  // The connection outlives the receiver, so delivery still succeeds; the event has nowhere to go,
  // and the failed send must not reach the caller.
  EXPECT_TRUE(world->deliver("17", {0xB0, 7, 1}));
}

}  // namespace
}  // namespace ov_midi::input
