// The OSC server: one UDP socket and the thread "orvelune-osc" that reads
// it, ticks every 50 ms and sends the replies the UI thread hands it. It
// knows nothing of routes or replies; everything it learns goes out as
// events, everything it is asked comes in as commands.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "ov_core/result.h"
#include "ov_osc/channel.h"
#include "ov_osc/codec.h"
#include "ov_osc/ip_address.h"
#include "ov_osc/message.h"

namespace ov_osc::server {

inline constexpr std::size_t kReceiveBufferBytes = 65'536;

namespace state {
struct Starting {
  bool operator==(const Starting&) const = default;
};
struct Listening {
  std::uint16_t port = 0;
  bool operator==(const Listening&) const = default;
};
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};
struct Stopped {
  bool operator==(const Stopped&) const = default;
};
}  // namespace state
using State = std::variant<state::Starting, state::Listening, state::Failed, state::Stopped>;

namespace event {
struct Status {
  State state;
};
// The messages of one datagram, never empty, and the sender's address (its
// port is not kept: replies go to the reply port).
struct Received {
  std::vector<Message> messages;
  IpAddress from;
};
struct Tick {};
}  // namespace event
using Event = std::variant<event::Status, event::Received, event::Tick>;

namespace command {
struct Send {
  codec::Bytes bytes;
  SocketAddress target;
};
struct Stop {};
}  // namespace command
using Command = std::variant<command::Send, command::Stop>;

// The operating system's failure: errno and its text.
struct OsError {
  int code = 0;
  std::string text;
};

class Server {
 public:
  // Binds 127.0.0.1 (loopback only) or every IPv4 interface and starts the
  // thread. Reports Starting first, and Failed with the user's text when
  // binding fails; other failures are returned without an event.
  static ov_core::Result<Server, OsError> start(std::uint16_t port, bool loopback_only, Sender<Event> events);

  Server(Server&& other) noexcept;
  Server& operator=(Server&&) noexcept;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  // Stops the thread and waits for it: nothing outlives its server.
  ~Server();

  // Encodes the messages and queues them as one datagram to `target`. An
  // encoding failure gives the codec's text; a loop that has ended gives
  // "channel closed". Failures of the send itself come later as events.
  ov_core::Result<void, std::string> send(const std::vector<Message>& messages, const SocketAddress& target) const;
  // Asks the loop to stop and waits for the thread to end; a second call
  // does nothing.
  void stop();

  const SocketAddress& address() const { return address_; }
  // Datagrams that held no readable message; they are dropped.
  std::uint64_t malformed_datagrams() const { return malformed_->load(); }

 private:
  Server(SocketAddress address, Sender<Command> commands, std::thread thread,
         std::shared_ptr<std::atomic<std::uint64_t>> malformed);

  SocketAddress address_;
  std::optional<Sender<Command>> commands_;
  std::thread thread_;
  std::shared_ptr<std::atomic<std::uint64_t>> malformed_;
};

}  // namespace ov_osc::server

namespace ov_osc::local_addresses {

// One IPv4 address of a network interface as the system lists it.
struct InterfaceAddress {
  std::string interface;
  std::array<std::uint8_t, 4> ipv4{};
  bool up = false;
  bool loopback = false;
};

// The addresses worth showing, from the system's list.
std::vector<std::string> choose(const std::vector<InterfaceAddress>& listed);

// The computer's IPv4 addresses for the user to type into another program:
// up, not loopback, not link-local; those of "en…" interfaces when there are
// any, else the others, in the system's order.
std::vector<std::string> local_addresses();

}  // namespace ov_osc::local_addresses
