// What the panel's render files share: the widgets the panel keeps, and the
// builders of the pieces that several parts of the panel place.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

// Which rows of control cells a render builds. A full list holds hundreds of
// cells, and every built one costs layout and painting on each redraw, so
// only the rows near the scrolled view of the detail list are built; the
// others keep their place as empty boxes of their last known height.
class RowWindow {
 public:
  // The band, in the coordinates of `content`, whose rows are built.
  void begin(QWidget* content, int top, int bottom);
  // Whether the row `id`, rendered last time as `previous` (or new), falls in
  // the band; moves the estimate of where the next row starts.
  bool wanted(const std::string& id, QWidget* previous, int estimate);
  int height(const std::string& id, int estimate) const;
  void placed(QWidget* placeholder) { placeholders_.emplace_back(placeholder); }
  // True when a row shown empty lies in the band from `top` to `bottom`.
  bool stale(int top, int bottom) const;
  bool active() const { return content_ != nullptr; }

 private:
  QPointer<QWidget> content_;
  int top_ = 0;
  int bottom_ = 0;
  int cursor_ = 0;
  std::unordered_map<std::string, int> heights_;
  std::vector<QPointer<QWidget>> placeholders_;
};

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
  RowWindow rows;
  // Ctrl+F's watch, made by the first render, and the row it focuses.
  std::optional<ov_ui::Subscription> find_control_watch;
  QPointer<QWidget> search_row;
};

// The band of the detail list whose rows are built: the view and half a view
// around it, in the coordinates of the list's content.
std::pair<int, int> row_band(const QScrollArea& area, int least_view);

// The modulation badge of a control: its modulators' chips, hidden when none.
void modulation_hook(Controls& view, ov_ui::ElementScope& scope, ParamId id);

// One labelled percentage entry of the look header.
void master_readout(Controls& view, ov_ui::ElementScope& scope, const char* label, std::optional<ParamId> param,
                    bool dark);

// The controls of a list of parameters: choices, then cell rows.
void control_grid(Controls& view, ov_ui::ElementScope& scope, const std::string& id,
                  const std::vector<ParamId>& params, const std::optional<ov_ui::deck::EditGroup>& edit_group,
                  RowWindow* window = nullptr);

}  // namespace ov_views::shell::inspector
