// One visible modulator as a row of the drawer: its on/off key, the source
// with its live reading, the amount, the destination with what it sweeps,
// and the menu key. Rendered by element id from the route's summary.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/update.h"
#include "ov_views/shell/modulation/route_summary.h"

class QBoxLayout;
class QGraphicsOpacityEffect;

namespace ov_ui::deck::keys {
class KeyCap;
}

namespace ov_views::shell::modulation::style {
class DrawerKey;
}

namespace ov_views::shell::modulation {

class DrawerState;

// The element ids of a route's row and of its parts.
std::string row_id(std::uint32_t slot, bool global);
std::string row_prefix(std::uint32_t slot, bool global);

class RouteRow final : public QWidget {
 public:
  explicit RouteRow(QWidget* parent = nullptr);
  ~RouteRow() override;
  void set(const std::shared_ptr<DrawerState>& drawer, const RouteSummary& route, bool selected,
           std::optional<ov_ui::deck::EditGroup> edit_group);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void select();
  void render_reading(ov_ui::ElementScope& scope, const std::shared_ptr<DrawerState>& state);

  std::weak_ptr<DrawerState> drawer_;
  RouteSummary route_;
  ov_ui::deck::keys::KeyCap* cap_;
  style::DrawerKey* enabled_;
  QWidget* middle_;
  QGraphicsOpacityEffect* dim_;
  style::DrawerKey* menu_;
  ov_ui::ElementScope columns_;
  ov_ui::Subscription delete_key_;
  ov_ui::Subscription keys_;
  ov_ui::Subscription click_;
};

}  // namespace ov_views::shell::modulation
