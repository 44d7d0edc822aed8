// The live dock: the performance view's column of transport keys, the set
// strip, the sequence canvas and the set row, with the clock, outputs and
// settings popovers and the set menu. It changes the model only through
// performance intents; its own state is which popover or menu is open.
#pragma once
#include <QWidget>
#include <memory>
#include <optional>

#include "ov_ui/update.h"
#include "ov_views/perform/dock_rules.h"
#include "ov_views/shell/deck_parts.h"

namespace ov_ui {
class ElementScope;
}
namespace ov_ui::deck {
class EditGroup;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform {

namespace sequence {
class LiveSequenceCanvas;
}

class LiveDock final : public QWidget, public DeckPart {
 public:
  LiveDock(std::shared_ptr<model_host::ModelHost> host, std::shared_ptr<ov_ui::deck::EditGroup> edit_group,
           QWidget* parent = nullptr);
  ~LiveDock() override;

  void render();
  // Drops a step drag in progress without moving the step.
  void finish_interactions() override;
  void close_clock() override;
  bool place_modulation_key(QWidget* key) override;

  sequence::LiveSequenceCanvas& canvas() const;
  // The dock's part of a look drop; true when it sent an intent.
  bool drop_look(const std::string& key);

  bool clock_open() const { return clock_open_; }
  bool outputs_open() const { return outputs_open_; }
  bool settings_open() const { return settings_open_; }
  bool set_menu_open() const { return set_menu_.has_value(); }
  void toggle_clock();
  void toggle_outputs();
  void open_set_menu();
  void choose(const std::string& item);  // empty: dismissed

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Parts;
  void render_transport(const dock::DockState& state);
  void render_set_row(const dock::DockState& state);
  void render_overlays();

  std::shared_ptr<model_host::ModelHost> host_;
  std::shared_ptr<ov_ui::deck::EditGroup> edit_group_;
  std::unique_ptr<Parts> parts_;
  bool clock_open_ = false;
  bool settings_open_ = false;
  bool outputs_open_ = false;
  // The menu's anchor and the state it was drawn from.
  std::optional<QRectF> set_menu_;
  std::optional<dock::DockState> menu_drawn_;
  ov_ui::RenderRequest render_request_;
  ov_ui::Subscription subscription_;
  ov_ui::Subscription finish_;
};

// The deck's live dock place.
DeckPartFactory live_dock_part();

}  // namespace ov_views::shell::perform
