// The agent server: HTTP/1.1 on the IPv4 loopback address, the endpoint /mcp
// (or /), the checks every request passes before its body is read, and at
// most 16 connections at a time. It runs on a runtime with one worker thread
// and reaches the UI thread only through the request queue. Its descriptors
// are close-on-exec: a program started meanwhile must not keep the port.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "ov_core/result.h"
#include "ov_mcp/request.h"

namespace ov_mcp::server {

inline constexpr std::size_t kMaxConnections = 16;
// The connections one peer user may hold at once. The owner's agents may take
// every permit; another user (where such peers are let in at all) only a few,
// so that they cannot shut the owner out.
inline constexpr std::size_t kMaxConnectionsOfOtherUser = 4;
inline constexpr std::uint64_t kMaxBody = 8'388'608;  // the largest request body
inline constexpr std::size_t kMaxBuffer = 8'454'144;  // a connection's buffer
inline constexpr std::string_view kEndpointPath = "/mcp";

struct Options {
  // From a connection's start, or from the first byte of a later request,
  // to the end of the request's headers.
  std::chrono::milliseconds header_read{10'000};
  // From the same start to the end of the request's body: one deadline that
  // a client sending a byte now and then does not push back.
  std::chrono::milliseconds request_read{30'000};
  // Waiting for the next request on an open connection, and writing an answer.
  std::chrono::milliseconds idle{60'000};
  // A connection from a process of another local user is answered 403 at
  // once, before it takes a permit: the server acts for the user who runs the
  // application, with their files.
  bool refuse_other_users = true;
};

// An event loop with one worker thread of its own; destroying it stops the
// loop and joins the thread.
class Runtime {
 public:
  static ov_core::Result<std::unique_ptr<Runtime>, std::string> create();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  struct Shared;
  const std::shared_ptr<Shared>& shared() const { return shared_; }

 private:
  Runtime() = default;
  std::shared_ptr<Shared> shared_;
};

class Server {
 public:
  // Binds 127.0.0.1:port (0: a port the system picks), then serves on the
  // runtime's thread; returns once the socket listens. The session text is
  // sent as Mcp-Session-Id with every response.
  static ov_core::Result<Server, std::error_code> start_with_session(Runtime& runtime, std::uint16_t port,
                                                                     std::string version, std::string session,
                                                                     RequestSender requests, Options options = {});

  Server(Server&&) noexcept;
  Server& operator=(Server&&) noexcept;
  // Without shutdown: the accept loop is told to stop; nothing waits.
  ~Server();

  // Stops accepting, aborts every connection (requests waiting for the UI
  // thread go unanswered) and returns once all of them have ended.
  void shutdown();

  // The port actually bound.
  std::uint16_t port() const { return port_; }

  struct State;

 private:
  Server(std::shared_ptr<State> state, std::uint16_t port) : state_(std::move(state)), port_(port) {}
  void stop();

  std::shared_ptr<State> state_;
  std::uint16_t port_ = 0;
};

// The loopback tests of the Host and Origin headers.
bool local_host(std::string_view value);
bool local_origin(std::string_view value);
// Every byte a horizontal tab or from 32 to 126.
bool visible_ascii(std::string_view value);
// Decimal digits, nothing else, that fit 64 unsigned bits.
std::optional<std::uint64_t> content_length(std::string_view value);

// The user owning the socket whose local end is `local` and remote end
// `remote` (IPv4 addresses in network byte order, host-order ports), read
// from a /proc/net/tcp or /proc/net/tcp6 table; none when it is not listed.
std::optional<std::uint32_t> socket_owner(std::string_view table, std::uint32_t local_address, std::uint16_t local_port,
                                          std::uint32_t remote_address, std::uint16_t remote_port);

}  // namespace ov_mcp::server
