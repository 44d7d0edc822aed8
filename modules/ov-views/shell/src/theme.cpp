/*
 * Draws the shell's panel keys, their help cards, the faceplate behind a panel and titled boxes
 * around content. A PanelKeyView is fed whole through set(), which keeps the description and
 * renders it in one of two ways: a key with an icon is drawn from parts owned here, one without is
 * handed to an inner plain key. Both ways build their parts once and update them on later renders,
 * and event handlers read the stored description when they fire, so they follow the latest set().
 * Help text goes through help(), whose watcher opens a fresh HelpTip on a tooltip event.
 */
#include "ov_views/shell/theme/theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"

namespace ov_views::shell::theme {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
namespace keys = ov_ui::deck::keys;

QColor hsla(float h, float s, float l, float a = 1) { return QColor::fromHslF(h, s, l, a); }

// The keyboard focus ring along the key's edge, above its body.
class FocusBorder final : public QWidget {
 public:
  explicit FocusBorder(QWidget* key) : QWidget(key), key_(key) {
    // The border covers the whole key, so it must let the mouse through to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The focus is the key's, not this widget's, so a focus change does not repaint the ring by
    // itself: PanelKeyView's focus events ask for it.
    if (!ov_ui::focus_visible(key_)) return;
    QPainter painter(this);
    ov_ui::deck::paint_focus_ring(painter, QRectF(rect()), 3);
  }

 private:
  QWidget* key_;
};

// Shows the help tip of one element while the pointer rests on it.
class HelpTooltip final : public QObject {
 public:
  // A child of the element, so it goes with the element at the latest, or earlier when the
  // subscription from help() ends.
  HelpTooltip(QWidget* element, QString text) : QObject(element), element_(element), text_(std::move(text)) {
    element->installEventFilter(this);
  }
  // The card is a window without a parent, so nothing else would delete it.
  ~HelpTooltip() override { delete tip_.data(); }

 protected:
  // Only the tooltip event is consumed, which keeps Qt from showing a tip of its own. The events
  // that close the card return false and still reach the element, so a press both hides the tip
  // and works the key.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ToolTip: {
        // A new card each time, with the text as it is now.
        delete tip_.data();
        tip_ = new HelpTip(text_);
        tip_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        tip_->setAttribute(Qt::WA_TranslucentBackground);
        // Sized from its wrapped text: a window's own adjustment of a
        // wrapping label leaves it lines short.
        tip_->resize(tip_->sizeHint());
        // Comes after the resize because the position depends on the card's size.
        tip_->move(ov_ui::deck::tip_position(*element_, static_cast<QHelpEvent*>(event)->globalPos(), tip_->size()));
        tip_->show();
        return true;
      }
      case QEvent::Leave:
      case QEvent::Hide:
      case QEvent::MouseButtonPress:
        delete tip_.data();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QWidget* element_;
  QString text_;
  QPointer<HelpTip> tip_;
};

}  // namespace

QColor legend_color(bool dark) { return dark ? hsla(0.1333f, 0.102f, 0.8775f) : hsla(0.0833f, 0.04f, 0.125f); }

HelpTip::HelpTip(QString text, QWidget* parent) : QWidget(parent) {
  setObjectName("help-tip");
  setMaximumWidth(300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  auto* label = new QLabel(std::move(text), this);
  label->setObjectName("help-tip/text");
  label->setWordWrap(true);
  ov_ui::deck::deck_font(*label, DeckFont{11, 400, 100, false});
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, hsla(0.583333f, 0.111111f, 0.91f));
  label->setPalette(palette);
  layout->addWidget(label);
}

QString HelpTip::text() const { return findChild<QLabel*>()->text(); }

// Measures the text wrapped at the widest line allowed, then shrinks the card to the widest line
// found. With a maximum of 300 and margins of 8, lines may take 284: text 100 wide gives an inner
// width of 101 and a card of 117, while text that fills the lines stops at 284 and a card of 300.
// The height is asked of the label at that inner width, so both must use the same one.
QSize HelpTip::sizeHint() const {
  const auto* label = findChild<QLabel*>();
  const QMargins margins = layout()->contentsMargins();
  const int most = maximumWidth() - margins.left() - margins.right();
  const QRect lines = label->fontMetrics().boundingRect(QRect(0, 0, most, 100000), Qt::TextWordWrap, label->text());
  const int inner = std::min(most, lines.width() + 1);
  return {inner + margins.left() + margins.right(), label->heightForWidth(inner) + margins.top() + margins.bottom()};
}

void HelpTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(hsla(0, 0, 1, 0.1f), 1));
  painter.setBrush(hsla(0.637255f, 0.068826f, 0.1235f));
  // Inset by half a pixel so that the one pixel outline falls on whole pixels and is not cut at
  // the edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// The guarded pointer matters because the element owns the watcher: if the element goes first,
// ending the subscription later deletes nothing.
ov_ui::Subscription help(QWidget* element, QString text) {
  QPointer<HelpTooltip> tooltip = new HelpTooltip(element, std::move(text));
  return ov_ui::Subscription([tooltip] { delete tooltip.data(); });
}

PanelKeyView::PanelKeyView(QWidget* parent) : QWidget(parent) {}

PanelKeyView::~PanelKeyView() = default;

// The description is stored before rendering, since both renderers and the handlers they install
// read key_ and take no arguments.
void PanelKeyView::set(PanelKey key) {
  key_ = std::move(key);
  if (key_.icon) {
    render_full();
  } else {
    render_plain();
  }
  // A key drawn anew keeps the tip it shows: renders come many times a
  // second while a movie plays.
  if (key_.help_text != tooltip_text_) {
    tooltip_text_ = key_.help_text;
    tooltip_ = key_.help_text ? help(this, *key_.help_text) : ov_ui::Subscription();
  }
}

// Takes the focus, tab stop, key input and click handling off this wrapper, which an earlier drawn
// render may have set, so that the inner key is the only one to answer.
void PanelKeyView::render_plain() {
  if (body_ != nullptr) body_->hide();
  if (ring_ != nullptr) ring_->hide();
  setFocusPolicy(Qt::NoFocus);
  ov_ui::set_tab_stop(this, false);
  ov_ui::clear_key_context(this);
  keys_ = {};
  // Forgotten so that the next drawn render sees a difference and installs the key input again,
  // even if the disabled state is the same as before.
  keys_opted_out_.reset();
  click_ = {};
  setCursor(Qt::ArrowCursor);
  // The inner key carries the id itself, so the wrapper gets a name of its own: an id of "undo"
  // makes it "undo/help".
  setObjectName(QString::fromStdString(key_.id + "/help"));
  if (plain_ == nullptr) plain_ = new keys::Key(this);
  keys::Key::Props props;
  props.id = key_.id;
  props.label = key_.label;
  props.accessible_label = key_.a11y_label;
  props.help = key_.help_text;
  props.on_click = [this] {
    // Copied before the call, because the click may lead to set(), which replaces key_ while the
    // function is still running.
    const auto click = key_.on_click;
    if (click) click();
  };
  props.lit = key_.on;
  props.has_lamp = key_.toggle;
  props.compact = key_.compact;
  props.disabled = key_.disabled;
  plain_->set(std::move(props));
  // The tip is this wrapper's, on the help card, like the drawn keys'.
  ov_ui::deck::set_tooltip(*plain_, std::nullopt);
  plain_->move(0, 0);
  plain_->show();
  setFixedSize(plain_->size());
}

// Parts are created on the first drawn render and kept from then on. Everything below the creation
// block must therefore set both states of what it touches, as the parts still hold the values of
// the previous render.
void PanelKeyView::render_full() {
  if (plain_ != nullptr) plain_->hide();
  if (body_ == nullptr) {
    body_ = new QWidget(this);
    // Presses go through the body to this widget, which does the holding and clicking.
    body_->setAttribute(Qt::WA_TransparentForMouseEvents);
    effect_ = new keys::KeyBodyEffect(body_);
    body_->setGraphicsEffect(effect_);
    cap_ = new keys::KeyCap(keys::KeyCap::Props{}, body_);
    led_ = new ov_ui::deck::lights::Led(body_);
    legend_ = new DeckText(body_);
    auto* row = new QHBoxLayout(body_);
    row->setSpacing(6);
    row->setAlignment(Qt::AlignCenter);
    row->addWidget(led_);
    row->addWidget(legend_);
    effect_->set_cap(cap_);
    // The key draws its own focus border.
    effect_->set_ring(3, [] { return false; });
    ring_ = new FocusBorder(this);
  }
  body_->show();

  setFocusPolicy(key_.disabled ? Qt::NoFocus : Qt::TabFocus);
  ov_ui::set_tab_stop(this, !key_.disabled);
  // The key input is replaced only when the disabled state changes; the empty value at the start
  // makes the first render install it.
  if (keys_opted_out_ != key_.disabled) {
    keys_opted_out_ = key_.disabled;
    keys_ = keys::discrete_key_input(*this, key_.disabled);
  }
  // A key that stops being clickable while pressed is let go here, so the release that follows
  // finds it not held and does not click. A handler already in place is left alone, as it reads
  // key_ afresh.
  if (!clickable()) {
    click_ = {};
    set_held(false);
  } else if (!ov_ui::has_click_handler(this)) {
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) {
      const auto click = key_.on_click;
      if (clickable()) click();
    });
  }
  setCursor(key_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);

  ov_ui::a11y::A11yNode node;
  node.role = key_.toggle ? ov_ui::a11y::Role::CheckBox : ov_ui::a11y::Role::Button;
  node.label = key_.a11y_label.value_or(key_.label).toStdString();
  if (key_.toggle) node.value = key_.on ? "On" : "Off";
  if (key_.help_text) node.description = key_.help_text->toStdString();
  node.disabled = key_.disabled;
  ov_ui::a11y::render_anew(*this);
  node.apply(*this, key_.id);
  ov_ui::a11y::set_toggled(*this, key_.toggle ? std::optional<bool>(key_.on) : std::nullopt);

  cap_->set({std::nullopt, 3, 0.06f, key_.toggle && key_.on});
  // A toggle shows its lamp lit or unlit; a key that is no toggle shows one only while it is on.
  led_->setVisible(key_.toggle || key_.on);
  led_->set({hsla(0.3333f, 0.857f, 0.65f), 1.0f, 5.5f, key_.on});

  const std::size_t kind = key_.icon->index();
  // The icon widget is rebuilt only when the variant holds another type or the old widget is gone.
  // Otherwise it takes the new props in place.
  if (!icon_ || icon_kind_ != kind) {
    delete icon_.data();
    QWidget* icon = std::visit(
        [this](const auto& props) -> QWidget* {
          using P = std::decay_t<decltype(props)>;
          if constexpr (std::is_same_v<P, ov_ui::deck::glyph::GlyphIcon::Props>) {
            return new ov_ui::deck::glyph::GlyphIcon(props, body_);
          } else if constexpr (std::is_same_v<P, chrome::SlidersIcon::Props>) {
            return new chrome::SlidersIcon(props, body_);
          } else {
            return new chrome::UndoRedoIcon(props, body_);
          }
        },
        *key_.icon);
    icon->setObjectName(QString::fromStdString(key_.id + "/icon"));
    // The lamp is at index 0 of the row, so 1 puts the icon between it and the legend.
    static_cast<QHBoxLayout*>(body_->layout())->insertWidget(1, icon);
    icon_ = icon;
    icon_kind_ = kind;
  } else {
    // The static casts rest on icon_kind_ matching the variant's index: it must be updated
    // whenever icon_ is.
    std::visit(
        [this](const auto& props) {
          using P = std::decay_t<decltype(props)>;
          if constexpr (std::is_same_v<P, ov_ui::deck::glyph::GlyphIcon::Props>) {
            static_cast<ov_ui::deck::glyph::GlyphIcon*>(icon_.data())->set(props);
          } else if constexpr (std::is_same_v<P, chrome::SlidersIcon::Props>) {
            static_cast<chrome::SlidersIcon*>(icon_.data())->set(props);
          } else {
            static_cast<chrome::UndoRedoIcon*>(icon_.data())->set(props);
          }
        },
        *key_.icon);
  }

  const float size = key_.compact ? 9 : 10;
  legend_->setVisible(!key_.label.isEmpty());
  legend_->set({key_.label.toUpper(), DeckFont{size, 650, 115, false}, legend_color(key_.dark), 0.8f, 1, std::nullopt});
  const int pad = key_.compact ? 8 : 12;
  body_->layout()->setContentsMargins(pad, 0, pad, 0);
  QFont text = font();
  text.setPixelSize(int(size));
  setFont(text);

  effect_->set_opacity(key_.disabled ? 0.45 : 1);
  // The layout is brought up to date first, so that the width below counts the margins, icon and
  // legend just set.
  body_->layout()->activate();
  setFixedSize(body_->layout()->sizeHint().width(), 24);
  // Called directly because a resize event comes only when the size changes, and a render can
  // leave it the same.
  place_body();
  // Its parts draw themselves anew as they change, and renders come many
  // times a second while a movie plays: only the focus ring is left, whose
  // focus changes draw it too.
  const std::pair<bool, ov_ui::deck::Finish> ring{ov_ui::focus_visible(this), ov_ui::deck::Theme::current()};
  if (ring != ring_drawn_) {
    ring_drawn_ = ring;
    ring_->update();
  }
}

// Must be called after held_ should change, never by setting the field: it also passes the state
// to the cap and moves the body.
void PanelKeyView::set_held(bool held) {
  if (held_ == held) return;
  held_ = held;
  if (cap_ != nullptr) cap_->set_held(held);
  place_body();
}

// A held, enabled key moves its body down one pixel while the focus ring stays put. The cap is
// kept lowest, under lamp, icon and legend, and the ring on top. Resizes can arrive before a drawn
// render has made the parts, hence the early return.
void PanelKeyView::place_body() {
  if (body_ == nullptr) return;
  body_->setGeometry(rect().translated(0, held_ && !key_.disabled ? 1 : 0));
  cap_->setGeometry(body_->rect());
  cap_->lower();
  ring_->setGeometry(rect());
  ring_->raise();
  ring_->show();
}

void PanelKeyView::mousePressEvent(QMouseEvent* event) {
  if (!key_.icon) return QWidget::mousePressEvent(event);
  // The press is the key's: the window does nothing else with it.
  event->accept();
  if (event->button() == Qt::LeftButton && clickable()) set_held(true);
}

// Clicks only if the press began on this key and the pointer is still over it, so dragging off
// before letting go cancels. The key is let go before the click runs, so it is no longer held
// whatever the click does.
void PanelKeyView::mouseReleaseEvent(QMouseEvent* event) {
  if (!key_.icon) return QWidget::mouseReleaseEvent(event);
  event->accept();
  if (event->button() != Qt::LeftButton || !held_) return;
  set_held(false);
  if (rect().contains(event->position().toPoint()) && clickable()) {
    // A copy again, for the same reason as in the plain key.
    const auto click = key_.on_click;
    click();
  }
}

void PanelKeyView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (ring_ != nullptr) ring_->update();
}

void PanelKeyView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (ring_ != nullptr) ring_->update();
}

void PanelKeyView::resizeEvent(QResizeEvent*) { place_body(); }

// Fills its parent and follows its size through an event filter, lying beneath the siblings
// present when it is made. Without a parent it sets no geometry.
PanelFaceplate::PanelFaceplate(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (parent != nullptr) {
    setGeometry(parent->rect());
    parent->installEventFilter(this);
  }
  lower();
}

void PanelFaceplate::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ov_ui::deck::paint::paint_faceplate(painter, QRectF(rect()), dark_);
}

// Returns false so that the parent still handles its own resize.
bool PanelFaceplate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

PanelFaceplate* panel_faceplate(bool dark, QWidget* parent) { return new PanelFaceplate(dark, parent); }

// The layout makes the content a child of the box, which then owns it. With no margins of its own,
// it fills the box's contents area.
ov_ui::deck::surfaces::PrintedBox* printed_box(QString title, QWidget* content, QWidget* parent) {
  ov_ui::deck::surfaces::PrintedBox::Props props;
  props.title = std::move(title);
  auto* box = new ov_ui::deck::surfaces::PrintedBox(props, parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return box;
}

}  // namespace ov_views::shell::theme
