// OSC packets written byte by byte, without the codec under test, and the
// UDP ends a test talks through: a small sender and a receiver of replies.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov_osc::testing {

using Bytes = std::vector<std::uint8_t>;

// Concatenation of byte pieces: bytes({str("/x"), tags(",f"), f32(1.5f)}).
Bytes bytes(std::initializer_list<Bytes> pieces);
// The characters as they are, no terminator.
Bytes raw(std::string_view text);
// The text with its zero terminator and padding.
Bytes str(std::string_view text);
Bytes i32(std::int32_t value);
Bytes u32(std::uint32_t value);
Bytes f32(float value);
Bytes i64(std::int64_t value);
Bytes f64(double value);
Bytes blob(const Bytes& payload);
// "#bundle", the time tag and each element with its size.
Bytes bundle(const std::vector<Bytes>& elements, std::uint64_t time_tag = 1);

// A free UDP port on 127.0.0.1 at the time of asking.
std::uint16_t free_udp_port();
// Sends one datagram to 127.0.0.1:port.
void send_datagram(std::uint16_t port, const Bytes& datagram);
// Whether something is bound to the UDP port on 127.0.0.1.
bool udp_port_taken(std::uint16_t port);

// A UDP socket bound to 127.0.0.1 on a port of the system's choosing.
class UdpReceiver {
 public:
  UdpReceiver();
  ~UdpReceiver();
  UdpReceiver(const UdpReceiver&) = delete;
  UdpReceiver& operator=(const UdpReceiver&) = delete;

  std::uint16_t port() const { return port_; }
  // The next datagram, or none when nothing came within `wait`.
  std::optional<Bytes> receive(std::chrono::milliseconds wait);

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace ov_osc::testing
