// An OSC message as the rest of the remote control sees it: an address and
// its arguments. Received arguments are reduced to the kinds the routes use
// (codec::normalize); the other kinds exist so that the codec can read them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ov_osc {

struct Symbol {
  std::string text;
  bool operator==(const Symbol&) const = default;
};
struct Blob {
  std::vector<std::uint8_t> bytes;
  bool operator==(const Blob&) const = default;
};
struct TimeTag {
  std::uint32_t seconds = 0;
  std::uint32_t fraction = 0;
  bool operator==(const TimeTag&) const = default;
};
struct Nil {
  bool operator==(const Nil&) const = default;
};
struct Infinitum {
  bool operator==(const Infinitum&) const = default;
};
struct Char {
  std::uint32_t value = 0;
  bool operator==(const Char&) const = default;
};
struct Colour {
  std::uint32_t rgba = 0;
  bool operator==(const Colour&) const = default;
};
struct MidiMessage {
  std::array<std::uint8_t, 4> bytes{};
  bool operator==(const MidiMessage&) const = default;
};

// int32 "i", float32 "f", string "s", symbol "S", blob "b", int64 "h",
// time tag "t", float64 "d", boolean "T"/"F", nil "N", infinitum "I",
// char "c", colour "r", MIDI "m".
using Argument = std::variant<std::int32_t, float, std::string, Symbol, Blob, std::int64_t, TimeTag, double, bool,
                              Nil, Infinitum, Char, Colour, MidiMessage>;

struct Message {
  std::string address;  // begins with "/"
  std::vector<Argument> arguments;

  bool operator==(const Message&) const = default;
};

}  // namespace ov_osc
