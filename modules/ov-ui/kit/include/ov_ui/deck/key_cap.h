// The key cap: a rounded cap with a vertical gradient, a painted rim and,
// while its key is held down, a darkening press overlay. Its drop shadow is
// cast by the body that holds it (KeyBodyEffect), so that the shadow can
// reach beyond the body's rectangle.
#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"

namespace ov_ui::deck {
class FocusRing;
}

namespace ov_ui::deck::keys {

class KeyCap : public QWidget {
 public:
  struct Props {
    // Tint; none: the neutral cap of the finish.
    std::optional<QColor> color;
    float radius = 3;
    // How much mean brightness a held cap loses; 0: no press overlay.
    float press_depth = 0;
    // Drawn latched down.
    bool pressed = false;
    bool operator==(const Props&) const = default;
  };
  struct Shadow {
    double alpha;
    double offset_y;
    double blur;
    bool operator==(const Shadow&) const = default;
  };
  struct Look {
    QColor top;
    QColor bottom;
    QColor rim_top;
    QColor rim_bottom;
    Shadow shadow;
    // The press overlay's black alpha while held; 0 without one.
    double press_alpha;
  };
  static Look look(const Props& props, Finish finish);

  KeyCap();
  explicit KeyCap(Props props, QWidget* parent = nullptr);
  void set(Props props);
  const Props& props() const { return props_; }
  // The enclosing key is held down by the pointer.
  void set_held(bool held);
  bool held() const { return held_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  Finish finish_ = Finish::Silver;
  bool held_ = false;
  paint::FaceCache face_;
};

// Drawn around a key's body, beyond its rectangle: the shadow its cap
// casts, the body's opacity (dimmed when disabled) and the keyboard focus
// ring. Install it on the widget that holds the cap.

class KeyBodyEffect final : public QGraphicsEffect {
 public:
  // Install it with body->setGraphicsEffect().
  explicit KeyBodyEffect(QWidget* body);

  // The cap (inside the body) whose shadow is cast; null for none.
  void set_cap(KeyCap* cap);
  void set_opacity(double opacity);
  // The body's corner radius, round which the focus ring is drawn while
  // `visible` answers true.
  void set_ring(double radius, std::function<bool()> visible);

 protected:
  QRectF boundingRectFor(const QRectF& rect) const override;
  void draw(QPainter* painter) override;

 private:
  QPointer<QWidget> body_;
  QPointer<KeyCap> cap_;
  QPointer<FocusRing> ring_;
  double opacity_ = 1;
};

}  // namespace ov_ui::deck::keys
