// What the MIDI bridge needs of the model host, the UI thread's owner of the
// application model. The model host satisfies it with a thin adapter that
// outlives the bridge; every call is made on the UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/clock.h"
#include "ov_host/core.h"

namespace ov_model {
struct Intent;
}

namespace ov_midi::bridge {

// Why the host refused a remote intent.
enum class ExternalDispatchError : std::uint8_t {
  Busy,          // a modal dialog is up
  ShuttingDown,  // the host has shut down
};

// The performance settings a controller can turn.
struct PerformSettings {
  double glide_beats = 1;
  double hit_sensitivity = 1;
  double hit_gap = 0.15;
};

// Keeps an observer or a timer registered; dropping it ends it.
class Registration {
 public:
  virtual ~Registration() = default;
};

class ModelHostPort {
 public:
  virtual ~ModelHostPort() = default;

  // Intents of local callers (learn mode); dropped after shut-down.
  virtual void dispatch_system(ov_model::Intent intent) = 0;
  // Intents of remote callers: refused after shut-down and, while a modal
  // dialog is up, unless the intent is one of the host's harmless few.
  virtual ov_core::Result<void, ExternalDispatchError> dispatch_external(ov_model::Intent intent) = 0;
  virtual bool modal_up() const = 0;

  // The model as it stands between dispatches.
  virtual const ov_host::core::Core& core() const = 0;
  // The base bank: the look's value before macros and modulation.
  virtual double base_value(ov_schema::ParamId id) const = 0;
  // The current look's own stored value, which a note toggles back to.
  virtual double look_value(ov_schema::ParamId id) const = 0;
  // A macro amount, -1 … 1, by the macro's index.
  virtual double macro_amount(std::size_t index) const = 0;
  virtual PerformSettings perform_settings() const = 0;
  // The names of the model's looks, in the list's order.
  virtual std::vector<std::string> look_names() const = 0;
  // The model's MIDI-learn flag.
  virtual bool midi_learning() const = 0;

  // Calls `observer` for every event the host emits, after the update that
  // emitted it has ended (never from inside a dispatch).
  virtual std::unique_ptr<Registration> subscribe(std::function<void()> observer) = 0;

  // Monotonic seconds on CLOCK_MONOTONIC, the clock of MIDI time stamps.
  virtual const ov_host::Clock& clock() const = 0;
  // Runs `task` on the UI thread soon, as an update of its own. The one
  // call that any thread may make.
  virtual void post(std::function<void()> task) = 0;
  // Runs `task` once on the UI thread after `delay`, unless the returned
  // registration was dropped first.
  virtual std::unique_ptr<Registration> after(std::chrono::nanoseconds delay, std::function<void()> task) = 0;
};

}  // namespace ov_midi::bridge
