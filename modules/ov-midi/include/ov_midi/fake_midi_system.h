// A MIDI system held in memory, for tests: they list sources, make steps
// fail and deliver bytes as a device would.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ov_midi/midi_system.h"

namespace ov_midi::input {

// Shared by a test and the systems made over it; safe from any thread.
class FakeMidiWorld {
 public:
  struct FakeSource {
    Endpoint endpoint;
    std::optional<std::string> name;  // none: the name cannot be read
  };

  void set_sources(std::vector<FakeSource> sources);
  // `why`: what the system says of the failure.
  void set_discovery_fails(bool fails, std::string why = {});
  // The next connections to that key fail at that step.
  void set_connect_failure(const std::string& key, std::optional<ConnectFailure> failure);

  // Delivers bytes from a connected source on the calling thread; false
  // when no connection to it is open.
  bool deliver(const std::string& key, const std::vector<std::uint8_t>& bytes, std::uint64_t timestamp_us = 0);
  // The keys with an open connection, sorted.
  std::vector<std::string> connected() const;

 private:
  friend class FakeMidiSystem;
  friend class FakeConnection;

  mutable std::mutex mutex_;
  std::vector<FakeSource> sources_;
  bool discovery_fails_ = false;
  std::string discovery_failure_;
  std::map<std::string, ConnectFailure> connect_failures_;
  std::map<std::string, Delivery> connections_;
};

std::unique_ptr<MidiSystem> fake_midi_system(std::shared_ptr<FakeMidiWorld> world);

}  // namespace ov_midi::input
