// The analysis tray's four pieces as the route detail places them: the
// response controls with the clock block, the scope block, the fine-tune key
// and, while open, the fine-tune section.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/deck/edit_group.h"
#include "ov_views/shell/modulation/audio_tray.h"

namespace ov_ui {
class ElementScope;
}

namespace ov_views::shell::modulation {

class DrawerState;

namespace tray_view {

struct Route {
  std::shared_ptr<DrawerState> drawer;
  std::uint32_t slot = 0;
  bool global = false;
  std::optional<ov_ui::deck::EditGroup> edit_group;
  std::string base;  // "modulation/look/2"
};

void response_controls(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray);
void scope_block(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray, std::vector<double> response,
                 std::vector<double> sound);
void fine_tune_key(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray, bool open);
void fine_tune_section(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray, std::uint32_t tab);

}  // namespace tray_view
}  // namespace ov_views::shell::modulation
