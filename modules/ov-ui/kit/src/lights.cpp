/*
 * Paints small indicator lights and glowing text readouts. Led derives one look from its props and
 * the theme's finish, using it for the glow effect in set() and for the cached lens in
 * paintEvent(). Lamp and VfdText only translate their own props into those of the class they
 * extend, and TextReadout sets a VfdText inside smoked glass.
 */
#include "ov_ui/deck/lights.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::deck::lights {

using paint::rgba;

Led::Look Led::look(const Props& props, Finish finish) {
  Look look;
  look.on = props.lit && props.level > 0.02f;
  if (!look.on) {
    look.fill = is_dark(finish) ? rgba(0.17, 0.165, 0.16) : rgba(0.24, 0.22, 0.21);
    look.glow = Qt::transparent;
    return look;
  }
  const float alpha = props.color.alphaF();
  look.fill = props.color;
  look.fill.setAlphaF(std::min(1.0f, 0.45f + 0.55f * props.level) * alpha);
  look.glow = props.color;
  look.glow.setAlphaF(std::min(1.0f, 0.9f * props.level) * alpha);
  look.blur = 6 * props.level;
  return look;
}

Led::Led(QWidget* parent) : Led(Props{}, parent) {}

Led::Led(Props props, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A box shadow: Qt draws a widget's drop shadow beyond its rectangle.
  glow_ = new QGraphicsDropShadowEffect(this);
  glow_->setOffset(0, 0);
  // The widget takes ownership of the effect. It has to exist before set(), which configures it.
  setGraphicsEffect(glow_);
  set(props);
}

void Led::set(Props props) {
  const Finish finish = Theme::current();
  // The finish counts as a change because the unlit fill depends on it. The finish is read here
  // alone, so a theme change shows after the next set().
  const bool changed = props != props_ || finish != finish_;
  props_ = props;
  finish_ = finish;
  setFixedSize(int(std::ceil(props_.size)), int(std::ceil(props_.size)));
  const Look shown = look(props_, finish_);
  glow_->setEnabled(shown.on && shown.blur > 0);
  glow_->setColor(shown.glow);
  glow_->setBlurRadius(shown.blur);
  if (!changed) return;
  face_.invalidate();
  update();
}

void Led::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  face_.draw(painter, *this, [this](QPainter& face) {
    const Look shown = look(props_, finish_);
    const double size = props_.size;
    const QRectF bounds(0, 0, size, size);
    QPainterPath lens;
    paint::rounded_rect(lens, bounds, size / 2);
    face.fillPath(lens, shown.fill);
    face.save();
    face.setClipPath(lens);
    face.setRenderHint(QPainter::SmoothPixmapTransform);
    face.drawImage(bounds, paint::led_highlight(shown.on));
    face.restore();
    paint::stroke_border(face, bounds, size / 2, 0.8, rgba(0, 0, 0, 0.55));
  });
}

// Green wins over lit: a green lamp is on even when lit is false.
Led::Props Lamp::led(const Props& props) {
  return {props.green ? indicator_green() : amber(), 1, props.size, props.lit || props.green};
}

Lamp::Lamp(Props props, QWidget* parent) : Led(led(props), parent) {}

void Lamp::set(Props props) { Led::set(led(props)); }

DeckText::Props VfdText::deck_text(const Props& props) {
  DeckText::Props text;
  text.text = props.text;
  // Unlit text stays faintly readable at 0.17, or clearer at 0.68 when unlit_visible asks for it.
  text.color = display_cyan(props.lit ? 1 : props.unlit_visible ? 0.68 : 0.17);
  text.font = DeckFont{props.size, props.weight, 70, false};
  text.tracking = 0.06f * props.size;
  text.min_scale = std::clamp(props.min_scale, 0.01f, 1.0f);
  if (props.lit) text.glow = TextGlow{display_cyan(0.5), 0.2f * props.size};
  return text;
}

VfdText::VfdText(Props props, QWidget* parent) : DeckText(deck_text(props), parent) {}

void VfdText::set(Props props) { DeckText::set(deck_text(props)); }

TextReadout::TextReadout(Props props, QWidget* parent) : SmokedGlass({2.5f, false}, parent) {
  setFixedHeight(17 + 2 * kLipMargin);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  text_ = new VfdText({}, this);
  row->addWidget(text_, 0, Qt::AlignCenter);
  set(std::move(props));
}

void TextReadout::set(Props props) {
  SmokedGlass::set({2.5f, false});
  if (props.fixed_width) {
    // The width is rounded up so that text is not cut: 40.2 becomes 41, plus the lip on both
    // sides.
    setFixedWidth(int(std::ceil(*props.fixed_width)) + 2 * kLipMargin);
  } else {
    // An earlier fixed width set both the minimum and the maximum, so both are lifted before the
    // readout can stretch again.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  text_->set({props.uppercase ? props.text.toUpper() : props.text, 11, 0.5f, 600, props.lit, true});
}

}  // namespace ov_ui::deck::lights
