/*
 * Builds three keys on KeyShell: a push key with an optional lamp, icon and accent dot, a lamp
 * toggle and a check box. Each constructor creates the child widgets once, and set() then stores
 * the props, renders the shell, updates the children and settles the size. Press handlers read the
 * stored props as the press comes. A toggle reports the wished state without storing it, so the
 * look changes when the owner calls set() again.
 */
#include "ov_ui/deck/keys.h"

#include <QPainter>

#include "key_parts.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::deck::keys {

namespace {
// How far a filling key's legend may shrink before it is clipped.
constexpr float kFilledLegendMinScale = 0.7f;
}  // namespace

using paint::hsla;

QColor key_lamp_green() { return hsla(0.3333, 0.8571, 0.65); }
QColor toggle_lamp_amber() { return hsla(0.0947, 1.0, 0.56); }

// The accent key's white dot.
class Key::Dot final : public QWidget {
 public:
  // Lets the mouse through, like the rest of the key's contents.
  explicit Dot(QWidget* parent) : QWidget(parent) {
    setFixedSize(6, 6);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hsla(0, 0, 1, 0.9));
    painter.drawEllipse(QRectF(rect()));
  }
};

Key::Key(QWidget* parent)
    : KeyShell(parent),
      cap_(new KeyCap),
      dot_(new Dot(&body())),
      lamp_(new lights::Led),
      icon_(new glyph::GlyphIcon({})),
      legend_(new DeckText) {
  // The cap fills the body behind the row and is not part of the layout, so it adds nothing to the
  // key's width.
  set_cap(cap_);
  auto* row = parts::body_row(body(), {12, 0, 12, 0}, 6);
  for (QWidget* child : {static_cast<QWidget*>(dot_), static_cast<QWidget*>(lamp_), static_cast<QWidget*>(icon_),
                         static_cast<QWidget*>(legend_)})
    row->addWidget(child);
  // A filling key keeps its legend at the left.
  row->addStretch(1);
}

void Key::set(Props props) {
  props_ = std::move(props);
  const Finish finish = Theme::current();

  Shell shell;
  // With no press it is a read-out drawn as a key: no stop for the
  // keyboard, heard as the text it shows.
  const bool pressable = bool(props_.on_click);
  shell.node.role = pressable ? a11y::Role::Button : a11y::Role::StaticText;
  shell.node.label = key_label(props_.accessible_label, props_.label).toStdString();
  if (props_.help) shell.node.description = props_.help->toStdString();
  // A key that is lit without has_lamp shows a lamp below, but has no on or off state for a screen
  // reader.
  if (props_.has_lamp) {
    shell.node.value = props_.lit ? "On" : "Off";
    shell.toggled = props_.lit;
  }
  shell.id = props_.id;
  shell.radius = 3;
  shell.sinks = true;
  shell.disabled = props_.disabled;
  // Leaving on_click empty for a read-out makes the shell drop its focus, key rules and click
  // listener.
  if (pressable)
    shell.on_click = [this] { parts::press_with(props_.on_feedback, KeyFeedback::Press, props_.on_click); };
  render_shell(std::move(shell));  // its help, the description, is the tip

  const int pad = props_.compact ? 8 : 12;
  body().layout()->setContentsMargins(pad, 0, pad, 0);
  // The last value is the cap's pressed look: a lit lamp key stays down, while an accent key keeps
  // its raised look even when lit.
  cap_->set({props_.accent ? std::optional(hsla(0.0049, 0.7391, 0.46)) : std::nullopt, 3, 0.06f,
             props_.has_lamp && props_.lit && !props_.accent});
  const QColor ink = props_.accent ? hsla(0, 0, 1, 0.95) : deck_ink(finish);
  dot_->setVisible(props_.accent);
  // The accent key shows its dot in place of both lamp and icon. On other keys `lit` alone is
  // enough to bring up the lamp.
  const bool lamp = !props_.accent && (props_.has_lamp || props_.lit);
  lamp_->setVisible(lamp);
  if (lamp) lamp_->set({props_.lamp_color.value_or(key_lamp_green()), 1.0f, 5.5f, props_.lit});
  const bool icon = !props_.accent && props_.icon;
  icon_->setVisible(icon);
  if (icon) icon_->set({ink, 10, 600, *props_.icon});
  legend_->setVisible(!props_.label.isEmpty());
  auto legend = parts::legend(uppercase(props_.label), props_.compact ? 9 : 10, 650, 115, 0.8f, ink);
  if (!props_.fill) {
    legend_->set(std::move(legend));
    // Comes after the children are shown, hidden and filled, as the width is taken from the row's
    // size hint.
    fit(std::nullopt, 24);
    return;
  }
  // At 0.7 a legend of size 10 may shrink to 7, and one of size 9 to 6.3.
  legend.min_scale = kFilledLegendMinScale;
  legend_->set(std::move(legend));
  // An earlier set() without `fill` has fixed the width through fit(); both limits are opened
  // again, or the expanding policy would have no effect.
  setMinimumWidth(0);
  setMaximumWidth(QWIDGETSIZE_MAX);
  setFixedHeight(24);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ToggleKey::ToggleKey(QWidget* parent) : KeyShell(parent), cap_(new KeyCap), lamp_(new lights::Led) {
  set_cap(cap_);
  parts::body_row(body(), {}, 0)->addWidget(lamp_, 0, Qt::AlignCenter);
}

void ToggleKey::set(Props props) {
  props_ = std::move(props);
  Shell shell;
  shell.node.role = a11y::Role::CheckBox;
  shell.node.label = props_.label.toStdString();
  shell.node.value = props_.on ? "On" : "Off";
  shell.toggled = props_.on;
  shell.id = props_.id;
  shell.disabled = props_.disabled;
  // The next state is worked out from props_.on at the press, so it follows the latest set().
  shell.on_click = [this] { parts::toggle_with(props_.on_feedback, !props_.on, props_.on_change); };
  render_shell(std::move(shell));
  // The cap looks pressed for as long as the toggle is on, apart from being held by the mouse.
  cap_->set({std::nullopt, 3, 0, props_.on});
  lamp_->set({props_.lamp_color.value_or(toggle_lamp_amber()), 1.0f, 6.0f, props_.on});
  // Both sizes are given, so the lamp's size hint plays no part.
  fit(34, 22);
}

CheckKey::CheckKey(QWidget* parent)
    : KeyShell(parent), cap_(new KeyCap), check_(new glyph::GlyphIcon({})), legend_(new DeckText) {
  // The cap covers just this 16 px box at the left of the row, with the legend beside it. The
  // whole key still takes the press.
  auto* box = new QWidget;
  box->setFixedSize(16, 16);
  cap_->setParent(box);
  cap_->setGeometry(0, 0, 16, 16);
  auto* centre = parts::body_row(*box, {}, 0);
  // Added to the box after the cap, so the check mark is stacked above it.
  centre->addWidget(check_, 0, Qt::AlignCenter);
  // Not filling: the body would otherwise take the cap out of the box and stretch it behind the
  // legend.
  set_cap(cap_, false);
  auto* row = parts::body_row(body(), {}, 7);
  row->addWidget(box);
  row->addWidget(legend_);
  row->addStretch();
}

void CheckKey::set(Props props) {
  props_ = std::move(props);
  const Finish finish = Theme::current();
  Shell shell;
  shell.node.role = a11y::Role::CheckBox;
  shell.node.label = props_.label.toStdString();
  shell.toggled = props_.checked;
  shell.id = props_.id;
  shell.sinks = true;
  shell.disabled = props_.disabled;
  shell.on_click = [this] { parts::toggle_with(props_.on_feedback, !props_.checked, props_.on_change); };
  render_shell(std::move(shell));
  // A checked box keeps the pressed look; the depth of 0.06 darkens it further while held.
  cap_->set({std::nullopt, 2, 0.06f, props_.checked});
  check_->set({deck_ink(finish), 8, 800, glyph::GlyphKind::Check});
  // Kept in the layout when unchecked, as a transparent glyph would be.
  auto policy = check_->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  check_->setSizePolicy(policy);
  check_->setVisible(props_.checked);
  legend_->set(parts::legend(props_.label, 10, 400, 100, 0, deck_soft_ink(finish)));
  // The height is at least 24 px and grows with a taller legend: a row hint of 30 gives 30. The
  // legend has to be set before this, as both width and height are measured from the row.
  fit(std::nullopt, std::max(24, body().layout()->sizeHint().height()));
}

}  // namespace ov_ui::deck::keys
