#include "ov_views/shell/modulation/overlays.h"

#include <charconv>

#include "ov_model/model/model.h"

namespace ov_views::shell::modulation {

namespace {

namespace general = ov_model::intent::general;

constexpr std::array<std::pair<std::uint8_t, std::string_view>, 3> kStarters{{
    {0, "Glow on bass"},
    {1, "Ringing on hits"},
    {2, "Color on highs"},
}};

}  // namespace

std::int64_t current_source(const Slot& slot) {
  const auto shape = round_setting(slot.value("Shape"));
  return shape == 6 ? 6 + round_setting(slot.value("Audio")) : shape;
}

void choose_source(DrawerState& drawer, std::uint32_t slot, bool global, std::int64_t number) {
  if (number < 0 || number > 13) return;
  const auto shape = static_cast<std::uint32_t>(number <= 5 ? number : 6);
  std::optional<std::int32_t> reading;
  if (number > 5) reading = static_cast<std::int32_t>(number - 6);
  drawer.set_source(global, slot, shape, reading);
}

void choose_first_source(DrawerState& drawer, std::uint32_t slot, std::size_t choice) {
  switch (choice) {
    case 0:
      drawer.set_source(false, slot, 0, std::nullopt);
      drawer.set_setting(false, slot, "Depth", 0.25);
      break;
    case 1:
      drawer.set_source(false, slot, 6, 7);
      drawer.set_setting(false, slot, "Depth", 0.3);
      break;
    case 2:
      drawer.set_source(false, slot, 6, 1);
      drawer.set_setting(false, slot, "Depth", 0.3);
      break;
    default: return;
  }
  drawer.select({slot, false});
}

std::vector<RouteMenuItem> bank_menu_items(bool starters_enabled) {
  std::vector<RouteMenuItem> items;
  items.push_back({"Starters", "", true, true});
  for (std::size_t i = 0; i < kStarters.size(); ++i)
    items.push_back({std::string(kStarters[i].second), "starter-" + std::to_string(i), starters_enabled});
  items.push_back({"", "", false});
  items.push_back({"Bypass All in This Look", "bypass-look", true});
  items.push_back({"Enable All in This Look", "enable-look", true});
  items.push_back({"Bypass All Kept Across Looks", "bypass-global", true});
  items.push_back({"Enable All Kept Across Looks", "enable-global", true});
  return items;
}

bool bank_action(DrawerState& drawer, bool global, std::string_view id) {
  auto& port = drawer.port();
  if (id.starts_with("starter-")) {
    const std::string_view digits = id.substr(8);
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || end != digits.data() + digits.size() || n >= kStarters.size()) return false;
    port.dispatch(ov_model::intent::General{general::SetModulationScope{global}});
    port.dispatch(ov_model::intent::General{general::AddAudioStarter{kStarters[n].first}});
    return port.model().state.session.audio_source == "off";
  }
  const bool kept = id.ends_with("global");
  const bool enable = id.starts_with("enable");
  if (id != "bypass-look" && id != "enable-look" && id != "bypass-global" && id != "enable-global") return false;
  port.dispatch(ov_model::intent::General{general::SetModulationScope{kept}});
  port.dispatch(ov_model::intent::General{general::SetAllModulatorsEnabled{enable}});
  return false;
}

}  // namespace ov_views::shell::modulation
