/*
 * A field that shows a hex colour and swaps in a text editor when it is opened by a left press,
 * plain Enter or an accessibility click. Its state sits in a shared State object, which the
 * editor's handlers, the outside-press filter and an edit group reach through commit() and
 * close(); both end in HexEntry::render(), which fits the widget to the state. A valid new colour
 * is stored first, then the editor closes, then the change handler runs. Invalid text leaves the
 * editor open with an error.
 */
#include "ov_ui/hex_entry/hex_entry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "entry_editor.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/keys.h"

namespace ov_ui::hex_entry {
namespace {

using deck::paint::hsla;

QColor hex_cyan() { return hsla(0.48765, 0.87097, 0.69); }

// Runs `pressed` for every mouse press outside `field`.
class OutsidePress final : public QObject {
 public:
  // Filters the whole application, since a press outside the field is delivered to other widgets.
  OutsidePress(QWidget& field, std::function<void()> pressed) : field_(&field), pressed_(std::move(pressed)) {
    qApp->installEventFilter(this);
  }

  // Answers false throughout, so the press still reaches what was pressed. One press can pass an
  // application filter more than once (for the window, then for a widget), so `pressed_` has to
  // bear repeated calls; commit() does, as it returns at once when nothing is being edited.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress || !field_) return false;
    const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
    // Tested by position rather than by receiver, so a press on the editor inside the field counts
    // as inside.
    if (!field_->rect().contains(field_->mapFromGlobal(at).toPoint())) pressed_();
    return false;
  }

 private:
  QPointer<QWidget> field_;
  std::function<void()> pressed_;
};

}  // namespace

// Takes six hex digits of either case with an optional leading '#': "#1a2B3c" gives 0x1A2B3C,
// while "#FFF", an empty string or a stray space gives nothing.
std::optional<std::uint32_t> parse_hex_color(const QString& typed) {
  QStringView digits(typed);
  if (digits.startsWith(u'#')) digits = digits.mid(1);
  if (digits.size() != 6) return std::nullopt;
  std::uint32_t color = 0;
  for (const QChar c : digits) {
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= '0' && u <= '9') value = u - '0';
    else if (u >= 'A' && u <= 'F') value = u - 'A' + 10;
    else if (u >= 'a' && u <= 'f') value = u - 'a' + 10;
    if (value < 0) return std::nullopt;
    // Each digit shifts the earlier ones up by four bits: 0x1A followed by 'B' becomes 0x1AB. Six
    // digits fill 24 bits, so nothing overflows.
    color = color << 4 | std::uint32_t(value);
  }
  return color;
}

// Bits above the lower 24 are dropped and short values are padded: 0xFF becomes "#0000FF".
QString hex_text(std::uint32_t color) { return QString("#%1").arg(color & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

// Held by shared_ptr so that callbacks can keep weak references: one that comes after the field is
// gone finds nothing to lock, and a running one keeps the state alive until it returns.
class HexEntry::State final {
 public:
  explicit State(HexEntry& owner) : owner(&owner) {}

  struct Editing {
    QString text;  // what the editor started with
    std::unique_ptr<deck::entry::EntryEditor> editor;
  };

  QPointer<HexEntry> owner;
  std::weak_ptr<State> self;
  std::string key;
  QString text;
  std::function<void(std::uint32_t)> on_change;
  bool disabled = false;
  // Has a value exactly while the editor is open; render() and the input handlers choose their
  // branch by it.
  std::optional<Editing> editing;

  void open() {
    if (disabled || editing || !owner) return;
    const auto weak = self;
    deck::entry::EditorHandlers handlers;
    handlers.submitted = [weak] {
      if (auto live = weak.lock()) live->commit();
    };
    handlers.escaped = [weak] {
      if (auto live = weak.lock()) live->close();
    };
    // Leaving the editor applies the text just as submitting does; Escape is the way to discard
    // it.
    handlers.focus_left = handlers.submitted;
    auto editor = std::make_unique<deck::entry::EntryEditor>(
        *owner, deck::entry::EditorSettings{text.toStdString(), "Hex color", key + "/editor", std::nullopt, hex_cyan()},
        std::move(handlers));
    editing = Editing{text, std::move(editor)};
    notify();
  }

  // Applies the typed text. It may be called at any time, as it does nothing without an open
  // editor.
  void commit() {
    if (!editing) return;
    const QString typed = QString::fromStdString(editing->editor->typed_text()).toUpper();
    // Text equal to what the editor started with, or to the current value if set() changed that
    // meanwhile, closes without reporting a change. Case does not count: "#ff0000" over "#FF0000"
    // is no edit.
    if (typed == editing->text.toUpper() || typed == text) {
      close();
      return;
    }
    const auto color = typed.isEmpty() ? std::nullopt : parse_hex_color(typed);
    if (!color) {
      editing->editor->set_error(kInvalidHex);
      notify();
      return;
    }
    text = hex_text(*color);
    close();
    // Called through a copy, as the handler may call set(), which replaces on_change while it
    // runs. The editor is closed by then, so the handler sees a finished edit.
    if (const auto changed = on_change) changed(*color);
  }

  void close() {
    if (editing) {
      // Emptied before the editor closes: if closing makes focus leave it, the commit() that
      // follows finds no edit and returns instead of applying text that Escape discarded.
      auto closing = std::move(editing);
      editing.reset();
      closing->editor->close(owner);
    }
    notify();
  }

  void notify() const {
    if (owner) owner->render();
  }
};

HexEntry::HexEntry(QWidget* parent) : QWidget(parent), state_(std::make_shared<State>(*this)) {
  // Set here because no weak pointer to the state can exist until make_shared has returned.
  state_->self = state_;
  ring_ = new deck::FocusRing(*this);
  ring_->set(0, [this] { return !state_->disabled && focus_visible(this); });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 6, 2);
  keys_ = on_key_down(this, [this](const KeyDown& key, DispatchContext& context) {
    const auto& stroke = key.keystroke;
    if (state_->editing || state_->disabled || stroke.key != "enter") return;
    if (stroke.control || stroke.alt || stroke.shift || stroke.meta || stroke.function) return;
    state_->open();
    context.stop_propagation();
  });
  // Enter is handled by the key listener above and the pointer by mousePressEvent(), so other
  // click sources are passed over here.
  press_ = on_click(this, [this](ClickSource source) {
    if (source == ClickSource::Accessibility) state_->open();
  });
}

HexEntry::~HexEntry() {
  // The ring goes first, since its question reads state_. Clearing the owner next turns notify()
  // into a no-op while the editor is torn down.
  delete ring_.data();
  state_->owner = nullptr;
  state_->editing.reset();
}

// An open editor is left as it is, with its typed text; the new text matters to it when commit()
// compares.
void HexEntry::set(Props props) {
  State& state = *state_;
  state.key = props.id;
  state.text = props.text;
  state.on_change = std::move(props.on_change);
  state.disabled = props.disabled;
  // The group's callback tries to commit and answers whether the entry is now closed; invalid text
  // keeps it open and gives false.
  if (auto group = props.edit_group)
    group->register_entry<State>(state_, [](State& entry) {
      entry.commit();
      return !entry.editing;
    });
  render();
}

bool HexEntry::editing() const { return state_->editing.has_value(); }

QWidget* HexEntry::editor() const { return state_->editing ? state_->editing->editor->view() : nullptr; }

const QString& HexEntry::text() const { return state_->text; }

void HexEntry::render() {
  const State& state = *state_;
  a11y::render_anew(*this);
  if (state.editing) {
    // A press anywhere outside the field applies what was typed.
    if (!press_outside_)
      press_outside_ = std::make_unique<OutsidePress>(*this, [weak = std::weak_ptr<State>(state_)] {
        if (auto live = weak.lock()) live->commit();
      });
    auto* row = static_cast<QHBoxLayout*>(layout());
    QWidget* view = state.editing->editor->view();
    // render() also runs while the editor is already open, for instance to show an error, so the
    // view is added once.
    if (row->indexOf(view) < 0) row->addWidget(view);
    a11y::A11yNode node;
    node.role = a11y::Role::Group;
    node.label = "Hex color";
    node.apply(*this, state.key);
    setFocusPolicy(Qt::NoFocus);
  } else {
    // It may be the one reporting the press that closed the editor.
    if (press_outside_) press_outside_.release()->deleteLater();
    a11y::A11yNode node;
    node.role = a11y::Role::Button;
    node.label = "Edit hex color";
    node.value = state.text.toStdString();
    node.disabled = state.disabled;
    node.apply(*this, state.key);
    setFocusPolicy(state.disabled ? Qt::NoFocus : Qt::TabFocus);
    set_tab_stop(this, !state.disabled);
    setCursor(state.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
  }
  updateGeometry();
  update();
}

QSize HexEntry::sizeHint() const {
  const QSize content = layout()->totalSizeHint();
  // The 12 is the 6 px inset on either side of the painted text: 70 px of text asks for 82, and
  // the minimum of 90 wins.
  const int text = fontMetrics().horizontalAdvance(state_->text) + 12;
  return {std::max({90, content.width(), text}), std::max(23, content.height())};
}

QSize HexEntry::minimumSizeHint() const { return {90, 23}; }

void HexEntry::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), hsla(0.63333, 0.09091, 0.0825));
  if (state_->editing) return;
  if (state_->disabled) painter.setOpacity(0.3);
  painter.setPen(hex_cyan());
  painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, state_->text);
}

void HexEntry::mousePressEvent(QMouseEvent* event) {
  // Accepted for each button, so a press on the field does not go on to its parents.
  event->accept();
  if (event->button() == Qt::LeftButton) state_->open();
}

}  // namespace ov_ui::hex_entry
