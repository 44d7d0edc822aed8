/*
 * Registers the listening port with the platform's service discovery and returns a handle that
 * owns the advertisement, or the error when registration fails. The advertisement lives exactly as
 * long as that handle, so the bridge withdraws it by dropping the handle.
 */
#include "ov_osc/bridge.h"
#include "ov_platform/advertisement.h"

namespace ov_osc::bridge {
namespace {

class Advertised final : public Registration {
 public:
  explicit Advertised(ov_platform::Advertisement advertisement) : advertisement_(std::move(advertisement)) {}

 private:
  ov_platform::Advertisement advertisement_;
};

}  // namespace

Advertiser dns_sd_advertiser() {
  return [](std::uint16_t port) -> ov_core::Result<std::unique_ptr<Registration>, std::string> {
    auto advertisement = ov_platform::Advertisement::register_service(port);
    if (!advertisement) return ov_core::err(advertisement.error());
    return std::unique_ptr<Registration>(std::make_unique<Advertised>(std::move(*advertisement)));
  };
}

}  // namespace ov_osc::bridge
