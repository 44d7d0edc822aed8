/*
 * Builds OSC packets byte by byte and carries datagrams over IPv4 loopback sockets, so that tests
 * control exactly what arrives. The builders return plain byte vectors that nest: texts and
 * numbers are joined into messages, and finished messages go into a bundle. Numbers are written
 * big-endian, and texts and blobs are padded to four bytes, as OSC requires.
 */
#include "osc_bytes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <stdexcept>

namespace ov_osc::testing {
namespace {

// Port and address go in network byte order. Port 0 lets the system pick a free one.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

Bytes bytes(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// Adds neither a closing zero nor padding; str does both.
Bytes raw(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes str(std::string_view text) {
  Bytes out = raw(text);
  // The loop body runs first because an OSC string ends in at least one zero: "abc" takes 4 bytes,
  // "abcd" takes 8.
  do out.push_back(0);
  while (out.size() % 4 != 0);
  return out;
}

// Shifting puts the highest byte first whatever the byte order of the host: 1 becomes 0, 0, 0, 1.
Bytes u32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}
Bytes i32(std::int32_t value) { return u32(static_cast<std::uint32_t>(value)); }
// Sends the bit pattern and not a converted number: 1.0f is 3F 80 00 00.
Bytes f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }
Bytes i64(std::int64_t value) {
  // Split as unsigned into two words, high word first: 4294967298 gives 1 and then 2.
  const auto v = static_cast<std::uint64_t>(value);
  return bytes({u32(static_cast<std::uint32_t>(v >> 32)), u32(static_cast<std::uint32_t>(v))});
}
Bytes f64(double value) { return i64(std::bit_cast<std::int64_t>(value)); }

Bytes blob(const Bytes& payload) {
  // The size counts the payload without its padding: three bytes give size 3 and 4 + 3 + 1 = 8
  // bytes in all.
  Bytes out = bytes({u32(static_cast<std::uint32_t>(payload.size())), payload});
  while (out.size() % 4 != 0) out.push_back(0);
  return out;
}

Bytes bundle(const std::vector<Bytes>& elements, std::uint64_t time_tag) {
  // The length 8 is given because the closing zero belongs to the header; without it the view
  // would end before that zero.
  Bytes out = bytes({raw(std::string_view("#bundle\0", 8)), i64(static_cast<std::int64_t>(time_tag))});
  for (const Bytes& element : elements) {
    const Bytes size = u32(static_cast<std::uint32_t>(element.size()));
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), element.begin(), element.end());
  }
  return out;
}

// The probe gives the port up on return, so the number says only that it was free during the call.
std::uint16_t free_udp_port() {
  UdpReceiver probe;
  return probe.port();
}

void send_datagram(std::uint16_t port, const Bytes& datagram) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in target = loopback(port);
  const auto sent = ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                             sizeof target);
  ::close(fd);
  // Checked after the close, so the socket is released before the throw. Success means the
  // datagram was handed over, not that anyone received it.
  if (sent != static_cast<ssize_t>(datagram.size())) throw std::runtime_error("datagram not sent");
}

bool udp_port_taken(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  // Any failure of bind counts as taken, whatever its cause.
  const bool taken = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
  ::close(fd);
  return taken;
}

UdpReceiver::UdpReceiver() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  // Bound to port 0, so getsockname has to be asked which port the system chose.
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no UDP port");
  port_ = ntohs(address.sin_port);
}

UdpReceiver::~UdpReceiver() { ::close(fd_); }

// A time-out and an error both give nullopt, while an empty datagram gives an empty Bytes.
std::optional<Bytes> UdpReceiver::receive(std::chrono::milliseconds wait) {
  pollfd readable{fd_, POLLIN, 0};
  if (::poll(&readable, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
  // Larger than any UDP payload over IPv4, so recv does not cut a datagram short.
  Bytes buffer(65'536);
  const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
  if (n < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

}  // namespace ov_osc::testing
