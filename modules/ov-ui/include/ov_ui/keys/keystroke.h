// A keystroke as the key tables write it: modifier words and a key name
// joined by "-" ("secondary-shift-z", "alt-left", "shift-f10", "secondary--").
// On Linux "secondary" and "cmd" are Ctrl, "alt" is Alt, "ctrl" and
// "platform" are Meta; "function" never occurs. "return" reads as "enter";
// "?" is the typed character, so no "shift-" goes with it.
#pragma once

#include <string>
#include <string_view>

#include "ov_core/result.h"

namespace ov_ui {

struct Keystroke {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
  bool function = false;
  std::string key;  // "a", "9", "f10", "enter", "left", "-" …

  friend bool operator==(const Keystroke&, const Keystroke&) = default;

  // A text that is not a keystroke is refused with a message naming it.
  static ov_core::Result<Keystroke, std::string> parse(std::string_view text);
  // Whether `name` is a key name a keystroke may end with.
  static bool is_key_name(std::string_view name);
};

}  // namespace ov_ui
