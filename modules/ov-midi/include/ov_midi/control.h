// A physical control of a MIDI controller: a controller number or a note on
// one channel. It is what a binding listens to.
#pragma once

#include <cstdint>
#include <string>

namespace ov_midi::binding {

enum class Kind : std::uint8_t { Cc, Note };

struct Control {
  Kind kind = Kind::Cc;
  std::uint8_t channel = 0;  // 0 is MIDI channel 1
  std::uint8_t number = 0;   // controller or note number

  // "CC 74", "NOTE C3 · CH 2".
  std::string name() const;

  bool operator==(const Control&) const = default;
};

}  // namespace ov_midi::binding
