// The simple panel's drawing: a 332 px column of the header, the variation
// row, the Knobs, Bend, six settings and Feedback boxes and the footer,
// built once and set from the model on every render. Its actions are
// SimplePanel's.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/update.h"
#include "ov_views/shell/deck_parts.h"

namespace ov_ui {
class ElementScope;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::simple {

class SimplePanel;

inline constexpr int kPanelWidth = 332;

class SimplePanelView final : public QWidget, public DeckPart {
 public:
  SimplePanelView(std::shared_ptr<model_host::ModelHost> model_host, std::optional<ov_ui::deck::EditGroup> edit_group,
                  QWidget* parent = nullptr);
  ~SimplePanelView() override;

  SimplePanel& panel() { return *panel_; }
  void render();
  // The deck settles its edits: the drag in progress ends.
  void finish_interactions() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Parts;
  void build();
  void render_header();
  void render_sections();
  void render_menus();

  std::shared_ptr<model_host::ModelHost> model_host_;
  std::shared_ptr<SimplePanel> panel_;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<ov_ui::ElementScope> menus_;
  ov_ui::RenderRequest render_request_;
  ov_ui::Subscription subscription_;
  ov_ui::Subscription finish_;
  QWidget* watched_window_ = nullptr;
};

}  // namespace ov_views::shell::simple
