// The channel messages the application reacts to; every other MIDI message
// is dropped by the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "ov_midi/control.h"

namespace ov_midi::message {

struct ControlChange {
  std::uint8_t channel = 0;
  std::uint8_t controller = 0;
  std::uint8_t value = 0;
  bool operator==(const ControlChange&) const = default;
};

struct NoteOn {
  std::uint8_t channel = 0;
  std::uint8_t note = 0;
  std::uint8_t velocity = 1;  // a note on with velocity 0 is a NoteOff
  bool operator==(const NoteOn&) const = default;
};

struct NoteOff {
  std::uint8_t channel = 0;
  std::uint8_t note = 0;
  bool operator==(const NoteOff&) const = default;
};

struct ProgramChange {
  std::uint8_t channel = 0;
  std::uint8_t program = 0;
  bool operator==(const ProgramChange&) const = default;
};

struct Message {
  using Variant = std::variant<ControlChange, NoteOn, NoteOff, ProgramChange>;
  Variant value;

  template <class T>
  requires std::is_constructible_v<Variant, T> Message(T v) : value(std::move(v)) {}

  // The last-message readout: "CC 74 = 127", "NOTE C3 ON 100", "PROGRAM 13 · CH 6".
  std::string describe() const;
  // The control that sent the message; none for a program change.
  std::optional<binding::Control> control() const;

  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }

  bool operator==(const Message&) const = default;
};

}  // namespace ov_midi::message
