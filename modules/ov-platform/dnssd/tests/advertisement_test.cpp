#include <ov_platform/advertisement.h>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <ov_testing/environment.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ov_platform {
namespace {

// The Avahi client reaches its daemon over the system bus; a bus address
// where nothing listens stands for a machine without the daemon.
TEST(AdvertisementTest, WithoutADaemonDiscoveryIsUnavailableWithTheReason) {
  ov_testing::Environment bus("DBUS_SYSTEM_BUS_ADDRESS");
  bus.set("unix:path=/nonexistent/orvelune-test-bus");
  const auto advertisement = Advertisement::register_service(9000);
  ASSERT_FALSE(advertisement.ok());
  EXPECT_EQ(advertisement.error(), "Avahi OSC registration failed (-26: Daemon not running)");
}

// What a peer on the network finds: "_osc._udp" services by name, with the
// port each one resolves to.
class OscBrowser {
 public:
  OscBrowser() : poll_(avahi_simple_poll_new()) {
    int error = 0;
    client_ = avahi_client_new(avahi_simple_poll_get(poll_), AvahiClientFlags(0), nullptr, nullptr, &error);
    if (client_ == nullptr) {
      why_ = avahi_strerror(error);
      return;
    }
    browser_ = avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, "_osc._udp", nullptr,
                                         AvahiLookupFlags(0), on_browse, this);
  }
  ~OscBrowser() {
    if (client_ != nullptr) avahi_client_free(client_);
    avahi_simple_poll_free(poll_);
  }

  bool connected() const { return browser_ != nullptr; }
  const std::string& why() const { return why_; }
  const std::map<std::string, int>& services() const { return services_; }

  // Turns the client's loop until `done` holds, for at most ten seconds.
  bool wait_until(const std::function<bool(const std::map<std::string, int>&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(services_)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      avahi_simple_poll_iterate(poll_, 100);
    }
    return true;
  }

 private:
  static void on_browse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                        AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                        AvahiLookupResultFlags, void* data) {
    auto* self = static_cast<OscBrowser*>(data);
    if (event == AVAHI_BROWSER_NEW) {
      avahi_service_resolver_new(self->client_, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                 AvahiLookupFlags(0), on_resolve, self);
    } else if (event == AVAHI_BROWSER_REMOVE) {
      self->services_.erase(name);
    }
  }

  static void on_resolve(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char* name, const char*, const char*, const char*, const AvahiAddress*,
                         uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* data) {
    if (event == AVAHI_RESOLVER_FOUND) static_cast<OscBrowser*>(data)->services_[name] = port;
    avahi_service_resolver_free(resolver);
  }

  AvahiSimplePoll* poll_;
  AvahiClient* client_ = nullptr;
  AvahiServiceBrowser* browser_ = nullptr;
  std::string why_ = "no browser";
  std::map<std::string, int> services_;
};

// Needs an Avahi daemon on the system bus, as a desktop has; starting one
// here would take root and the daemon's fixed run-time paths.
TEST(AdvertisementTest, IsFoundWhileRegisteredAndWithdrawnWhenReleased) {
  OscBrowser browser;
  if (!browser.connected()) GTEST_SKIP() << "no Avahi daemon to advertise with (" << browser.why() << ")";
  const int port = 40000 + int(getpid() % 20000);
  const auto found = [](int wanted) {
    return [wanted](const std::map<std::string, int>& services) {
      for (const auto& [name, port] : services) {
        if (port == wanted && name.rfind("Orvelune", 0) == 0) return true;
      }
      return false;
    };
  };

  using Registered = ov_core::Result<Advertisement, std::string>;
  std::optional<Registered> first = Advertisement::register_service(std::uint16_t(port));
  ASSERT_TRUE(first->ok()) << first->error();
  EXPECT_TRUE(browser.wait_until(found(port)));
  // A second instance on the machine takes the next free name.
  std::optional<Registered> second = Advertisement::register_service(std::uint16_t(port + 1));
  ASSERT_TRUE(second->ok()) << second->error();
  EXPECT_TRUE(browser.wait_until(found(port + 1)));

  first.reset();
  EXPECT_TRUE(browser.wait_until([&](const auto& services) { return !found(port)(services); }));
  EXPECT_TRUE(found(port + 1)(browser.services()));
}

}  // namespace
}  // namespace ov_platform
