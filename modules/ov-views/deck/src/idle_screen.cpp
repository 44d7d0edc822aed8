/*
 * Lays three transparent keys over the buttons of the drawn idle card, and packs the card's state
 * into one 64-bit word and reads it back. The row follows its parent's size through an event
 * filter, and each resize runs place(), which takes its boxes from idle_geometry(). Pointer and
 * focus events on a key go straight to the shared IdleKeyHandlers with the key's item number, so
 * the keys hold no highlight or press state themselves.
 */
#include "idle_screen.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/keys.h"

namespace ov_views::shell::monitor {

// Each field is widened to 64 bits before its shift, because shifting a narrower integer by 32 or
// more is undefined. Step 2 with item 3 highlighted and the blink on gives 0x0000010300000002.
std::uint64_t idle_word(const IdleCard& card, bool reduced) {
  return std::uint64_t(card.glitch_step) | (std::uint64_t(card.highlighted) << 32) |
         (std::uint64_t(card.blink_on) << 40) | (std::uint64_t(card.pressed) << 48) | (std::uint64_t(reduced) << 56);
}

std::uint64_t idle_blink_word(bool blink_on) { return std::uint64_t(blink_on) << 40; }

// Out-of-range fields are clamped, not rejected: a step of 9 reads as 4 and an item of 7 as 3.
// With reduced motion set the glitch reads as 0 whatever the low bits hold.
ov_host::IdleCard idle_record(std::uint64_t word) {
  ov_host::IdleCard card;
  card.no_glitch = ((word >> 56) & 1) != 0;
  card.glitch = card.no_glitch ? 0 : std::min<std::uint32_t>(std::uint32_t(word & 0xffffffffu), 4);
  card.focus = ov_host::IdleCard::Focus(std::min<std::uint64_t>((word >> 32) & 0xff, 3));
  card.blink = ((word >> 40) & 1) != 0;
  card.pressed = ((word >> 48) & 1) != 0;
  return card;
}

IdleGeometry idle_geometry(std::optional<QSizeF> area) {
  const QSizeF size = area.value_or(QSizeF(320, 180));
  // One sixteenth of the width or one ninth of the height, whichever is smaller, so the 16:9 box
  // fits both ways. An area of 1000 × 450 gives m = 50, an 800 × 450 card and x0 = 100.
  const double m = std::min(size.width() * 0.0625, size.height() / 9);
  const double x0 = (size.width() - 16 * m) / 2;
  const double y0 = (size.height() - 9 * m) / 2;
  const double s = 16 * m / 480;
  IdleGeometry geometry;
  geometry.unit = s;
  geometry.row = QRectF(x0 + 20 * s, y0 + 164 * s, 440 * s, 40 * s);
  // The widths and two gaps fill the row exactly: 120 + 130 + 180 + 2 × 5 = 440 units. A change to
  // one of these numbers has to be matched in the row's width.
  geometry.widths = {120 * s, 130 * s, 180 * s};
  geometry.gap = 5 * s;
  return geometry;
}

// Only the exact value "1" counts; an unset variable or "true" leaves motion on.
bool reduced_motion() {
  const char* asked = std::getenv("ORVELUNE_REDUCED_MOTION");
  return asked != nullptr && std::strcmp(asked, "1") == 0;
}

// An invisible key over one of the card's buttons: it draws only its focus
// ring and reports what the pointer and the keyboard do.
class IdleKeys::Key : public QWidget {
 public:
  Key(IdleItem item, const char* id, const char* label, const char* help, const IdleKeyHandlers& handlers,
      QWidget* parent)
      : QWidget(parent), item_(item), handlers_(handlers) {
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    node.label = label;
    node.description = help;
    node.apply(*this, id);
    setFocusPolicy(Qt::TabFocus);
    // The card is what an empty deck offers: its keys come first on Tab.
    ov_ui::set_tab_index(this, -1);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Return and Space click the key like any deck key; Space never
    // reaches the transport.
    key_rules_ = ov_ui::deck::keys::discrete_key_input(*this, false);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { handlers_.activate(item_); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!ov_ui::focus_visible(this)) return;
    QPainter painter(this);
    ov_ui::deck::paint_focus_ring(painter, QRectF(rect()), 0);
  }
  void enterEvent(QEnterEvent*) override { handlers_.hover(item_, true); }
  void leaveEvent(QEvent*) override { handlers_.hover(item_, false); }
  void focusInEvent(QFocusEvent*) override {
    handlers_.focus(item_, true);
    update();
  }
  void focusOutEvent(QFocusEvent*) override {
    handlers_.focus(item_, false);
    update();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) handlers_.press(item_, true);
  }
  // The press is lifted before the key acts, and also when the pointer was dragged off; only a
  // release inside the key activates it.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    handlers_.press(item_, false);
    if (rect().contains(event->position().toPoint())) handlers_.activate(item_);
  }

 private:
  IdleItem item_;
  const IdleKeyHandlers& handlers_;
  ov_ui::Subscription key_rules_;
  ov_ui::Subscription click_;
};

IdleKeys::IdleKeys(IdleKeyHandlers handlers, QWidget* parent) : QWidget(parent) {
  setObjectName("monitor/idle-keys");
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "No input";
  node.apply(*this, "monitor/idle-keys");
  // The keys keep a reference: the handlers live in the row.
  auto* kept = new IdleKeyHandlers(std::move(handlers));
  // QWidget's destructor deletes the child keys before QObject emits destroyed, so the handlers
  // outlive each key that refers to them.
  connect(this, &QObject::destroyed, [kept] { delete kept; });
  keys_[0] = new Key(kIdleOpen, "open", "Open file", "Open an image or a movie (Ctrl+O), or drop one on the picture",
                     *kept, this);
  keys_[1] = new Key(kIdleLive, "live", "Live input", "Use a camera, a screen or a frame-sharing stream as the picture",
                     *kept, this);
  keys_[2] = new Key(kIdlePlugins, "plugins", "Install Plugins",
                     "Install the OpenFX plugin this version ships (Setup › Updates)", *kept, this);
  live_place_ = new QWidget(this);
  live_place_->hide();
  setTabOrder(keys_[0], keys_[1]);
  setTabOrder(keys_[1], keys_[2]);
  // The parent must not be null: its resize events are what keep the row in place.
  parent->installEventFilter(this);
  place();
}

void IdleKeys::set(bool live_key) {
  live_key_ = live_key;
  keys_[1]->setVisible(live_key);
  live_place_->setVisible(!live_key);
  place();
}

// Items count from 1 and the array from 0; kIdleNone or a number past the last key gives null.
QWidget* IdleKeys::key(IdleItem item) const {
  return item >= kIdleOpen && item <= kIdlePlugins ? keys_[item - 1] : nullptr;
}

bool IdleKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

// A release over the row but off the keys stays out of the picture below.
void IdleKeys::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void IdleKeys::place() {
  const QWidget* area = parentWidget();
  const IdleGeometry geometry = idle_geometry(area ? std::optional(QSizeF(area->size())) : std::nullopt);
  setGeometry(geometry.row.toAlignedRect());
  double x = 0;
  const double height = geometry.row.height();
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const QRect box = QRectF(x, 0, geometry.widths[i], height).toAlignedRect();
    // The placeholder gets the same box as the live key, and x moves on whichever of the two
    // shows, so the plugins key never shifts.
    if (i == 1) live_place_->setGeometry(box);
    keys_[i]->setGeometry(box);
    x += geometry.widths[i] + geometry.gap;
  }
}

}  // namespace ov_views::shell::monitor
