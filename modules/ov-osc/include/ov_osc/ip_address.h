// IP addresses of OSC peers, IPv4 or IPv6, without the socket headers.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov_osc {

class IpAddress {
 public:
  enum class Family : std::uint8_t { V4, V6 };

  IpAddress() = default;
  static IpAddress v4(std::array<std::uint8_t, 4> octets);
  // An IPv4-mapped address (::ffff:a.b.c.d) becomes the IPv4 address.
  static IpAddress v6(const std::array<std::uint8_t, 16>& bytes);
  // Dotted decimal or the IPv6 text form; none for anything else.
  static std::optional<IpAddress> parse(std::string_view text);

  Family family() const { return family_; }
  // The four octets of an IPv4 address, or the sixteen bytes of an IPv6 one.
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  // Dotted decimal for IPv4, the usual compressed form for IPv6.
  std::string text() const;

  // Loopback, private (10/8, 172.16/12, 192.168/16, fc00::/7) or link-local
  // (169.254/16, fe80::/10): the only places replies may go, so that a
  // forged sender cannot aim them at a host elsewhere on the internet.
  bool is_local_scope() const;

  auto operator<=>(const IpAddress&) const = default;

 private:
  Family family_ = Family::V4;
  std::array<std::uint8_t, 16> bytes_{};
};

struct SocketAddress {
  IpAddress ip;
  std::uint16_t port = 0;

  auto operator<=>(const SocketAddress&) const = default;
};

}  // namespace ov_osc
