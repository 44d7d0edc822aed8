// A MIDI binding ties one control of a controller to one thing in the
// application and says how the control's values are read.
#pragma once

#include <string>
#include <type_traits>
#include <variant>

#include "ov_midi/control.h"
#include "ov_midi/encoding.h"
#include "ov_midi/uuid.h"

namespace ov_midi::binding {

namespace target {
struct Parameter {
  std::string key;  // a parameter key
  bool operator==(const Parameter&) const = default;
};
struct Macro {
  std::string key;  // a macro key
  bool operator==(const Macro&) const = default;
};
struct Trigger {
  std::string key;  // the key of a trigger-time parameter
  bool operator==(const Trigger&) const = default;
};
struct GlitchHold {
  bool operator==(const GlitchHold&) const = default;
};
struct Perform {
  std::string action;  // "tap", "glide", "pad3" …
  bool operator==(const Perform&) const = default;
};
}  // namespace target

// Two targets are the same when they are the same variant with the same
// key or action, compared byte for byte.
struct Target {
  using Variant = std::variant<target::Parameter, target::Macro, target::Trigger, target::GlitchHold, target::Perform>;
  Variant value;

  template <class T>
  requires std::is_constructible_v<Variant, T> Target(T v) : value(std::move(v)) {}

  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }

  bool operator==(const Target&) const = default;
};

struct Binding {
  Uuid id{};
  Control control;
  Target target = target::GlitchHold{};
  encoding::Encoding encoding = encoding::Encoding::Absolute;

  bool operator==(const Binding&) const = default;
};

}  // namespace ov_midi::binding
