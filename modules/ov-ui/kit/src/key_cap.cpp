/*
 * Draws a key's cap and, as a graphics effect on the whole key, the shadow beneath it.
 * KeyCap::look() turns props and finish into colours and shadow, and serves both the cap's
 * painting and KeyBodyEffect::draw(). The cap's face is drawn through a cache that set()
 * invalidates, while the darkening of a held cap is painted over it. The effect also owns the call
 * to the key's focus ring.
 */
#include "ov_ui/deck/key_cap.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::deck::keys {

using paint::hsla;

KeyCap::Look KeyCap::look(const Props& props, Finish finish) {
  Look look;
  const bool dark = is_dark(finish);
  if (props.color) {
    // A custom colour keeps its hue and fades by alpha: at alpha 0.5 a pressed cap runs from 0.44
    // at the top to 0.37 at the bottom.
    const double alpha = props.color->alphaF();
    look.top = look.bottom = *props.color;
    look.top.setAlphaF(float(alpha * (props.pressed ? 0.88 : 1.0)));
    look.bottom.setAlphaF(float(alpha * (props.pressed ? 0.74 : 0.82)));
  } else if (dark) {
    look.top = hsla(0, 0, props.pressed ? 0.20 : 0.265);
    look.bottom = hsla(0, 0, props.pressed ? 0.155 : 0.185);
  } else {
    look.top = hsla(0, 0, props.pressed ? 0.83 : 0.91);
    look.bottom = hsla(0, 0, props.pressed ? 0.76 : 0.77);
  }
  look.shadow = props.pressed ? Shadow{0.25, 0.5, 1} : Shadow{0.45, 1.5, 3};
  const double light = dark ? (props.pressed ? 0.05 : 0.16) : (props.pressed ? 0.2 : 0.75);
  look.rim_top = hsla(0, 0, 1, light);
  look.rim_bottom = hsla(0, 0, 0, dark ? 0.5 : 0.25);
  look.press_alpha = 0;
  if (props.press_depth > 0) {
    // A held cap loses `press_depth` of its mean brightness, whatever its
    // colour (or turns black when darker than that).
    const double mean = std::clamp((look.top.redF() + look.top.greenF() + look.top.blueF()) / 3.0, 0.0, 1.0);
    // The result is the alpha of a black overlay. A mean of 0.24 with a depth of 0.06 gives 0.25,
    // which takes the mean to 0.18; a mean of 0.03 gives 1, fully black. The mean is that of the
    // top colour, and the inner max also rules out a division by zero.
    look.press_alpha = std::min(props.press_depth / std::max(mean, double(props.press_depth)), 1.0);
  }
  return look;
}

KeyCap::KeyCap() : KeyCap(Props{}) {}

KeyCap::KeyCap(Props props, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  set(props);
}

void KeyCap::set(Props props) {
  const Finish finish = Theme::current();
  if (props == props_ && finish == finish_) return;
  props_ = props;
  finish_ = finish;
  face_.invalidate();
  update();
}

// The face is not invalidated, as holding changes just the overlay that paintEvent() lays over it.
void KeyCap::set_held(bool held) {
  if (held == held_) return;
  held_ = held;
  update();
}

void KeyCap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF bounds = rect();
  face_.draw(painter, *this, [&](QPainter& face) {
    const Look shown = look(props_, finish_);
    QPainterPath cap;
    paint::rounded_rect(cap, bounds, props_.radius);
    face.fillPath(cap, paint::vertical_gradient(bounds, shown.top, shown.bottom));
    paint::stroke_border(face, bounds, props_.radius, 1, paint::vertical_gradient(bounds, shown.rim_top, shown.rim_bottom));
  });
  const double press = look(props_, finish_).press_alpha;
  if (held_ && press > 0) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    paint::rounded_rect(cap, bounds, props_.radius);
    painter.fillPath(cap, hsla(0, 0, 0, press));
  }
}

KeyBodyEffect::KeyBodyEffect(QWidget* body) : QGraphicsEffect(body), body_(body), ring_(new FocusRing(*body)) {}

void KeyBodyEffect::set_cap(KeyCap* cap) {
  if (cap_ == cap) return;
  cap_ = cap;
  update();
}

void KeyBodyEffect::set_opacity(double opacity) {
  if (opacity_ == opacity) return;
  opacity_ = opacity;
  update();
}

void KeyBodyEffect::set_ring(double radius, std::function<bool()> visible) {
  if (ring_) ring_->set(radius, std::move(visible));
}

QRectF KeyBodyEffect::boundingRectFor(const QRectF& rect) const {
  // The deepest shadow (1.5 down, blur 3) reaches about 6 px below and 5 px
  // aside.
  return rect.adjusted(-5, -3, 5, 7);
}

// Paints the shadow first and the key's own pixels over it, both at the set opacity, so a disabled
// key fades together with its shadow.
void KeyBodyEffect::draw(QPainter* painter) {
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
  if (source.isNull()) return;
  painter->save();
  painter->setOpacity(opacity_);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  if (cap_ && body_ && cap_->isVisibleTo(body_)) {
    // The shadow depends on the `pressed` prop and not on the cap being held.
    const KeyCap::Look shown = KeyCap::look(cap_->props(), Theme::current());
    // Mapped afresh on each draw, so the shadow follows a cap that has moved within the key.
    const QRectF cap_rect(cap_->mapTo(body_, QPoint(0, 0)), QSizeF(cap_->size()));
    const auto& shadow = paint::soft_shadow(cap_rect.size(), cap_->props().radius, shown.shadow.blur,
                                            hsla(0, 0, 0, shown.shadow.alpha), painter->device()->devicePixelRatioF());
    painter->drawImage(cap_rect.topLeft() + QPointF(0, shown.shadow.offset_y) + shadow.origin, shadow.image);
  }
  const QTransform logical = painter->worldTransform();
  // The source pixmap and its offset are in device pixels. Under the painter's own transform they
  // would be scaled and shifted a second time, so it is lifted for this one call.
  painter->setWorldTransform(QTransform());
  painter->drawPixmap(offset, source);
  painter->setWorldTransform(logical);
  painter->restore();
}

}  // namespace ov_ui::deck::keys
