// The inspector panel: the look header, search and filter, the chain of
// families and stages, and the detail list, rendered from ControlsState and
// the model on every notification. Every edit leaves as one intent.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "ov_views/shell/deck_parts.h"
#include "ov_views/shell/inspector/controls_state.h"

namespace ov_ui::deck {
class EditGroup;
}

namespace ov_views::shell::inspector {

class Controls final : public QWidget, public DeckPart {
 public:
  Controls(std::shared_ptr<model_host::ModelHost> host, const ov_ui::deck::EditGroup* edit_group,
           ControlsState::WidthCell width_cell = nullptr, QWidget* parent = nullptr);
  ~Controls() override;

  ControlsState& state() { return *state_; }
  // The deck's settle step before a dialog or an interface dump.
  void finish_interactions() override;
  // Shows the control's stage with the sections that hold it open.
  void reveal_control(ParamId param) override;

  void render();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Parts;
  class Groove;

  void render_header();
  void render_search();
  void render_comparison_header();
  void render_chain();
  void render_detail();
  void render_menus();
  void schedule_modulation_redraw();
  // Ctrl+F puts the focus into the search field.
  void watch_find_control();

  std::unique_ptr<ControlsState> state_;
  std::unique_ptr<Parts> parts_;
};

// The deck's constructor of the inspector in its right column.
DeckPartFactory deck_part();

}  // namespace ov_views::shell::inspector
