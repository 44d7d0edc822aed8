// The two-axis sibling of the knob: a dark rectangle whose value is a point
// on a strip or a pad, an angle round its centre or an endless position,
// set by pressing and dragging inside it (the pointer is not locked), by
// the arrow keys and by the accessibility actions. The owner draws the face
// from the value it holds and hears every gesture as SurfaceEvents. The
// widget is the surface's element and keeps its State: render it by
// element id.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/surface/surface_motion.h"
#include "ov_ui/update.h"

namespace ov_ui::deck {
class FocusRing;
}

class QPainter;

namespace ov_ui {
struct KeyDown;
class DispatchContext;
}  // namespace ov_ui

namespace ov_ui::surface {

// Draws the face over `bounds` (the surface's own rectangle).
using SurfacePainter = std::function<void(QPainter& painter, const QRectF& bounds)>;

class Surface final : public QWidget {
 public:
  struct Props {
    double x = 0;  // the owner's value
    double y = 0;
    std::shared_ptr<SurfaceCallback> on_change;
    std::shared_ptr<SurfacePainter> painter;
    double inset = 0;      // px left out of the x range at each side
    double threshold = 0;  // px of travel before a press that has not moved the value drags
    std::optional<deck::EditGroup> edit_group;  // settling it ends a press
    // Drawn over the face; the surface takes it as its child, and a
    // different overlay replaces (and deletes) the earlier one.
    QWidget* overlay = nullptr;
    std::string label;
    std::string id;
    float width = 0;
    float height = 0;
    // Narrower than `width`, down to this, when its row is short of room;
    // 0 keeps the width fixed.
    float min_width = 0;
    SurfaceMode mode = SurfaceMode::Strip;
    bool disabled = false;
    Qt::MouseButton button = Qt::LeftButton;  // the button whose press starts a gesture
    bool fade_disabled = false;                // drawn at 0.3 opacity while disabled
    // A strip whose value its owner shows in units of its own: `min` at the
    // left end, `max` at the right, reading `text`. Assistive technology
    // hears and sets that value; the gestures still carry x.
    struct Reading {
      double min = 0;
      double max = 1;
      std::string text;
    };
    std::optional<Reading> reading;
  };

  static a11y::A11yNode a11y_node(const Props& props);

  explicit Surface(QWidget* parent = nullptr);
  ~Surface() override;

  // The render.
  void set(Props props);
  const std::shared_ptr<State>& state() const { return state_; }
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void press(QMouseEvent* event, int click_count);
  void key_down(const KeyDown& key, DispatchContext& context);
  void store_bounds();

  Props props_;
  std::shared_ptr<State> state_;
  QPointer<QWidget> overlay_;
  QPointer<deck::FocusRing> ring_;
  Subscription key_listener_;
  Subscription increment_;
  Subscription decrement_;
  Subscription set_value_;
};

}  // namespace ov_ui::surface
