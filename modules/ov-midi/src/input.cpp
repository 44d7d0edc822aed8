/*
 * Finds MIDI sources on a background thread, keeps a connection to each and passes parsed messages
 * to the event sender. Input::start launches the thread, which alternates between Scanner::scan
 * and a wait of up to half a second. A scan compares the system's list with its table and adds the
 * keys it does not know. Incoming bytes take another path: the callback that add hands to connect
 * parses and times them with state of its own. Destroying Input stops and joins the thread.
 */
#include "ov_midi/input.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "scanner.h"

namespace ov_midi::input {
namespace {

constexpr double kScanInterval = 0.5;

// The parser and time anchor of one connection; deliveries of one
// connection take the lock in turn.
struct DeliveryState {
  std::mutex mutex;
  Parser parser;
  // Seconds added to a source's stamps to reach the bridge's time; empty until the first stamped
  // delivery.
  std::optional<double> offset;
};

}  // namespace

// A key that is wholly a decimal 32-bit integer is its own identity, so "42" and "+42" both give
// 42. Other keys get the FNV-1a hash of their bytes.
std::int32_t identity_of_key(std::string_view key) {
  std::string_view digits = key;
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  std::int32_t value = 0;
  // from_chars takes a minus but no plus, so the plus is removed first; "+-5" is kept out here and
  // hashed.
  if (!digits.empty() && ((digits.front() >= '0' && digits.front() <= '9') || (!plus && digits.front() == '-'))) {
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing text ("12a") or overflow ("2147483648") falls through to the hash.
    if (ec == std::errc() && end == digits.data() + digits.size()) return value;
  }
  std::uint32_t hash = 2166136261u;
  for (const char c : key) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  // add refuses identity 0, so a hash must not yield it.
  return hash == 0 ? -1 : static_cast<std::int32_t>(hash);
}

double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Scanner::Scanner(MidiSystem& system, EventSender sender, double start, std::function<double()> now)
    : system_(system), sender_(std::move(sender)), start_(start), now_(std::move(now)) {}

void Scanner::scan() {
  // On failure the table stays as it is, so existing connections live on, and the error is sent
  // again by each failing scan.
  if (!system_.open_discovery()) {
    const std::string why = system_.why_closed();
    send_error(std::string(kCannotStart) + (why.empty() ? "" : ": " + why));
    return;
  }
  const std::vector<Endpoint> listed = system_.sources();
  const auto is_listed = [&](const std::string& key) {
    return std::any_of(listed.begin(), listed.end(), [&](const Endpoint& e) { return e.key == key; });
  };
  // Erasing an entry closes its connection. Doing it before the additions frees its identity for a
  // source added in this same scan.
  std::erase_if(table_, [&](const auto& entry) { return !is_listed(entry.first); });

  for (const Endpoint& endpoint : listed) {
    const auto known = table_.find(endpoint.key);
    if (known == table_.end()) {
      add(endpoint);
    } else if (auto name = system_.display_name(endpoint)) {
      known->second.source.name = std::move(*name);
    }
  }

  // Follows the system's order, not the map's. Sources that add refused are left out and, having
  // no entry, are tried again next scan.
  std::vector<Source> sources;
  for (const Endpoint& endpoint : listed) {
    if (const auto found = table_.find(endpoint.key); found != table_.end()) sources.push_back(found->second.source);
  }
  // Nothing has been sent before the first successful scan, so even an empty list is reported
  // once.
  if (last_sent_ && *last_sent_ == sources) return;
  last_sent_ = sources;
  sender_.send(event::Sources{std::move(sources)});
}

void Scanner::add(const Endpoint& endpoint) {
  auto name = system_.display_name(endpoint);
  if (!name) {
    send_error("unknown error when trying to retrieve the port name");
    return;
  }
  const std::int32_t identity = identity_of_key(endpoint.identity_text);
  const bool taken = std::any_of(table_.begin(), table_.end(),
                                 [&](const auto& entry) { return entry.second.source.identity == identity; });
  if (identity == 0 || taken) {
    send_error("MIDI source identity is not unique: " + endpoint.key);
    return;
  }

  auto state = std::make_shared<DeliveryState>();
  // Captures copies and the shared state, not the Scanner, so deliveries never touch the table.
  Delivery delivery = [state, identity, sender = sender_, start = start_, now = now_](
                          std::span<const std::uint8_t> bytes, std::uint64_t stamp) {
    std::lock_guard lock(state->mutex);
    const double elapsed = std::max(now() - start, 0.0);
    double time = elapsed;
    if (stamp != 0) {
      // Each source's stamps run on the host clock, anchored once to the
      // bridge's time base.
      const double seconds = static_cast<double>(stamp) / 1e6;
      // If stamp 5000000 arrives 2.0 s after the start, the offset is -3.0; stamp 5250000 then
      // becomes 2.25, however late it arrives.
      if (!state->offset) state->offset = elapsed - seconds;
      time = seconds + *state->offset;
    }
    sender.send(event::Messages{state->parser.receive(bytes, identity, time)});
  };
  auto connection = system_.connect(endpoint, std::move(delivery));
  if (!connection) {
    switch (connection.error()) {
      case ConnectFailure::Client: send_error(std::string(kCannotStart)); break;
      case ConnectFailure::Port: send_error("error creating MIDI input port"); break;
      case ConnectFailure::Connect: send_error("error connecting MIDI input port"); break;
    }
    return;
  }
  table_.emplace(endpoint.key, Entry{{std::move(*name), identity}, std::move(*connection)});
}

struct Input::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

ov_core::Result<std::unique_ptr<Input>, std::string> Input::start(EventSender sender, double start,
                                                                  std::unique_ptr<MidiSystem> system) {
  auto shared = std::make_shared<Shared>();
  try {
    shared->thread = std::thread(
        [shared_state = shared.get(), sender = std::move(sender), start, system = std::move(system)]() mutable {
          pthread_setname_np(pthread_self(), "orvelune-midi");
          {
            Scanner scanner(*system, std::move(sender), start);
            std::unique_lock lock(shared_state->mutex);
            while (!shared_state->stop) {
              // Scanning without the lock lets the destructor set stop meanwhile; the wait tests
              // the flag before sleeping.
              lock.unlock();
              scanner.scan();
              lock.lock();
              shared_state->wake.wait_for(lock, std::chrono::duration<double>(kScanInterval),
                                          [&] { return shared_state->stop; });
            }
          }
          // The connections are closed before the system goes.
          system.reset();
        });
  } catch (const std::system_error& e) {
    return ov_core::err(e.code().message());
  }
  return std::unique_ptr<Input>(new Input(std::move(shared)));
}

Input::~Input() {
  {
    std::lock_guard lock(shared_->mutex);
    // Set under the mutex, so the change cannot slip between the thread's test of the flag and its
    // sleep.
    shared_->stop = true;
  }
  shared_->wake.notify_all();
  if (shared_->thread.joinable()) shared_->thread.join();
}

}  // namespace ov_midi::input
