/*
 * Paints the drawer's symbols, assembles its keys and builds the text settings they share.
 * DrawerKey::set takes the complete Props on each render, keeps them and passes them on to the
 * shell, cap, lamp, symbol and legend, so nothing carries over from the previous render. A key's
 * symbol is painted by SymbolView, either as a glyph or from the unit-square strokes of
 * symbol_strokes.
 */
#include "ov_views/shell/modulation/style.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"

namespace ov_views::shell::modulation::style {

using ov_ui::deck::Finish;

// Presses pass through the symbol to the widget beneath it, so a key can be pressed on its drawing
// too.
SymbolView::SymbolView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void SymbolView::set(DrawerSymbol symbol, float size, QColor color) {
  // An unchanged symbol returns here, which saves a relayout and a repaint when a key is rendered
  // again with the same look.
  if (symbol == symbol_ && size == size_ && color == color_) return;
  symbol_ = symbol;
  size_ = size;
  color_ = color;
  // The box is rounded up to whole pixels, so a size of 10.5 gets 11 and the drawing is not cut.
  setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
  update();
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (symbol_.kind == DrawerSymbol::Kind::Glyph) {
    ov_ui::deck::glyph::paint_glyph(p, QRectF(0, 0, size_, size_),
                                    static_cast<ov_ui::deck::glyph::GlyphKind>(symbol_.value), 700, color_);
    return;
  }
  QPainterPath path;
  for (const Stroke& stroke : symbol_strokes(symbol_)) {
    // front() on an empty stroke would be undefined behaviour.
    if (stroke.empty()) continue;
    // Points are fractions of the size: x 0.5 at size 10 lands on 5. The moveTo starts a new
    // subpath, so separate strokes are not joined.
    path.moveTo(stroke.front().x * size_, stroke.front().y * size_);
    for (std::size_t i = 1; i < stroke.size(); ++i) path.lineTo(stroke[i].x * size_, stroke[i].y * size_);
  }
  p.strokePath(path, QPen(color_, kSymbolStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Explicit accessibility props replace everything else, including the On or Off value of a toggle.
// Otherwise the label is the legend, or the tooltip for a key that has only a symbol.
ov_ui::a11y::A11yNode DrawerKey::a11y_node(const Props& props) {
  ov_ui::a11y::A11yNode node;
  if (props.accessibility) {
    node.role = props.accessibility->role;
    node.label = props.accessibility->label.toStdString();
    if (!props.accessibility->value.isEmpty()) node.value = props.accessibility->value.toStdString();
    return node;
  }
  node.role = ov_ui::a11y::Role::Button;
  if (!props.legend.isEmpty()) {
    node.label = props.legend.toStdString();
  } else if (props.tooltip) {
    node.label = props.tooltip->toStdString();
  }
  if (props.toggle) node.value = props.on ? "On" : "Off";
  return node;
}

DrawerKey::DrawerKey(QWidget* parent)
    : KeyShell(parent),
      cap_(new ov_ui::deck::keys::KeyCap),
      lamp_(new ov_ui::deck::lights::Led),
      symbol_(new SymbolView),
      legend_(new ov_ui::deck::DeckText) {
  // The parts are created without a parent; adding them to the layout below makes them children of
  // body().
  set_cap(cap_);
  auto* row = new QHBoxLayout(&body());
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(6);
  row->setAlignment(Qt::AlignVCenter);
  for (QWidget* part : {static_cast<QWidget*>(lamp_), static_cast<QWidget*>(symbol_), static_cast<QWidget*>(legend_)})
    row->addWidget(part);
}

void DrawerKey::set(Props props) {
  // Stored first, because the steps below and the later click handler read props_ and not the
  // argument.
  props_ = std::move(props);
  const Finish finish = ov_ui::deck::Theme::current();
  const QColor text = ink(finish);

  Shell shell;
  shell.node = a11y_node(props_);
  if (props_.toggle) shell.toggled = props_.on;
  shell.id = props_.id;
  shell.radius = 3;
  shell.sinks = true;
  shell.disabled = props_.disabled;
  if (props_.on_press) shell.on_click = [this] {
    // The handler may render this key anew: run a copy.
    if (auto press = props_.on_press) press();
  };
  render_shell(std::move(shell));
  setCursor(props_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);

  const int pad = props_.compact ? 8 : 12;
  body().layout()->setContentsMargins(pad, 0, pad, 0);
  cap_->set({std::nullopt, 3, 0.06f, props_.toggle && props_.on});
  // A toggle keeps its lamp while off, so the key does not change width when switched. A plain key
  // has a lamp only while it is on.
  const bool lamp = props_.toggle || props_.on;
  lamp_->setVisible(lamp);
  if (lamp) lamp_->set({lamp_green(), 1.0f, 5.5f, props_.on});
  symbol_->setVisible(props_.symbol.has_value());
  if (props_.symbol) symbol_->set(*props_.symbol, 10, text);
  legend_->setVisible(!props_.legend.isEmpty());
  // Only the painted legend is in capitals; a11y_node keeps the caller's spelling.
  legend_->set(printed(props_.legend.toUpper(), props_.compact ? 9 : 10, 0.8f, text));
  ov_ui::deck::set_tooltip(*this, props_.tooltip);
  fit(std::nullopt, 24);
}

ov_ui::deck::DeckText::Props printed(QString text, float size, float tracking, QColor color) {
  return {std::move(text), ov_ui::deck::DeckFont{size, 650, 115, false}, std::move(color), tracking, 1, std::nullopt};
}

ov_ui::deck::DeckText::Props body(QString text, float size, QColor color) {
  return {std::move(text), ov_ui::deck::DeckFont{size, 400, 100, false}, std::move(color), 0, 1, std::nullopt};
}

ov_ui::deck::DeckText::Props value(QString text, float size, QColor color) {
  return {std::move(text), ov_ui::deck::DeckFont{size, 500, 100, true}, std::move(color), 0, 1, std::nullopt};
}

}  // namespace ov_views::shell::modulation::style
