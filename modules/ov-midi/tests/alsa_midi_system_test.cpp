/*
 * Tests the ALSA MidiSystem against the machine's own sequencer. The first test creates a client
 * with one port, finds and connects it through the system, sends a controller event and checks the
 * bytes and stamp that reach the callback. The second covers a machine without a sequencer, so the
 * two tests skip under opposite conditions.
 */
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "ov_midi/alsa_midi_system.h"
#include "ov_midi/input.h"

namespace ov_midi::input {
namespace {

// Why this machine has no sequencer to test with: the device is absent (the
// kernel has no snd-seq, or a container does not pass /dev/snd on), or it is
// there and this user may not open it.
std::string missing_sequencer() {
  constexpr const char* kDevice = "/dev/snd/seq";
  const int error = ::access(kDevice, R_OK | W_OK) == 0 ? 0 : errno;
  if (error == ENOENT)
    return std::string(kDevice) + " does not exist: the kernel's ALSA sequencer (snd-seq) is not loaded or not "
           "passed to this machine";
  return std::string(kDevice) + " cannot be opened for reading and writing: " + std::strerror(error);
}

TEST(AlsaMidiSystem, ListsAndReadsASequencerSource) {
  if (!alsa_sequencer_available()) GTEST_SKIP() << missing_sequencer();

  // A source of our own: a client with one readable port.
  snd_seq_t* device = nullptr;
  ASSERT_GE(snd_seq_open(&device, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
  snd_seq_set_client_name(device, "Orvelune test device");
  // The two capabilities let other clients read from this port and subscribe to it.
  const int port = snd_seq_create_simple_port(device, "Knobs", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC);
  ASSERT_GE(port, 0);
  // Source keys are expected as client and port number, in the form "128:0".
  const std::string key = std::to_string(snd_seq_client_id(device)) + ":" + std::to_string(port);

  auto system = alsa_midi_system();
  ASSERT_TRUE(system->open_discovery());
  const auto sources = system->sources();
  const auto found = std::find_if(sources.begin(), sources.end(), [&](const Endpoint& e) { return e.key == key; });
  ASSERT_NE(found, sources.end());
  EXPECT_EQ(found->identity_text, "Orvelune test device:Knobs");
  EXPECT_EQ(system->display_name(*found), "Orvelune test device:Knobs");

  std::mutex mutex;
  std::vector<std::uint8_t> bytes;
  std::uint64_t stamp = 0;
  // The callback refers to mutex, bytes and stamp, which are declared before the connection and
  // therefore outlive it. Appending allows a message to come in pieces.
  auto connection = system->connect(*found, [&](std::span<const std::uint8_t> unit, std::uint64_t time) {
    std::lock_guard lock(mutex);
    bytes.insert(bytes.end(), unit.begin(), unit.end());
    stamp = time;
  });
  ASSERT_TRUE(connection);

  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_seq_ev_set_source(&event, port);
  // Addresses the event to the port's subscribers, so it arrives only if connect made a
  // subscription.
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  snd_seq_ev_set_controller(&event, 2, 74, 100);
  snd_seq_event_output_direct(device, &event);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Delivery is asynchronous, so this polls for up to five seconds; after a timeout the comparison
  // below fails and shows what did arrive.
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(mutex);
      if (bytes.size() >= 3) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::lock_guard lock(mutex);
  // 0xB2 is a control change on channel 2, counted from 0.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xB2, 74, 100}));
  // The stamp must be microseconds on the monotonic clock; another epoch would miss by far more
  // than the tolerance.
  EXPECT_NEAR(static_cast<double>(stamp) / 1e6, monotonic_seconds(), 5.0);
  snd_seq_close(device);
}

TEST(AlsaMidiSystem, WithoutASequencerDiscoveryFails) {
  if (alsa_sequencer_available()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  EXPECT_FALSE(alsa_midi_system()->open_discovery());
}

}  // namespace
}  // namespace ov_midi::input
