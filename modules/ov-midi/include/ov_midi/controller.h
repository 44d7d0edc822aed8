// The MIDI mapping controller: the bindings, the clock follower, the learn
// state and the per-binding tables for soft takeover and encoder detection.
// Used on the UI thread only; the bridge edits a copy and adopts it once the
// bindings were saved.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_host/core.h"
#include "ov_midi/binding.h"
#include "ov_midi/clock.h"
#include "ov_midi/message.h"
#include "ov_midi/takeover.h"

namespace ov_midi::controller {

// An absolute value v is the position v / 127.
inline constexpr double kAbsoluteSteps = 127;
// A relative step moves the target by step / 200 of its range.
inline constexpr double kRelativeSteps = 200;
// A control within this distance of the target picks it up.
inline constexpr double kPickup = 0.03;
// A target that moved further than this from what MIDI set must be picked up again.
inline constexpr double kDrift = 0.001;
// Values an encoder is recognised from: the learning one and five more.
inline constexpr std::size_t kDetectionSamples = 6;

// How the controller's user reads the model.
class Performer {
 public:
  virtual ~Performer() = default;
  // The look's value before macros and modulation; 0 for a key that is not a parameter key.
  virtual double base_value(std::string_view key) const = 0;
  virtual std::optional<ov_host::core::ParamDesc> descriptor(std::string_view key) const = 0;
  // The macro's position in the core's macro list.
  virtual std::optional<std::size_t> macro_index(std::string_view key) const = 0;
};

struct Controller {
  // Replaces the list; the tables stay as they are.
  void set_bindings(std::vector<binding::Binding> list) { bindings = std::move(list); }
  // Binds the control to the target: a control drives one target and a
  // target is driven by one control afterwards.
  void learn(const binding::Control& control, const binding::Target& target, const message::Message& message);
  // Removes every binding with that id; the tables stay as they are.
  void remove(const binding::Uuid& id);
  // The user's choice ends encoder detection and restarts soft takeover.
  void set_encoding(const binding::Uuid& id, encoding::Encoding value);
  // The target's new position for one control value, or none when the
  // target must not change. `current` is the target's position now.
  std::optional<double> next(const binding::Binding& binding, bool absolute, std::uint8_t value, std::int32_t step,
                             double current);
  // Every field, deeply.
  Controller clone() const { return *this; }

  std::optional<binding::Target> learn_target;
  std::vector<binding::Binding> bindings;  // oldest first
  clock::Clock clock;
  std::optional<std::string> last_message;
  std::map<binding::Uuid, takeover::SoftTakeover> takeover;
  std::map<binding::Uuid, std::vector<std::uint8_t>> detection;  // at most 5 kept
  std::map<binding::Uuid, std::uint8_t> last_values;
  bool learning = false;
  bool program_change = true;
};

}  // namespace ov_midi::controller
