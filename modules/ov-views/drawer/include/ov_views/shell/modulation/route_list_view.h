// The drawer's route list as the panel window shows it: one row per visible
// route, painted from the route summaries on each render.
#pragma once

#include <QWidget>

namespace ov_views::shell::modulation {

class DrawerState;

class RouteListView final : public QWidget {
 public:
  RouteListView(DrawerState& state, QWidget* parent = nullptr);

  QSize sizeHint() const override;

  static constexpr int kRowHeight = 58;
  static constexpr int kWidth = 860;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrawerState& state_;
};

}  // namespace ov_views::shell::modulation
