// The modulation the inspector shows: the running routes that the chain's
// keys count and label, and the chips of one control's badge.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ov_views/shell/inspector/navigation.h"

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::inspector {

struct Route {
  std::string stage;  // the destination parameter's stage
  std::string label;  // "M1", "G3"
};

// The look's own modulators, then the global ones, each by number; only the
// enabled ones with depth aimed at a parameter.
std::vector<Route> active_routes(const ov_model::model::Model& model);

// The labels of each stage's routes, joined by one space in route order.
std::map<std::string, std::string> route_labels_by_stage(const std::vector<Route>& routes);

// The line under a stage key: the route labels of the category's stages,
// sorted, without repeats, joined by " · ".
std::string category_route_line(const ov_model::model::Model& model, const navigation::Category& category,
                                const std::map<std::string, std::string>& by_stage);

enum class ChipState : std::uint8_t { Active, ZeroAmount, Bypassed };
const char* chip_state_text(ChipState state);

struct Chip {
  std::string label;  // "M2"
  std::string id;     // "inspector/<key>/route/M1": counted from 0
  std::uint32_t slot = 0;
  bool global = false;
  ChipState state = ChipState::Active;
};

// The modulators aimed at `key`, this look's first.
std::vector<Chip> badge_chips(const ov_model::model::Model& model, std::string_view key);

}  // namespace ov_views::shell::inspector
