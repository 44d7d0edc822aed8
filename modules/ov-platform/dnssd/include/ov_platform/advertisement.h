// The OSC server's DNS-SD advertisement: the service "_osc._udp" named
// "Orvelune" on every interface, through the Avahi daemon. No Qt.
#pragma once

#include <ov_core/result.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ov_platform {

class Advertisement {
 public:
  // Advertises the UDP `port`; the error text when that is impossible, as
  // when no Avahi daemon runs. ("register" itself is a C++ keyword.)
  static ov_core::Result<Advertisement, std::string> register_service(std::uint16_t port);

  Advertisement(Advertisement&&) noexcept;
  Advertisement& operator=(Advertisement&&) noexcept;
  // Withdraws the service.
  ~Advertisement();

 private:
  struct Registration;
  explicit Advertisement(std::unique_ptr<Registration> registration);
  std::unique_ptr<Registration> registration_;
};

}  // namespace ov_platform
