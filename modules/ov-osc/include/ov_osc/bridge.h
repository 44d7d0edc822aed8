// The OSC bridge: connects the OSC server to the model host. It owns the
// server and its settings, takes the server's events on the UI thread, turns
// received messages into intents the model host applies (a bounded number a
// tick, see intake.h), sends replies on
// the server's ticks, advertises the listening port and runs the learning
// of session-look triggers. Everything but ModelHostPort::post runs on the
// UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/clock.h"
#include "ov_model/model/changes.h"
#include "ov_osc/controller.h"
#include "ov_osc/feedback_cache.h"
#include "ov_osc/intake.h"
#include "ov_prefs/prefs.h"

namespace ov_osc::bridge {

// Usable ports are below this.
inline constexpr std::int64_t kPortLimit = 65'536;
// Replies go out in datagrams of at most this many messages.
inline constexpr std::size_t kMessagesPerReply = 32;

struct OscSettings {
  std::int64_t port = 8000;           // listening
  std::int64_t feedback_port = 9000;  // replies
  bool enabled = false;
  bool feedback = true;
  bool loopback_only = false;  // never a preference: only the test launch options set it

  // The isolated loopback server of the test launch options; replies go to
  // 9000 unless a reply port is given.
  static OscSettings test(std::uint16_t port, std::optional<std::uint16_t> feedback_port);

  bool operator==(const OscSettings&) const = default;
};

// Why the model host did not apply a remote intent.
enum class ExternalDispatchError : std::uint8_t { Busy, ShuttingDown };

// What the bridge needs of the model host.
class ModelHostPort {
 public:
  virtual ~ModelHostPort() = default;
  // The model, read between updates.
  virtual const ov_model::model::Model& model() const = 0;
  // Applies an intent from a remote control, or refuses it while a dialog
  // is up (Busy, unless the host lets that intent through) or after
  // shut-down began (ShuttingDown).
  virtual ov_core::Result<void, ExternalDispatchError> dispatch_external(ov_model::Intent intent) = 0;
  // Applies an intent as the interface's own; the host drops it while a
  // dialog is up unless it lets that intent through.
  virtual void dispatch_system(ov_model::Intent intent) = 0;
  // Runs the task later on the UI thread. Called from any thread, the OSC
  // thread among them, and must never wait for the UI thread: the UI thread
  // may be waiting for the OSC thread to end.
  virtual void post(std::function<void()> task) = 0;
};

// A DNS-SD service registration; destroying it withdraws the service.
class Registration {
 public:
  virtual ~Registration() = default;
};
// Registers "_osc._udp" for a UDP port, or says why it cannot.
using Advertiser = std::function<ov_core::Result<std::unique_ptr<Registration>, std::string>(std::uint16_t port)>;

// Through the Avahi daemon.
Advertiser dns_sd_advertiser();

struct Options {
  // Monotonic seconds; the steady clock when none is given.
  std::shared_ptr<const ov_host::Clock> clock;
  // dns_sd_advertiser() when none is given.
  Advertiser advertiser;
  // One line for the error stream, without its line break; standard error
  // when none is given.
  std::function<void(const std::string&)> print_error;
};

class OscController : public std::enable_shared_from_this<OscController> {
 public:
  using Id = ov_model::session::Id;

  // Settings from the test launch options when given (never saved), else
  // from the preferences oscEnabled, oscPort, oscFeedback, oscFeedbackPort
  // (off, 8000, on, 9000 when absent). A preference that cannot be read
  // leaves every setting at its default, its text as the status and the
  // server stopped.
  static std::shared_ptr<OscController> start(std::shared_ptr<ModelHostPort> host,
                                              std::shared_ptr<ov_prefs::Prefs> prefs,
                                              std::optional<OscSettings> launch, Options options = {});
  ~OscController();
  OscController(const OscController&) = delete;
  OscController& operator=(const OscController&) = delete;

  // Stops the server and starts it again when OSC is on with a usable port.
  void restart();
  // Saves the settings (unless they came from the launch options) and
  // applies them: a new port, on/off or loopback choice restarts the server;
  // new reply settings make the next replies complete. A failed save puts
  // back what was saved before and changes nothing.
  ov_core::Result<void, ov_prefs::PrefError> configure(const OscSettings& settings);
  // Withdraws the advertisement and stops the event task and the server.
  void shutdown_listener();
  // The command's intents through the model host; false at the first it
  // refuses, the later ones not applied.
  bool dispatch(routes::Command command);
  // Fires a session look's trigger as if its message had come.
  bool test_trigger(const Id& look, const ov_model::session::OscLookTrigger& trigger);
  // Switches OSC on (and saves that) and learns a trigger for the look,
  // replacing `replacing` when given. A listener that failed starts again.
  ov_core::Result<bool, ov_prefs::PrefError> begin_learning(const Id& look, const std::optional<Id>& replacing);
  // When the learned trigger will launch its look; nothing while idle.
  void set_learning_timing(ov_model::session::Timing timing);
  // Drops the captured message; learning waits for the next one.
  void choose_another();
  // Stores the learned trigger on its look; true once the look has it.
  bool confirm_learning();
  void cancel_learning(const std::optional<Id>& look);
  // Seconds since a trigger last launched `look`, never below 0; none when
  // the last trigger launched another look or none fired yet.
  std::optional<double> last_trigger_age(const Id& look) const;
  // The model host's change events.
  void model_changed(ov_model::changes::Changes changes);
  // At quit.
  void quit();

  const OscSettings& settings() const { return settings_; }
  // The server's last state, or a start, send or preference failure.
  const std::optional<server::State>& status() const { return session_.state; }
  const std::string& last_message() const { return session_.last_message; }
  // Seconds since the bridge started when the last OSC message came.
  std::optional<double> last_received_at() const { return last_received_at_; }
  double elapsed() const;
  const controller::Controller& session() const { return session_; }
  // Unreadable datagrams the running server dropped.
  std::uint64_t malformed_datagrams() const { return server_ ? server_->malformed_datagrams() : 0; }
  // Messages dropped since the bridge started because more came than a tick
  // applies.
  std::uint64_t dropped_messages() const { return intake_.dropped(); }

  // Called after every change of what the views read.
  std::size_t add_observer(std::function<void()> observer);
  void remove_observer(std::size_t id);

 private:
  struct EventTask;

  OscController(std::shared_ptr<ModelHostPort> host, std::shared_ptr<ov_prefs::Prefs> prefs, Options options);

  void adopt_settings(const OscSettings& settings);
  ov_core::Result<void, ov_prefs::PrefError> save(const OscSettings& settings);
  void take_events(const std::shared_ptr<EventTask>& task);
  void handle(server::Event event);
  // The waiting messages this tick's budget allows.
  void apply_waiting();
  void send_replies();
  void notify();

  std::shared_ptr<ModelHostPort> host_;
  std::shared_ptr<ov_prefs::Prefs> prefs_;
  Options options_;
  OscSettings settings_;
  bool persist_ = true;
  controller::Controller session_;
  intake::Intake intake_;
  std::optional<server::Server> server_;
  std::shared_ptr<EventTask> event_task_;
  std::unique_ptr<Registration> advertisement_;
  double started_ = 0;
  std::optional<double> last_received_at_;
  std::optional<std::uint64_t> session_generation_;
  feedback_cache::Cache cache_;
  std::vector<std::pair<std::size_t, std::function<void()>>> observers_;
  std::size_t next_observer_ = 0;
};

}  // namespace ov_osc::bridge
