// What the panel's render files share: the widgets the panel keeps, and the
// builders of the pieces that several parts of the panel place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/inspector/controls.h"

class QScrollArea;

namespace ov_ui::deck::surfaces {
class Faceplate;
}

namespace ov_views::shell::inspector {

class Box;

struct Controls::Parts {
  std::optional<ov_ui::deck::EditGroup> edit_group;
  ov_ui::deck::surfaces::Faceplate* face = nullptr;
  Groove* groove = nullptr;
  Box* top = nullptr;
  QScrollArea* chain_area = nullptr;
  Box* chain = nullptr;
  QScrollArea* detail_area = nullptr;
  Box* detail = nullptr;
  std::unique_ptr<ov_ui::ElementScope> overlays;
  // The redraw loop while modulation moves a shown control.
  ov_ui::Task redraw_task;
  bool redraw_running = false;
  bool stale = false;  // notified while hidden
  std::unique_ptr<ov_ui::RenderRequest> render_request;
};

// One labelled percentage entry of the look header.
void master_readout(Controls& view, ov_ui::ElementScope& scope, const char* label, std::optional<ParamId> param,
                    bool dark);

// The controls of a list of parameters: choices, then cell rows.
void control_grid(Controls& view, ov_ui::ElementScope& scope, const std::string& id,
                  const std::vector<ParamId>& params, const std::optional<ov_ui::deck::EditGroup>& edit_group);

}  // namespace ov_views::shell::inspector
