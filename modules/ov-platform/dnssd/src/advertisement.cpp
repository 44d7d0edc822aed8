#include <ov_platform/advertisement.h>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

namespace ov_platform {
namespace {

constexpr const char* kServiceName = "Orvelune";
constexpr const char* kServiceType = "_osc._udp";

std::string failure(const char* what, int error) {
  return std::string("Avahi OSC ") + what + " failed (" + std::to_string(error) + ": " + avahi_strerror(error) + ")";
}

}  // namespace

// The client's callbacks run on the poll's thread once it is started; before
// that, and while it is being stopped, only the owner's thread touches this.
struct Advertisement::Registration {
  explicit Registration(std::uint16_t port) : port(port) {}

  ~Registration() {
    // Stopping waits for the poll's thread; freeing the client withdraws
    // the service.
    if (poll != nullptr) avahi_threaded_poll_stop(poll);
    if (client != nullptr) avahi_client_free(client);
    if (poll != nullptr) avahi_threaded_poll_free(poll);
    avahi_free(name);
  }

  static void on_client(AvahiClient* client, AvahiClientState state, void* data) {
    auto* self = static_cast<Registration*>(data);
    self->client = client;
    if (!self->scheduled) return;  // register_service looks at the first state itself
    if (state == AVAHI_CLIENT_S_RUNNING) {
      self->publish();
    } else if ((state == AVAHI_CLIENT_S_COLLISION || state == AVAHI_CLIENT_S_REGISTERING) && self->group != nullptr) {
      // The host's own name is being (re)established; publish again once
      // it runs.
      avahi_entry_group_reset(self->group);
    }
  }

  static void on_group(AvahiEntryGroup*, AvahiEntryGroupState state, void* data) {
    auto* self = static_cast<Registration*>(data);
    if (state != AVAHI_ENTRY_GROUP_COLLISION) return;
    // Another machine advertises the name: take the next one, "Orvelune #2" …
    self->rename();
    avahi_entry_group_reset(self->group);
    self->publish();
  }

  void rename() {
    char* next = avahi_alternative_service_name(name);
    avahi_free(name);
    name = next;
  }

  // 0, an Avahi error, or 1 when Avahi gave no entry group.
  int publish() {
    if (group == nullptr) {
      group = avahi_entry_group_new(client, on_group, this);
      if (group == nullptr) return 1;
    }
    if (!avahi_entry_group_is_empty(group)) return 0;
    for (;;) {
      const int added = avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                      name, kServiceType, nullptr, nullptr, port, nullptr);
      if (added != AVAHI_ERR_COLLISION) {
        if (added < 0) return added;
        break;
      }
      rename();
    }
    return avahi_entry_group_commit(group);
  }

  std::uint16_t port;
  char* name = avahi_strdup(kServiceName);
  AvahiThreadedPoll* poll = nullptr;
  AvahiClient* client = nullptr;
  AvahiEntryGroup* group = nullptr;
  bool scheduled = false;
};

ov_core::Result<Advertisement, std::string> Advertisement::register_service(std::uint16_t port) {
  auto registration = std::make_unique<Registration>(port);
  registration->poll = avahi_threaded_poll_new();
  if (registration->poll == nullptr) return ov_core::err(failure("scheduling", AVAHI_ERR_NO_MEMORY));
  int error = 0;
  AvahiClient* client = avahi_client_new(avahi_threaded_poll_get(registration->poll), AvahiClientFlags(0),
                                         Registration::on_client, registration.get(), &error);
  if (client == nullptr) return ov_core::err(failure("registration", error));
  registration->client = client;
  // A daemon still establishing the host's name publishes once it runs.
  if (avahi_client_get_state(client) == AVAHI_CLIENT_S_RUNNING) {
    const int published = registration->publish();
    if (published == 1) return ov_core::err(std::string("Avahi returned no service"));
    if (published < 0) return ov_core::err(failure("registration", published));
  }
  registration->scheduled = true;
  if (const int started = avahi_threaded_poll_start(registration->poll); started < 0) {
    registration->scheduled = false;
    return ov_core::err(failure("scheduling", started));
  }
  return Advertisement(std::move(registration));
}

Advertisement::Advertisement(std::unique_ptr<Registration> registration) : registration_(std::move(registration)) {}
Advertisement::Advertisement(Advertisement&&) noexcept = default;
Advertisement& Advertisement::operator=(Advertisement&&) noexcept = default;
Advertisement::~Advertisement() = default;

}  // namespace ov_platform
