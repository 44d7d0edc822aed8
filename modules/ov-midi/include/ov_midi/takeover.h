// Soft takeover: an absolute control picks up the value on screen before it
// moves it, so a fader that stands elsewhere does not make the target jump.
#pragma once

#include <optional>

namespace ov_midi::takeover {

struct SoftTakeover {
  std::optional<double> last;      // the control's previous position, 0 … 1
  std::optional<double> expected;  // the target's position right after MIDI last set it
  bool picked = false;             // the control has caught up and drives the target

  bool operator==(const SoftTakeover&) const = default;
};

}  // namespace ov_midi::takeover
