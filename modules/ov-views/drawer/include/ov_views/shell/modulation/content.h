// What the panel's header and empty state say and do apart from drawing: the
// session-sound label, the three starter recipes and the tap-tempo key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::modulation {

class DrawerState;

// The session-sound key's legend ("Sound: off", "Sound: analyzing Track.wav…").
std::string sound_chip_label(const ov_model::model::Model& model);

struct Recipe {
  std::string_view title;
  std::string_view description;
  std::string_view destination;
  std::uint32_t shape = 0;
  std::optional<std::int32_t> listen;
  std::optional<double> rate;
  double depth = 0;
};
inline constexpr std::array<Recipe, 3> kRecipes{{
    {"Breathing glow", "A slow wave breathes Glass \u00b7 Bloom", "bloom", 0, std::nullopt, 0.2, 0.25},
    {"Beat flicker", "The beat pulses Sync \u00b7 Flicker", "flicker", 6, 7, std::nullopt, 0.35},
    {"Bass wobble", "Bass moves Deflection \u00b7 Wobble", "wobble", 6, 1, std::nullopt, 0.3},
}};

// The first slot of the shown look that no route uses.
std::optional<std::uint32_t> vacant_look_slot(const ov_model::model::Model& model);

// Adds recipe `index` as a route of the shown look and selects it; false when
// nothing was added (no vacant slot, an unknown destination, or the model
// did not reveal the slot).
bool choose_recipe(DrawerState& drawer, std::size_t index);

// The recent taps of the tap-tempo key, seconds since the drawer's epoch.
struct TapTempo {
  std::vector<double> taps;

  // A tap at `t`; the tempo it sets, none when it sets none (the first tap
  // of a series, or one within 0.2 s of the last).
  std::optional<double> tap(double t);
};
// The beat phase that starts a beat at host time `clock`.
double realigned_phase(double bpm, double clock);

}  // namespace ov_views::shell::modulation
