/*
 * Serves MIDI input from the ALSA sequencer through two clients. A discovery client lists the
 * system's clients and ports, and a separate receiving client, opened at the first connect, takes
 * events from the subscribed sources on a thread of its own. There each event is matched to a
 * route by its sender's address, decoded to plain MIDI bytes and handed to that route's delivery
 * under a mutex that also guards connecting and disconnecting. open_discovery must have succeeded
 * before sources is called, and connections must be dropped before the system that made them.
 */
#include "ov_midi/alsa_midi_system.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "ov_midi/input.h"

namespace ov_midi::input {
namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";
constexpr unsigned kSourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;

using Address = std::pair<int, int>;  // client, port

std::uint64_t monotonic_microseconds() { return static_cast<std::uint64_t>(monotonic_seconds() * 1e6); }

// Reads the "client:port" form that sources() writes. The extra %c catches trailing text: "20:0"
// fills two fields and passes, "20:0x" fills three and is refused.
std::optional<Address> parse_key(const std::string& key) {
  int client = 0;
  int port = 0;
  char tail = 0;
  if (std::sscanf(key.c_str(), "%d:%d%c", &client, &port, &tail) != 2) return std::nullopt;
  return Address{client, port};
}

// The sequencer client that receives: one client "Orvelune" with one port
// "Orvelune In" subscribed to every connected source, read by a thread of
// its own.
class Inbound {
 public:
  static ov_core::Result<std::unique_ptr<Inbound>, ConnectFailure> open() {
    snd_seq_t* seq = nullptr;
    // Non-blocking mode is what lets drain() stop: with nothing left to read, the input call
    // returns an error instead of waiting.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
      return ov_core::err(ConnectFailure::Client);
    snd_seq_set_client_name(seq, "Orvelune");
    const int port =
        snd_seq_create_simple_port(seq, "Orvelune In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    const int stop = port < 0 ? -1 : eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (port < 0 || stop < 0) {
      snd_seq_close(seq);
      return ov_core::err(ConnectFailure::Port);
    }
    return std::unique_ptr<Inbound>(new Inbound(seq, port, stop));
  }

  ~Inbound() {
    // The order matters: the write wakes the thread from a poll without timeout, the join lets a
    // running drain() finish, and only then may the decoders, the sequencer and the descriptor it
    // uses go.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(stop_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    for (auto& [address, route] : routes_) snd_midi_event_free(route.decoder);
    snd_seq_close(seq_);
    close(stop_);
  }

  int client() const { return snd_seq_client_id(seq_); }

  bool subscribe(Address source, Delivery delivery) {
    snd_midi_event_t* decoder = nullptr;
    if (snd_midi_event_new(kDecodeBuffer, &decoder) < 0) return false;
    // Whole messages: the parser keeps running status itself.
    snd_midi_event_no_status(decoder, 1);
    // Held from before the subscription until the route is stored, so an event that arrives in
    // between waits in drain() and finds its route instead of being dropped.
    std::lock_guard lock(mutex_);
    if (snd_seq_connect_from(seq_, port_, source.first, source.second) < 0) {
      snd_midi_event_free(decoder);
      return false;
    }
    routes_[source] = Route{std::move(delivery), decoder};
    return true;
  }

  // Waits for a delivery in progress, since drain() holds the mutex while it calls out; afterwards
  // the route is gone and no delivery for this source can start. An unknown address is ignored.
  void unsubscribe(Address source) {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(source);
    if (found == routes_.end()) return;
    snd_seq_disconnect_from(seq_, port_, source.first, source.second);
    snd_midi_event_free(found->second.decoder);
    routes_.erase(found);
  }

 private:
  static constexpr long kDecodeBuffer = 256;

  struct Route {
    Delivery delivery;
    snd_midi_event_t* decoder = nullptr;
  };

  Inbound(snd_seq_t* seq, int port, int stop) : seq_(seq), port_(port), stop_(stop) {
    thread_ = std::thread([this] { run(); });
  }

  void run() {
    pthread_setname_np(pthread_self(), "orvelune-midi-in");
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    // One slot more than the sequencer's own descriptors; the stop descriptor must stay last,
    // where fds.back() looks for it.
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(count), POLLIN);
    fds.back() = {stop_, POLLIN, 0};
    while (true) {
      // An interrupted poll goes on to drain(), which returns at once if nothing waits; any other
      // failure ends the thread.
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
      if (fds.back().revents & POLLIN) return;
      drain();
    }
  }

  void drain() {
    snd_seq_event_t* event = nullptr;
    int status = 0;
    // -ENOSPC reports that the input queue overran and events were lost, not that the stream
    // ended, so reading goes on. Any other negative status, such as -EAGAIN on an empty queue,
    // ends the loop.
    while ((status = snd_seq_event_input(seq_, &event)) >= 0 || status == -ENOSPC) {
      if (status < 0 || event == nullptr) continue;
      const std::uint64_t arrived = monotonic_microseconds();
      std::lock_guard lock(mutex_);
      // An event queued before its source was unsubscribed can still turn up here; without a route
      // it is skipped.
      const auto found = routes_.find({event->source.client, event->source.port});
      if (found == routes_.end()) continue;
      // System exclusive data comes whole: a piece of it without its
      // opening byte would read as channel messages.
      const bool exclusive = event->type == SND_SEQ_EVENT_SYSEX;
      // An exclusive message of 600 bytes gets 600, any other event the fixed 256; the minimum of
      // 1 keeps the buffer non-empty when the length is 0.
      buffer_.resize(exclusive ? std::max<std::size_t>(event->data.ext.len, 1) : kDecodeBuffer);
      // Events that carry no MIDI bytes (announcements) fail to decode.
      const long length =
          snd_midi_event_decode(found->second.decoder, buffer_.data(), static_cast<long>(buffer_.size()), event);
      // The delivery runs with the mutex held, so it must not subscribe or unsubscribe from this
      // thread: the mutex is not recursive. The bytes lie in buffer_, which the next event
      // overwrites, so they must be copied to be kept.
      if (length > 0)
        found->second.delivery(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(length)),
                               arrived);
    }
  }

  snd_seq_t* seq_;
  int port_;
  int stop_;
  std::mutex mutex_;
  std::map<Address, Route> routes_;
  std::vector<unsigned char> buffer_;  // the delivery thread's
  std::thread thread_;
};

class AlsaConnection final : public Connection {
 public:
  AlsaConnection(Inbound& inbound, Address source) : inbound_(inbound), source_(source) {}
  ~AlsaConnection() override { inbound_.unsubscribe(source_); }

 private:
  // Borrowed: the Inbound must outlive the connection, whose destructor calls into it.
  Inbound& inbound_;
  Address source_;
};

class AlsaMidiSystem final : public MidiSystem {
 public:
  ~AlsaMidiSystem() override {
    // Every connection is gone by now (the input closes them first).
    inbound_.reset();
    if (discovery_) snd_seq_close(discovery_);
  }

  bool open_discovery() override {
    if (discovery_) return true;
    // Checked first: the library reports every failed open on the error
    // stream, and the input retries twice a second.
    if (access(kSequencerDevice, R_OK | W_OK) != 0) {
      why_ = errno == ENOENT ? std::string("this system has no ALSA sequencer (") + kSequencerDevice + ")"
                             : std::string(kSequencerDevice) + ": " + std::strerror(errno);
      return false;
    }
    if (const int failed = snd_seq_open(&discovery_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK); failed < 0) {
      // Left null so that the next call tries again instead of returning early.
      discovery_ = nullptr;
      why_ = std::string("the ALSA sequencer can't be opened: ") + snd_strerror(failed);
      return false;
    }
    why_.clear();
    snd_seq_set_client_name(discovery_, "Orvelune discovery");
    return true;
  }

  std::string why_closed() const override { return why_; }

  std::vector<Endpoint> sources() override {
    names_.clear();
    std::vector<Endpoint> endpoints;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    const int own = snd_seq_client_id(discovery_);
    const int inbound = inbound_ ? inbound_->client() : -1;
    while (snd_seq_query_next_client(discovery_, client) >= 0) {
      const int id = snd_seq_client_info_get_client(client);
      if (id == SND_SEQ_CLIENT_SYSTEM || id == own || id == inbound) continue;
      snd_seq_port_info_set_client(port, id);
      snd_seq_port_info_set_port(port, -1);
      while (snd_seq_query_next_port(discovery_, port) >= 0) {
        const unsigned caps = snd_seq_port_info_get_capability(port);
        if ((caps & kSourceCaps) != kSourceCaps || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
        const std::string key = std::to_string(id) + ":" + std::to_string(snd_seq_port_info_get_port(port));
        std::string name = std::string(snd_seq_client_info_get_name(client)) + ":" + snd_seq_port_info_get_name(port);
        // Stored as a copy before the next line moves the name away. The key holds the current
        // numbers, such as "20:0", while the identity text is the name, such as "Keys:Port 1", so
        // the identity does not depend on the number a client was given.
        names_[key] = name;
        endpoints.push_back({key, std::move(name)});
      }
    }
    return endpoints;
  }

  std::optional<std::string> display_name(const Endpoint& endpoint) override {
    const auto found = names_.find(endpoint.key);
    if (found == names_.end()) return std::nullopt;
    return found->second;
  }

  ov_core::Result<std::unique_ptr<Connection>, ConnectFailure> connect(const Endpoint& endpoint,
                                                                       Delivery delivery) override {
    const auto address = parse_key(endpoint.key);
    if (!address) return ov_core::err(ConnectFailure::Connect);
    // One receiving client is shared by all connections and stays open when they are dropped. If
    // opening fails, inbound_ stays null and the next connect tries again.
    if (!inbound_) {
      auto opened = Inbound::open();
      if (!opened) return ov_core::err(opened.error());
      inbound_ = std::move(*opened);
    }
    if (!inbound_->subscribe(*address, std::move(delivery))) return ov_core::err(ConnectFailure::Connect);
    return std::unique_ptr<Connection>(std::make_unique<AlsaConnection>(*inbound_, *address));
  }

 private:
  snd_seq_t* discovery_ = nullptr;
  std::string why_;
  std::unique_ptr<Inbound> inbound_;
  std::map<std::string, std::string> names_;  // of the last listing, by key
};

}  // namespace

bool alsa_sequencer_available() { return access(kSequencerDevice, R_OK | W_OK) == 0; }

std::unique_ptr<MidiSystem> alsa_midi_system() { return std::make_unique<AlsaMidiSystem>(); }

}  // namespace ov_midi::input
