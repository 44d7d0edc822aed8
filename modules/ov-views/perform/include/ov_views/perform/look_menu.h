// The menu every place that shows session looks opens on one, and what its
// entries do.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_model/session/id.h"

#include "ov_ui/menu/menu_rows.h"

namespace ov_model::model {
class Model;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform::saved_looks {

struct LookMenuEntry {
  enum class Kind : std::uint8_t { Item, Separator, Header };
  Kind kind = Kind::Item;
  std::string label;
  std::string id;
  bool enabled = true;
  bool destructive = false;
};

// The 18 entries; `can_learn` says whether an OSC controller is there.
std::vector<LookMenuEntry> look_menu_items(const ov_model::model::Model& model, bool can_learn);
// The entries as the context menu's rows.
std::shared_ptr<std::vector<ov_ui::menu::MenuItem>> look_menu_rows(const ov_model::model::Model& model);

struct Outcome {
  enum class Kind : std::uint8_t { Nothing, Rename, Learning, Copied };
  Kind kind = Kind::Nothing;
  std::string copied;  // what was copied, for Copied
};

// Carries out entry `action` for `look`; an unknown id does nothing.
Outcome run_look_action(model_host::ModelHost& host, const ov_model::session::Id& look, std::string_view action);

// Starts learning an external trigger for `look` when an OSC controller runs.
void learn(const ov_model::session::Id& look, const std::optional<ov_model::session::Id>& replacing);
bool can_learn();

}  // namespace ov_views::shell::perform::saved_looks
