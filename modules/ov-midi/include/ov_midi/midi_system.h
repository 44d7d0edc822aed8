// What MIDI input needs of the system's MIDI service. The ALSA sequencer
// backend serves the application; a fake serves the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov_core/result.h"

namespace ov_midi::input {

// One source endpoint as the system lists it.
struct Endpoint {
  // Names the endpoint for as long as it exists.
  std::string key;
  // What the source's identity is derived from (identity_of_key).
  std::string identity_text;
  bool operator==(const Endpoint&) const = default;
};

// Called on the system's delivery thread with a unit of bytes and its time
// stamp in microseconds of CLOCK_MONOTONIC; 0 when the system gave none.
using Delivery = std::function<void(std::span<const std::uint8_t> bytes, std::uint64_t timestamp_us)>;

// An open connection to one source; dropping it disconnects, and no
// delivery for it starts afterwards.
class Connection {
 public:
  virtual ~Connection() = default;
};

enum class ConnectFailure : std::uint8_t {
  Client,   // the connection's client could not be made
  Port,     // its input port could not be made
  Connect,  // the port could not be connected to the source
};

// Used from the input thread only; deliveries come from the system's own
// thread.
class MidiSystem {
 public:
  virtual ~MidiSystem() = default;

  // Makes the discovery client unless it exists; false when it cannot be made.
  virtual bool open_discovery() = 0;
  // After a failed open_discovery, why it failed, as a person can act on it;
  // empty when the system cannot say.
  virtual std::string why_closed() const { return {}; }
  // The sources in the system's order.
  virtual std::vector<Endpoint> sources() = 0;
  // None when the name cannot be read.
  virtual std::optional<std::string> display_name(const Endpoint& endpoint) = 0;
  virtual ov_core::Result<std::unique_ptr<Connection>, ConnectFailure> connect(const Endpoint& endpoint,
                                                                               Delivery delivery) = 0;
};

}  // namespace ov_midi::input
