// The bridge's settings, preferences and server lifecycle.
#include <chrono>
#include <iostream>

#include "event_task.h"
#include "ov_model/model/model.h"
#include "ov_osc/bridge.h"

namespace ov_osc::bridge {
namespace {

using ov_prefs::Key;
using ov_prefs::PrefError;
using ov_prefs::PrefValue;

// Seconds on a monotonic clock with an arbitrary start. Only differences mean anything, which is
// why elapsed() subtracts started_.
class SteadyClock final : public ov_host::Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// Same order as the array from stored_form: save pairs keys and values by index, so a change to
// one needs the same change to the other.
constexpr Key kKeys[] = {Key::oscEnabled, Key::oscPort, Key::oscFeedback, Key::oscFeedbackPort};

std::array<PrefValue, 4> stored_form(const OscSettings& s) {
  return {PrefValue::of_bool(s.enabled), PrefValue::of_integer(s.port), PrefValue::of_bool(s.feedback),
          PrefValue::of_integer(s.feedback_port)};
}

// The settings as stored, defaults for what is absent.
ov_core::Result<OscSettings, PrefError> read_settings(ov_prefs::Prefs& prefs) {
  OscSettings settings;
  for (const Key key : kKeys) {
    auto stored = prefs.get(key);
    if (!stored) return ov_core::err(stored.error());
    // An absent key leaves the default in place; only a failed read ends the loop with an error.
    if (!*stored) continue;
    const PrefValue& value = **stored;
    switch (key) {
      case Key::oscEnabled:
        settings.enabled = *value.get_if<bool>();
        break;
      case Key::oscPort:
        settings.port = *value.get_if<std::int64_t>();
        break;
      case Key::oscFeedback:
        settings.feedback = *value.get_if<bool>();
        break;
      default:
        settings.feedback_port = *value.get_if<std::int64_t>();
        break;
    }
  }
  return settings;
}

// Ports are kept as 64-bit integers, so this range check has to come before the cast to 16 bits in
// restart, which would otherwise wrap a value such as 65537 to 1.
bool usable(std::int64_t port) { return port >= 0 && port < kPortLimit; }

}  // namespace

OscSettings OscSettings::test(std::uint16_t port, std::optional<std::uint16_t> feedback_port) {
  return {port, feedback_port.value_or(9000), true, true, true};
}

OscController::OscController(std::shared_ptr<ModelHostPort> host, std::shared_ptr<ov_prefs::Prefs> prefs,
                             Options options)
    : host_(std::move(host)), prefs_(std::move(prefs)), options_(std::move(options)) {
  if (!options_.clock) options_.clock = std::make_shared<SteadyClock>();
  if (!options_.advertiser) options_.advertiser = dns_sd_advertiser();
  if (!options_.print_error) options_.print_error = [](const std::string& line) { std::cerr << line << '\n'; };
}

std::shared_ptr<OscController> OscController::start(std::shared_ptr<ModelHostPort> host,
                                                    std::shared_ptr<ov_prefs::Prefs> prefs,
                                                    std::optional<OscSettings> launch, Options options) {
  // A shared_ptr must own the bridge before restart runs, because restart takes weak_from_this for
  // its event callback.
  std::shared_ptr<OscController> bridge(new OscController(std::move(host), std::move(prefs), std::move(options)));
  std::optional<PrefError> failure;
  if (launch) {
    // Settings given at launch last for this run only: with persist_ off, configure skips save,
    // and the preferences are not read either.
    bridge->persist_ = false;
    bridge->adopt_settings(*launch);
  } else if (auto stored = read_settings(*bridge->prefs_)) {
    bridge->adopt_settings(*stored);
  } else {
    // After a failed read the bridge holds the defaults but starts no listener; the state set
    // below shows the failure instead.
    bridge->adopt_settings(OscSettings{});
    failure = stored.error();
  }
  bridge->session_generation_ = bridge->host_->model().session_generation;
  bridge->started_ = bridge->options_.clock->now();
  if (failure) bridge->session_.state = server::state::Failed{failure->text()};
  else bridge->restart();
  return bridge;
}

OscController::~OscController() { shutdown_listener(); }

double OscController::elapsed() const { return options_.clock->now() - started_; }

void OscController::adopt_settings(const OscSettings& settings) {
  settings_ = settings;
  session_.enabled = settings.enabled;
  // The session's ports are unsigned, so a negative stored port shows as 0. settings_ keeps the
  // raw number: -1 appears as 0 here, yet usable still refuses it.
  session_.port = static_cast<std::uint64_t>(std::max<std::int64_t>(settings.port, 0));
  session_.reply_port = static_cast<std::uint64_t>(std::max<std::int64_t>(settings.feedback_port, 0));
  session_.feedback_on = settings.feedback;
  session_.loopback_only = settings.loopback_only;
}

// The old listener ends before the session and the queue are emptied, so none of its events can
// refill them. With OSC off or the port out of range, the bridge simply stays without a server.
void OscController::restart() {
  shutdown_listener();
  session_.reset();
  intake_.clear();
  if (settings_.enabled && usable(settings_.port)) {
    auto task = std::make_shared<EventTask>();
    // The callback holds weak pointers, so a waiting event keeps neither the host nor the bridge
    // alive, and work posted for a discarded task does nothing.
    std::weak_ptr<ModelHostPort> host = host_;
    std::weak_ptr<OscController> self = weak_from_this();
    std::weak_ptr<EventTask> weak_task = task;
    auto [events, receiver] = unbounded_channel<server::Event>([host, self, weak_task] {
      const auto task = weak_task.lock();
      // exchange returns the previous flag, so only the first event of a burst posts to the host;
      // later ones wait in the channel until take_events clears the flag and drains them.
      if (!task || task->scheduled.exchange(true)) return;
      if (const auto ui = host.lock())
        ui->post([self, weak_task] {
          const auto bridge = self.lock();
          const auto task = weak_task.lock();
          if (bridge && task) bridge->take_events(task);
        });
    });
    task->events.emplace(std::move(receiver));
    auto started = server::Server::start(static_cast<std::uint16_t>(settings_.port), settings_.loopback_only,
                                         std::move(events));
    // The local task is dropped on this path, so a callback already posted finds its weak pointer
    // expired.
    if (!started) {
      session_.state = server::state::Failed{started.error().text};
      notify();
      return;
    }
    server_.emplace(std::move(*started));
    // take_events handles events only for the task stored here. Those reported during start, such
    // as Starting, are therefore handled only if the posted call runs after this assignment.
    event_task_ = std::move(task);
  }
  notify();
}

ov_core::Result<void, PrefError> OscController::save(const OscSettings& settings) {
  // The old values are read before the first write, since the rollback below needs them. If the
  // third write fails, the first two keys get their old values back, or are removed if they had
  // none.
  std::vector<std::optional<PrefValue>> before;
  for (const Key key : kKeys) {
    auto stored = prefs_->get(key);
    before.push_back(stored ? *stored : std::nullopt);
  }
  const auto values = stored_form(settings);
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto written = prefs_->set(kKeys[i], values[i]);
    if (written) continue;
    // Never leave half the settings saved: put back what was there.
    for (std::size_t j = 0; j < i; ++j) {
      if (before[j]) (void)prefs_->set(kKeys[j], *before[j]);
      else (void)prefs_->remove(kKeys[j]);
    }
    return written;
  }
  return {};
}

ov_core::Result<void, PrefError> OscController::configure(const OscSettings& settings) {
  // Saving comes first, so a failed write returns with the running settings and the listener
  // untouched.
  if (persist_)
    if (auto saved = save(settings); !saved) return saved;
  const bool restart_needed = settings.enabled != settings_.enabled || settings.port != settings_.port ||
                              settings.loopback_only != settings_.loopback_only;
  // Reply settings need no new listener, since send_replies reads them on each tick; only the
  // reply state is reset.
  if (settings.feedback != settings_.feedback || settings.feedback_port != settings_.feedback_port)
    session_.feedback.reset();
  adopt_settings(settings);
  if (restart_needed) restart();
  notify();
  return {};
}

void OscController::shutdown_listener() {
  // The service stops being advertised before its socket closes. Clearing event_task_ makes
  // take_events discard what the old server still had queued, even when this is called from one of
  // its own handlers.
  advertisement_.reset();
  event_task_.reset();
  if (server_) {
    server_->stop();
    server_.reset();
  }
}

void OscController::quit() {
  shutdown_listener();
  session_.reset();
  intake_.clear();
}

std::size_t OscController::add_observer(std::function<void()> observer) {
  observers_.emplace_back(next_observer_, std::move(observer));
  return next_observer_++;
}

void OscController::remove_observer(std::size_t id) {
  std::erase_if(observers_, [&](const auto& entry) { return entry.first == id; });
}

// Iterates over a copy, so an observer may add or remove observers while it runs. One removed
// during a round is still called in that round.
void OscController::notify() {
  const auto observers = observers_;
  for (const auto& [id, observer] : observers) observer();
}

}  // namespace ov_osc::bridge
