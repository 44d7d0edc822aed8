#include <ov_platform/advertisement.h>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <ov_testing/environment.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

// An Avahi daemon of the test's own on a private system bus, stopped with
// the object. The daemon keeps its process-id file in a fixed folder it may
// only write as root, so elsewhere, and where a daemon runs already, it does
// not start; `why()` then says what stopped it.
class PrivateAvahi {
 public:
  PrivateAvahi() {
    char folder[] = "/tmp/ovt-avahi-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
      why_ = std::string("no folder for the bus: ") + std::strerror(errno);
      return;
    }
    folder_ = folder;
    const std::string bus = folder_ + "/bus";
    write(folder_ + "/bus.conf",
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig><type>system</type><listen>unix:path=" + bus + "</listen><auth>EXTERNAL</auth>"
          "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
          "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
    // Only what the test needs: no wide-area lookups, no services of the
    // system's own.
    write(folder_ + "/avahi.conf", "[server]\nuse-ipv6=no\nenable-dbus=yes\n[wide-area]\nenable-wide-area=no\n");
    bus_ = spawn({"dbus-daemon", "--nofork", "--config-file=" + folder_ + "/bus.conf"}, folder_ + "/bus.log", {});
    if (bus_ <= 0 || !wait_for([&] { return ::access(bus.c_str(), F_OK) == 0; })) {
      why_ = "the private bus did not start: " + last_line(folder_ + "/bus.log");
      return;
    }
    address_ = "unix:path=" + bus;
    daemon_ = spawn({"avahi-daemon", "--no-drop-root", "--no-chroot", "--no-rlimits", "-f", folder_ + "/avahi.conf"},
                    folder_ + "/avahi.log", "DBUS_SYSTEM_BUS_ADDRESS=" + address_);
    const auto started = [&] {
      std::ifstream in(folder_ + "/avahi.log");
      const std::string log{std::istreambuf_iterator<char>(in), {}};
      return log.find("Server startup complete") != std::string::npos;
    };
    if (daemon_ <= 0 || !wait_for(started)) {
      why_ = "avahi-daemon did not start: " + last_line(folder_ + "/avahi.log");
      address_.clear();
    }
  }
  ~PrivateAvahi() {
    for (pid_t pid : {daemon_, bus_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  PrivateAvahi(const PrivateAvahi&) = delete;
  PrivateAvahi& operator=(const PrivateAvahi&) = delete;

  // The bus to reach the daemon on; empty when it did not start.
  const std::string& address() const { return address_; }
  const std::string& why() const { return why_; }

 private:
  static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string last_line(const std::string& path) {
    std::ifstream in(path);
    std::string line, last = "(no output)";
    while (std::getline(in, line))
      if (!line.empty()) last = line;
    return last;
  }
  // A bound for a machine whose cores are all busy.
  static bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 2400; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  static pid_t spawn(const std::vector<std::string>& words, const std::string& log, const std::string& variable) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    if (!variable.empty()) environment.push_back(variable);
    std::vector<char*> argv, envp;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
  }

  std::string folder_;
  std::string address_;
  std::string why_;
  pid_t bus_ = -1;
  pid_t daemon_ = -1;
};

// With the test's own daemon where one can start, else the system's, as a
// desktop has. The D-Bus library reads the system bus's address once a
// process, so each case runs in a process of its own.
TEST(AdvertisementTest, IsFoundWhileRegisteredAndWithdrawnWhenReleased) {
  PrivateAvahi daemon;
  ov_testing::Environment bus("DBUS_SYSTEM_BUS_ADDRESS");
  if (!daemon.address().empty()) bus.set(daemon.address());
  OscBrowser browser;
  if (!browser.connected())
    GTEST_SKIP() << "no Avahi daemon to advertise with: "
                 << (daemon.address().empty() ? "the test's own did not start (" + daemon.why() + ") and the system bus has none"
                                              : std::string("the test's own does not answer"))
                 << " (" << browser.why() << ")";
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
