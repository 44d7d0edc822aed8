// The selected route's detail under its row: how far it moves its
// destination now, the wave's rate and per-line controls, and for a route
// that follows sound its analysis tray.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/element_scope.h"

namespace ov_views::shell::modulation {

class DrawerState;
class Box;

class RouteDetail final : public QWidget {
 public:
  explicit RouteDetail(QWidget* parent = nullptr);
  ~RouteDetail() override;
  void set(const std::shared_ptr<DrawerState>& drawer, std::uint32_t slot, bool global,
           std::optional<ov_ui::deck::EditGroup> edit_group);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Box* left_;
  Box* right_;
  Box* below_;
};

}  // namespace ov_views::shell::modulation
