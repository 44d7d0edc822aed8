// What the drawer's popovers and menus offer and do apart from drawing: the
// route's sources, the first source of a new route, the bank menu and the
// workspace guide.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ov_views/shell/modulation/drawer_state.h"

namespace ov_views::shell::modulation {

struct SourceOption {
  std::string_view label;
  std::string_view description;
  std::string_view group;
  std::int64_t number = 0;  // the wave shape, or 6 + the sound reading
};
inline constexpr std::array<SourceOption, 14> kSourceOptions{{
    {"Sine LFO", "", "Oscillators", 0},
    {"Triangle LFO", "", "Oscillators", 1},
    {"Saw LFO", "", "Oscillators", 2},
    {"Square LFO", "", "Oscillators", 3},
    {"Sample & hold", "", "Oscillators", 4},
    {"Drift", "", "Oscillators", 5},
    {"Audio \u00b7 Level", "Follow overall loudness", "Audio & clock", 6},
    {"Audio \u00b7 Bass", "Follow low-frequency energy", "Audio & clock", 7},
    {"Audio \u00b7 Mids", "Follow mid-frequency energy", "Audio & clock", 8},
    {"Audio \u00b7 Highs", "Follow high-frequency energy", "Audio & clock", 9},
    {"Audio \u00b7 Frequency", "Choose a frequency and bandwidth", "Audio & clock", 11},
    {"Audio \u00b7 Hits", "Pulse on each sharp hit in the sound", "Audio & clock", 12},
    {"Beat sync", "Follow an automatic, manual or MIDI clock", "Audio & clock", 13},
    {"Audio \u00b7 Bass hits", "Pulse on each bass hit, like a kick drum", "Audio & clock", 10},
}};

// The route's source number: its shape, or 6 + what it listens to.
std::int64_t current_source(const Slot& slot);
// Sets the route's source to option number `number`.
void choose_source(DrawerState& drawer, std::uint32_t slot, bool global, std::int64_t number);

struct AddSource {
  std::string_view title;
  std::string_view description;
};
inline constexpr std::array<AddSource, 3> kAddSources{{
    {"Wave", "A sine wave at its own rate"},
    {"Beat", "One pulse per beat of the session sound"},
    {"Audio band", "Follow the bass of the session sound"},
}};
// The first source of a route just added to this look; selects it.
void choose_first_source(DrawerState& drawer, std::uint32_t slot, std::size_t choice);

// The bank menu: starters, then bypassing and enabling a whole set.
std::vector<RouteMenuItem> bank_menu_items(bool starters_enabled);
// Runs a bank menu item for the set `global`; true when a starter was added
// while the session has no sound, so the sound popover should open.
bool bank_action(DrawerState& drawer, bool global, std::string_view id);

inline constexpr std::array<std::string_view, 3> kGuideSteps{{
    "Each row reads source \u2192 live reading \u2192 amount \u2192 destination. The lamp on its left bypasses it.",
    "Add asks what should move first, then what drives it: a wave, the beat or an audio band. Right-click any knob "
    "\u203a Add Modulator starts from that control.",
    "Rows under Every Look keep running when looks change. A row's \u22ef menu moves, duplicates or removes it; the "
    "header's \u22ef adds a starter or bypasses a whole bank.",
}};

}  // namespace ov_views::shell::modulation
