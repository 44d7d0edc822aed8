/*
 * Runs a UDP socket on a thread of its own and connects it to the program through two channels:
 * events flow out, commands flow in. The thread waits in poll for datagrams, a 50 ms timer and an
 * eventfd that signals queued commands. Starting binds the socket on the caller's thread, so a
 * bind error comes back directly, and only then hands everything to the loop. Stopping queues a
 * stop command and joins the thread, so the socket is closed once it returns.
 */
#include "ov_osc/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "ov_fs/os_error.h"

namespace ov_osc::server {
namespace {

constexpr long kTickNanoseconds = 50'000'000;
// Datagrams read in one turn of the loop before ticks and commands get theirs.
constexpr int kDatagramsPerTurn = 64;

// Owns one file descriptor and closes it exactly once. A value of -1 means that it owns none,
// which is also the state after being moved from.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    // The swap leaves the old descriptor with the other object, whose destructor closes it.
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

OsError os_error(int code) { return {code, ov_fs::os_error_text(code)}; }

// A port already in use gets a message of its own; other errors show the system's text.
std::string bind_failure_text(std::uint16_t port, int code) {
  if (code == EADDRINUSE) return "Port " + std::to_string(port) + " is in use by another app.";
  return "Can't listen on port " + std::to_string(port) + ": " + ov_fs::os_error_text(code);
}

// The family in the filled-in address decides how it is read. The bytes are copied as they are,
// since both sides keep network order.
IpAddress sender_ip(const sockaddr_storage& from) {
  if (from.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(from);
    std::array<std::uint8_t, 16> bytes;
    std::memcpy(bytes.data(), &v6.sin6_addr, 16);
    return IpAddress::v6(bytes);
  }
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(from);
  std::array<std::uint8_t, 4> octets;
  std::memcpy(octets.data(), &v4.sin_addr, 4);
  return IpAddress::v4(octets);
}

// Fills in the address and returns the length that belongs to its family, which sendto needs. The
// port is converted to network order; the address bytes already have it.
socklen_t target_address(const SocketAddress& target, sockaddr_storage& out) {
  std::memset(&out, 0, sizeof out);
  if (target.ip.family() == IpAddress::Family::V4) {
    auto& v4 = reinterpret_cast<sockaddr_in&>(out);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(target.port);
    std::memcpy(&v4.sin_addr, target.ip.bytes().data(), 4);
    return sizeof(sockaddr_in);
  }
  auto& v6 = reinterpret_cast<sockaddr_in6&>(out);
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(target.port);
  std::memcpy(&v6.sin6_addr, target.ip.bytes().data(), 16);
  return sizeof(sockaddr_in6);
}

// Everything the thread owns; it ends with the thread.
class Loop {
 public:
  Loop(Fd socket, Fd timer, std::shared_ptr<Fd> wake, std::uint16_t port, Sender<Event> events,
       Receiver<Command> commands, std::shared_ptr<std::atomic<std::uint64_t>> malformed)
      : socket_(std::move(socket)),
        timer_(std::move(timer)),
        wake_(std::move(wake)),
        port_(port),
        events_(std::move(events)),
        commands_(std::move(commands)),
        malformed_(std::move(malformed)) {}

  void run() {
    pthread_setname_np(pthread_self(), "orvelune-osc");
    // Sent before the first read, so the listener hears of the listening state ahead of any
    // message or tick from this loop.
    events_.send(event::Status{state::Listening{port_}});
    // The buffer is allocated once and reused for each datagram.
    buffer_.assign(kReceiveBufferBytes, 0);
    // The first tick at once, then every 50 ms; expirations missed while the
    // loop was busy are read as one.
    const itimerspec period{{0, kTickNanoseconds}, {0, 1}};
    // The first expiry is one nanosecond instead of zero because a zero value would disarm the
    // timer.
    timerfd_settime(timer_.get(), 0, &period, nullptr);
    while (turn()) {
    }
    events_.send(event::Status{state::Stopped{}});
  }

 private:
  // False when the loop must stop.
  bool turn() {
    // The positions in this array are used below: 0 is the socket, 1 the wake signal and 2 the
    // timer.
    pollfd fds[3] = {{socket_.get(), POLLIN, 0}, {wake_->get(), POLLIN, 0}, {timer_.get(), POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      // A signal can interrupt the wait without anything being wrong, so the loop simply takes
      // another turn.
      if (errno == EINTR) return true;
      return fail(errno);
    }
    if (fds[2].revents & POLLIN) {
      std::uint64_t expirations = 0;
      // Reading resets the expiration count; without it poll would return at once for the same
      // expiry. A failed send means that the events can no longer be delivered, so the loop ends.
      if (::read(timer_.get(), &expirations, sizeof expirations) > 0 && !events_.send(event::Tick{})) return false;
    }
    // POLLERR is included so that a pending socket error is picked up by recvfrom instead of
    // waking poll again and again.
    if (fds[0].revents & (POLLIN | POLLERR))
      if (!receive()) return false;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      // The wake counter is cleared before the commands are served. A command queued after this
      // read raises it again and wakes the next poll, so none is left waiting unnoticed.
      [[maybe_unused]] auto read = ::read(wake_->get(), &count, sizeof count);
    }
    return serve_commands();
  }

  bool receive() {
    // The limit keeps a steady stream of datagrams from starving ticks and commands. Anything left
    // over is still readable and makes the next poll return at once.
    for (int i = 0; i < kDatagramsPerTurn; ++i) {
      sockaddr_storage from{};
      socklen_t from_length = sizeof from;
      const ssize_t n = ::recvfrom(socket_.get(), buffer_.data(), buffer_.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &from_length);
      if (n < 0) {
        // On a non-blocking socket these codes mean that the queue is empty or the call was
        // interrupted, so the turn goes on normally.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        fail(errno);
        return false;
      }
      std::vector<Message> messages;
      codec::packet(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(n)), 0, messages);
      // A datagram that yields no messages is counted and skipped; it does not end the loop.
      if (messages.empty()) {
        malformed_->fetch_add(1);
        continue;
      }
      if (!events_.send(event::Received{std::move(messages), sender_ip(from)})) return false;
    }
    return true;
  }

  // Handles all queued commands in order, since one wake signal can stand for several of them. It
  // returns false on a stop command or when the channel is closed, which ends the loop.
  bool serve_commands() {
    for (;;) {
      std::optional<Command> command;
      switch (commands_.try_receive(command)) {
        case Receiver<Command>::Status::Empty:
          return true;
        case Receiver<Command>::Status::Closed:
          return false;
        case Receiver<Command>::Status::Item:
          break;
      }
      // Sends queued ahead of the stop are still handled, while anything behind it is not.
      if (std::holds_alternative<command::Stop>(*command)) return false;
      send(std::get<command::Send>(*command));
    }
  }

  void send(const command::Send& request) {
    sockaddr_storage target;
    const socklen_t length = target_address(request.target, target);
    for (;;) {
      if (::sendto(socket_.get(), request.bytes.data(), request.bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(&target), length) >= 0)
        return;
      // An interrupted call is repeated with the same datagram.
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd writable{socket_.get(), POLLOUT, 0};
        ::poll(&writable, 1, -1);
        continue;
      }
      fail(errno);
      return;
    }
  }

  // Reports the error and returns false, so that a caller can leave the loop with a single
  // statement.
  bool fail(int code) {
    events_.send(event::Status{state::Failed{ov_fs::os_error_text(code)}});
    return false;
  }

  Fd socket_;
  Fd timer_;
  // Shared with the command sender's callback, so the descriptor stays open for as long as either
  // side may use it.
  std::shared_ptr<Fd> wake_;
  std::uint16_t port_;
  Sender<Event> events_;
  Receiver<Command> commands_;
  std::shared_ptr<std::atomic<std::uint64_t>> malformed_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

ov_core::Result<Server, OsError> Server::start(std::uint16_t port, bool loopback_only, Sender<Event> events) {
  events.send(event::Status{state::Starting{}});

  Fd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_port = htons(port);
  bound.sin_addr.s_addr = htonl(loopback_only ? INADDR_LOOPBACK : INADDR_ANY);
  if (socket.get() < 0 || ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
    // errno is saved first because the calls that follow may overwrite it.
    const int code = errno;
    events.send(event::Status{state::Failed{bind_failure_text(port, code)}});
    return ov_core::err(os_error(code));
  }

  const int flags = ::fcntl(socket.get(), F_GETFL);
  socklen_t length = sizeof bound;
  // The socket must not block, because receive() reads until nothing is left. getsockname then
  // supplies the actual port, which matters when port 0 asked the system to choose one.
  if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0 ||
      ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0)
    return ov_core::err(os_error(errno));
  std::array<std::uint8_t, 4> octets;
  std::memcpy(octets.data(), &bound.sin_addr, 4);
  const SocketAddress address{IpAddress::v4(octets), ntohs(bound.sin_port)};

  Fd timer(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
  if (timer.get() < 0) return ov_core::err(os_error(errno));
  auto wake = std::make_shared<Fd>(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (wake->get() < 0) return ov_core::err(os_error(errno));
  // poll cannot watch the channel itself, so this callback writes to the eventfd to signal a
  // command.
  auto [commands, command_receiver] = unbounded_channel<Command>([wake] {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake->get(), &one, sizeof one);
  });

  auto malformed = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto loop = std::make_unique<Loop>(std::move(socket), std::move(timer), wake, address.port, std::move(events),
                                     std::move(command_receiver), malformed);
  std::thread thread;
  try {
    thread = std::thread([loop = std::move(loop)]() mutable {
      loop->run();
      // The loop is destroyed on its own thread, so its socket and timer are closed before a join
      // returns.
      loop.reset();
    });
  } catch (const std::system_error& error) {
    return ov_core::err(os_error(error.code().value()));
  }
  return Server(address, std::move(commands), std::move(thread), std::move(malformed));
}

Server::Server(SocketAddress address, Sender<Command> commands, std::thread thread,
               std::shared_ptr<std::atomic<std::uint64_t>> malformed)
    : address_(address), commands_(std::move(commands)), thread_(std::move(thread)), malformed_(std::move(malformed)) {}

Server::Server(Server&& other) noexcept
    : address_(other.address_),
      commands_(std::move(other.commands_)),
      thread_(std::move(other.thread_)),
      malformed_(other.malformed_) {
  // A moved-from optional still holds a value, so it is cleared; otherwise the other object's
  // stop() would send through a moved-from sender.
  other.commands_.reset();
}

Server& Server::operator=(Server&& other) noexcept {
  if (this != &other) {
    // The running thread is stopped first, because assigning to a joinable std::thread terminates
    // the program.
    stop();
    address_ = other.address_;
    commands_ = std::move(other.commands_);
    other.commands_.reset();
    thread_ = std::move(other.thread_);
    malformed_ = other.malformed_;
  }
  return *this;
}

Server::~Server() { stop(); }

// Encodes on the caller's thread and queues the bytes. Success means that they were queued, not
// that they have been sent; a stopped server returns an error.
ov_core::Result<void, std::string> Server::send(const std::vector<Message>& messages,
                                                const SocketAddress& target) const {
  auto bytes = encode(messages);
  if (!bytes) return ov_core::err(bytes.error());
  if (!commands_ || !commands_->send(command::Send{std::move(*bytes), target}))
    return ov_core::err(std::string("channel closed"));
  return {};
}

// The stop command goes out before the join, which would otherwise wait for a loop that has no
// reason to end. A second call does nothing, so the destructor may follow an explicit stop. It
// must not run on the loop's own thread, which cannot join itself.
void Server::stop() {
  if (commands_) {
    commands_->send(command::Stop{});
    commands_.reset();
  }
  if (thread_.joinable()) thread_.join();
}

}  // namespace ov_osc::server
