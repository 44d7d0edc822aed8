// The UI-thread end of MIDI remote control: owns the MIDI input and the
// mapping controller, turns what arrives into model intents, and keeps the
// binding list in the preferences (midiBindings). Every edit of the list is
// made on a copy that replaces the live controller only once it was saved.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/event_queue.h"
#include "ov_midi/controller.h"
#include "ov_midi/input.h"
#include "ov_midi_bridge/model_host_port.h"
#include "ov_prefs/prefs.h"

namespace ov_midi::bridge {

// The MIDI state the learn views, the setup page and the agents read.
struct MidiState {
  controller::Controller controller;
  std::vector<input::Source> sources;  // as the input reported them last
  // The last preference or input error; never cleared while the application runs.
  std::optional<std::string> status;
  // Why the stored mappings could not be read, until mappings are saved over
  // them.
  std::optional<std::string> bindings_problem;
};

// What an agent sees of the MIDI clock.
struct MidiSnapshot {
  std::vector<input::Source> sources;
  double tempo = 0;
  std::uint32_t selected = 0;  // 0: any source
  bool receiving = false;      // a clock tick came less than a second ago
};

// The clock-source control handed to the agent server.
class MidiControl {
 public:
  MidiControl(std::shared_ptr<ov_prefs::Prefs> prefs, std::shared_ptr<MidiState> state, const ov_host::Clock& clock,
              double started)
      : prefs_(std::move(prefs)), state_(std::move(state)), clock_(clock), started_(started) {}

  // 0 follows any source; another identity must be connected. The choice is
  // stored under midiClockSource before it takes effect.
  ov_core::Result<void, std::string> select_source(std::uint32_t source);
  MidiSnapshot snapshot() const;

 private:
  std::shared_ptr<ov_prefs::Prefs> prefs_;
  std::shared_ptr<MidiState> state_;
  const ov_host::Clock& clock_;
  double started_;
};

class MidiController : public std::enable_shared_from_this<MidiController> {
 public:
  // Starts the input thread over the system's MIDI service; fails with the
  // reason shown as the bridge's status.
  using InputStarter = std::function<ov_core::Result<std::unique_ptr<input::Input>, std::string>(
      input::EventSender sender, double started)>;
  static InputStarter alsa_input();

  // Reads midiBindings, midiClockSource and midiProgramChange, in that
  // order, stopping at the first that cannot be read, then starts the input.
  // The application's quit handler calls shutdown().
  static std::shared_ptr<MidiController> start(ModelHostPort& host, std::shared_ptr<ov_prefs::Prefs> prefs,
                                               InputStarter start_input = alsa_input());
  ~MidiController();

  MidiController(const MidiController&) = delete;
  MidiController& operator=(const MidiController&) = delete;

  // Arms the target for the next moved control; the armed target again
  // disarms. False, arming nothing, outside learn mode or under a modal dialog.
  bool learn(const binding::Target& target);
  // Asks the model to switch learn mode, then follows the model's flag.
  void set_learning(bool on);
  ov_core::Result<void, ov_prefs::PrefError> remove(const binding::Uuid& id);
  ov_core::Result<void, ov_prefs::PrefError> remove_all();
  ov_core::Result<void, ov_prefs::PrefError> set_encoding(const binding::Uuid& id, encoding::Encoding encoding);
  // Stores midiProgramChange, then follows it; a failed save changes nothing.
  ov_core::Result<void, ov_prefs::PrefError> set_program_change(bool on);
  // Writes the bindings document; touches no controller.
  static ov_core::Result<void, ov_prefs::PrefError> save(ov_prefs::Prefs& prefs,
                                                         std::span<const binding::Binding> bindings);
  std::vector<input::Source> sources() const { return state_->sources; }

  // One event of the input, on the UI thread.
  void receive(input::Event event);
  // Hands the followed clock to the model.
  void push_clock();
  // Every 100 ms: the clock, the activity time, and the observers.
  void clock_tick();
  // Stops the input and the tasks, releases a held glitch and sends the
  // reset clock. Afterwards nothing arrives any more.
  void shutdown();

  MidiState& state() { return *state_; }
  const MidiState& state() const { return *state_; }
  const std::shared_ptr<MidiControl>& control() const { return control_; }
  // When the clock task last saw MIDI traffic (monotonic seconds).
  std::optional<double> last_activity() const { return last_activity_; }
  bool glitch_held() const { return glitch_held_; }

  // `observer` runs whenever the bridge's state may have changed, until the
  // returned handle is dropped.
  std::shared_ptr<void> observe(std::function<void()> observer);

 private:
  MidiController(ModelHostPort& host, std::shared_ptr<ov_prefs::Prefs> prefs);

  void read_preferences();
  void unreadable_bindings(const std::string& why);
  void connect(ov_host::Receiver<input::Event> events);
  void arm_clock_task();
  void drain();
  void handle(const message::Message& message);
  void notify();
  template <class Edit>
  ov_core::Result<void, ov_prefs::PrefError> edit(Edit apply);

  ModelHostPort& host_;
  std::shared_ptr<ov_prefs::Prefs> prefs_;
  double started_;
  std::shared_ptr<MidiState> state_;
  std::shared_ptr<MidiControl> control_;
  std::unique_ptr<Registration> model_subscription_;
  std::unique_ptr<input::Input> input_;
  std::optional<ov_host::Receiver<input::Event>> events_;
  std::unique_ptr<Registration> clock_task_;
  bool connected_ = false;
  std::vector<std::weak_ptr<std::function<void()>>> observers_;
  std::optional<double> last_activity_;
  bool activity_pending_ = false;
  bool glitch_held_ = false;
  // The stored document could not be read: it is not overwritten behind the
  // user's back, only by an edit made on the MIDI page.
  bool keep_stored_document_ = false;
};

}  // namespace ov_midi::bridge
