// The groove on a sidebar's inner edge that drags its width. The look library
// and the session-looks panel both use it and both store the width in the
// one preference libraryWidth, so the two sidebars share it.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ov_ui/update.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::library {

// A drag in progress: the pointer's x at the press (window pixels) and the
// width the groove was rendered with then.
struct GrooveDrag {
  float start_x = 0;
  double start_width = 0;
};

class ResizeGroove final : public QWidget {
 public:
  struct Props {
    // The sidebar's drag state, kept by the sidebar view.
    std::function<std::optional<GrooveDrag>&()> drag;
    double width = 236;  // the width of this render
    bool dark = false;   // light grip marks on the black finish
    std::shared_ptr<model_host::ModelHost> model_host;
  };

  explicit ResizeGroove(QWidget* parent = nullptr);
  ~ResizeGroove() override;
  void set(Props props);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void moved(float window_x, bool left_held);
  void resize_to(double width);

  Props props_;
  bool hovered_ = false;
  ov_ui::Subscription tip_;
  ov_ui::Subscription set_value_;
};

}  // namespace ov_views::shell::library
