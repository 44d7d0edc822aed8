/*
 * Shows a number as a small readout that turns into a text editor in place. The widget handles
 * layout, painting and input, while a shared State holds the props, the running edit and its
 * error. A press, a key or a linked control begins an edit; commit() or close() ends it, and each
 * change renders the widget before the event goes to the owner. Links and edit groups are handed
 * the State and not the widget, and deferred work and callbacks reach it through weak pointers.
 */
#include "ov_ui/numeric_entry/numeric_entry.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "entry_editor.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/popover/popover.h"

namespace ov_ui::numeric_entry {
namespace {

using deck::paint::hsla;

// Used both for natural_width() and for the text rectangle in paintEvent(), so the two agree.
constexpr double kTextMargin = 4;

QColor readout_cyan(double alpha = 1) { return hsla(0.48765, 0.87097, 0.69, alpha); }
QColor error_red() { return hsla(0.00794, 1.0, 0.58); }
QColor hover_amber() { return hsla(0.0947, 1.0, 0.56); }

// Decimals of the closed readout: fewer as the range gets wider.
int readout_decimals(numeric::Range range) {
  // A range of 0 to 127 shows no decimals, 0 to 10 one, -1 to 1 two, and 0 to 1 three.
  const double width = range.upper - range.lower;
  if (width >= 100) return 0;
  if (width >= 10) return 1;
  if (width >= 2) return 2;
  return 3;
}

bool plain_key(const Keystroke& stroke) {
  return !stroke.control && !stroke.alt && !stroke.shift && !stroke.meta && !stroke.function;
}

}  // namespace

// An edit is running exactly while editing holds a value. The state may outlive its widget for a
// moment, so owner is tested before use.
class NumericEntry::State final : public deck::LinkedEntry {
 public:
  explicit State(NumericEntry& owner) : owner(&owner) {}

  struct Editing {
    // Taken when the edit begins. Unit and scale come from here until it ends, even if new props
    // arrive meanwhile; the range is read from the current props.
    numeric::Draft draft;
    std::unique_ptr<deck::entry::EntryEditor> editor;
  };

  QPointer<NumericEntry> owner;
  // Weak, because a strong pointer to itself would keep the state alive for good.
  std::weak_ptr<State> self;
  std::string key;
  Props props;
  std::optional<Editing> editing;
  QPointer<QWidget> return_focus;
  std::optional<std::string> error;
  // The entry's rectangle in window coordinates, recorded by paintEvent(); no error popover can
  // appear before the first paint.
  std::optional<QRect> anchor;

  // begin() clears return_focus, so the target is stored after it. During a running edit this only
  // replaces the target and still returns true.
  bool begin_editing(QWidget* focus_after) override {
    begin();
    if (editing) return_focus = focus_after;
    else return_focus = nullptr;
    return editing.has_value();
  }

  void begin() {
    if (editing || props.disabled || !owner) return;
    auto draft = numeric::Draft::start(props.value, props.range, props.unit, props.scale);
    const auto weak = self;
    deck::entry::EditorHandlers handlers;
    // The state owns the editor and the editor gets these handlers, so a strong pointer in them
    // would form a cycle.
    handlers.submitted = [weak] {
      if (auto live = weak.lock()) live->commit();
    };
    handlers.escaped = [weak] {
      auto live = weak.lock();
      if (!live || !live->editing) return;
      live->close();
      live->report(NumericEntryEvent::cancelled());
    };
    // Focus moving away commits just as submitting does, so invalid text keeps the edit open with
    // its error.
    handlers.focus_left = handlers.submitted;
    auto editor = std::make_unique<deck::entry::EntryEditor>(
        *owner,
        deck::entry::EditorSettings{draft.text, props.label.toStdString(), key + "/editor", props.tab_index,
                                    readout_cyan(), text_editor::Align::Centre},
        std::move(handlers));
    return_focus = nullptr;
    error.reset();
    editing = Editing{std::move(draft), std::move(editor)};
    // Rendering puts the editor's view into the row, and it must follow the assignment to editing,
    // which render() looks at.
    notify();
    report(NumericEntryEvent::began());
  }

  void commit() {
    if (!editing) return;
    const auto& draft = editing->draft;
    // Unchanged text counts as a cancel, so opening an entry and leaving it sends no value to the
    // owner.
    if (editing->editor->typed_text() == draft.text) {
      close();
      report(NumericEntryEvent::cancelled());
      return;
    }
    const auto typed = editing->editor->view()->editor().buffer.committed_text();
    if (const auto number = numeric::number(typed, draft.unit)) {
      // The typed number is in shown units and the range in stored ones: with a scale of 100,
      // typing 50 gives 0.5. The limits themselves are allowed, and a value that is not a number
      // fails both comparisons.
      const double value = *number / draft.scale;
      if (props.range.lower <= value && value <= props.range.upper) {
        // close() destroys the draft, so only the local value may be used after it.
        close();
        report(NumericEntryEvent::committed(value));
        return;
      }
    }
    // The edit stays open with the text as typed, so the user can correct it.
    const auto message = numeric::invalid_message(props.range, draft.unit, draft.scale);
    error = message;
    editing->editor->set_error(message);
    notify();
    report(NumericEntryEvent::invalid(message));
  }

  void close() {
    if (!editing) return;
    auto closing = std::move(editing);
    // A moved-from optional still holds a value, so it needs this reset. It comes before the
    // editor closes because the focus change may call commit() again, which then finds no edit and
    // returns.
    editing.reset();
    // Focus goes back to the control that asked for the edit, or to the entry if there is none or
    // it has since been destroyed.
    closing->editor->close(return_focus ? return_focus.data() : owner.data());
    error.reset();
    notify();
    return_focus = nullptr;
  }

  void clear_error() {
    error.reset();
    if (editing) editing->editor->set_error(std::nullopt);
    notify();
  }

  void report(const NumericEntryEvent& event) const {
    // The handler may call set() and replace props while it runs, so a local copy is called.
    if (const auto on_event = props.on_event) on_event(event);
  }

  void notify() const {
    if (owner) owner->render();
  }
};

// A display_text from the owner wins over the formatted value.
QString NumericEntry::shown_text(const Props& props) {
  if (props.display_text) return *props.display_text;
  return QString::number(props.value, 'f', readout_decimals(props.range));
}

a11y::A11yNode NumericEntry::closed_a11y_node(const Props& props) {
  a11y::A11yNode node;
  node.role = a11y::Role::Button;
  node.label = props.label.toStdString() + " value";
  node.value = shown_text(props).toStdString();
  node.description = numeric::help_text(props.range, props.unit, props.scale);
  node.disabled = props.disabled;
  return node;
}

QString NumericEntry::closed_text() const { return shown_text(state_->props); }

float NumericEntry::natural_width() const {
  return float(QFontMetricsF(font()).horizontalAdvance(closed_text()) + 2 * kTextMargin);
}

NumericEntry::NumericEntry(QWidget* parent) : QWidget(parent), state_(std::make_shared<State>(*this)), overlays_(this) {
  // The state cannot get this pointer in its own constructor, since the shared pointer does not
  // exist yet.
  state_->self = state_;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(2);
  auto* unit = new QLabel(this);
  unit->setObjectName("unit");
  row->addWidget(unit, 0, Qt::AlignVCenter);
  unit->hide();
  setFocusPolicy(Qt::TabFocus);
  ring_ = new deck::FocusRing(*this);
  ring_->set(2.5, [this] { return !state_->props.disabled && focus_visible(this); });

  keys_ = on_key_down(this, [this](const KeyDown& key, DispatchContext& context) {
    const auto& stroke = key.keystroke;
    // While an edit runs, Enter and Space are left alone here and stay with the editor.
    if (state_->editing || state_->props.disabled || !plain_key(stroke)) return;
    if (stroke.key != "enter" && stroke.key != "space") return;
    state_->begin();
    context.stop_propagation();
  });
}

NumericEntry::~NumericEntry() {
  // The ring's condition reads state_ through this widget, so the ring goes first.
  delete ring_.data();
  // The editor and the popover go with the entry, without events.
  state_->owner = nullptr;
  // Someone may still hold the state, but the editor was built on a reference to this widget and
  // must not outlast it.
  state_->editing.reset();
}

void NumericEntry::set(Props props) {
  // The id is copied before props is moved from.
  state_->key = props.id;
  state_->props = std::move(props);
  render();
}

bool NumericEntry::editing() const { return state_->editing.has_value(); }

QWidget* NumericEntry::editor() const { return state_->editing ? state_->editing->editor->view() : nullptr; }

void NumericEntry::render() {
  State& state = *state_;
  const Props& props = state.props;
  if (props.link) props.link->connect(state_);
  if (auto group = props.edit_group)
    group->register_entry<State>(state_, [](State& entry) {
      // Tells the group whether the entry has settled: text that fails validation leaves the edit
      // open, and the answer is false.
      entry.commit();
      return !entry.editing;
    });
  if (props.disabled && state.editing) {
    // Closing at once would enter render() again through notify(). Several renders may queue this;
    // the first closes the edit and the others find nothing to do.
    defer([weak = std::weak_ptr<State>(state_)] {
      auto live = weak.lock();
      if (!live || !live->editing) return;
      live->close();
      live->report(NumericEntryEvent::cancelled());
    });
  }

  setFixedSize(int(std::lround(props.width)), int(std::lround(props.height)));
  deck::deck_font(*this, deck::DeckFont{props.font_size, 600, 100, false});
  a11y::render_anew(*this);
  auto* unit = findChild<QLabel*>("unit", Qt::FindDirectChildrenOnly);
  if (!state.editing) {
    closed_a11y_node(props).apply(*this, state.key);
    deck::set_tooltip(*this, QString::fromStdString(numeric::help_text(props.range, props.unit, props.scale)));
    set_tab_index(this, props.tab_index);
    // A linked entry is no tab stop of its own; the linked control opens it through
    // begin_editing().
    set_tab_stop(this, !props.link && !props.disabled);
    setCursor(props.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    unit->hide();
  } else {
    a11y::A11yNode node;
    node.role = a11y::Role::Group;
    node.label = props.label.toStdString();
    node.disabled = props.disabled;
    node.apply(*this, state.key);
    deck::set_tooltip(*this, std::nullopt);
    auto* row = static_cast<QHBoxLayout*>(layout());
    QWidget* view = state.editing->editor->view();
    // Render runs many times during one edit, and the view must be inserted only once.
    if (row->indexOf(view) < 0) row->insertWidget(0, view, 1);
    const auto& draft_unit = state.editing->draft.unit;
    unit->setText(QString::fromStdString(draft_unit));
    QPalette palette = unit->palette();
    palette.setColor(QPalette::WindowText, readout_cyan());
    unit->setPalette(palette);
    unit->setVisible(!draft_unit.empty());
  }

  overlays_.begin();
  if (state.editing && state.error && state.anchor) {
    popover::Popover::Props error;
    error.id = state.key + "-error";
    error.width = 250;
    error.title = QString::fromStdString(*state.error);
    error.anchor = {{double(state.anchor->x()), double(state.anchor->y()), double(state.anchor->width()),
                     double(state.anchor->height())},
                    popover::PopoverSide::Below};
    // Taking focus from the editor would run its focus_left handler and commit the invalid text
    // again.
    error.takes_focus = false;
    error.content = [message = error.title](ElementScope& inside) {
      auto& text = inside.child<QLabel>("message");
      text.setText(message);
      text.setWordWrap(true);
      text.setFont(deck::DeckFont{12, 400, 100, false}.font());
    };
    // Whatever the popover reports, only the error is cleared; the edit goes on.
    error.on_event = [weak = std::weak_ptr<State>(state_)](popover::PopoverEvent) {
      if (auto live = weak.lock()) live->clear_error();
    };
    overlays_.child<popover::Popover>(error.id).set(std::move(error));
  }
  overlays_.end();
  // Panels render their entries on each change of the model, many a second
  // while a movie plays: one drawn as it was is not drawn again.
  if (drawn() != drawn_) update();
}

// Holds what paintEvent() depends on, apart from the hover, whose handlers call update()
// themselves. Anything new that affects painting belongs here, or render() will skip the repaint.
NumericEntry::Drawn NumericEntry::drawn() const {
  const State& state = *state_;
  return {shown_text(state.props), state.props.font_size, state.error.has_value(), state.editing.has_value(),
          state.props.disabled, state.props.bright};
}

void NumericEntry::paintEvent(QPaintEvent*) {
  const State& state = *state_;
  drawn_ = drawn();
  // Where an error popover points.
  state_->anchor = QRect(mapTo(window(), QPoint(0, 0)), size());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  QPainterPath path;
  deck::paint::rounded_rect(path, bounds, 2.5);
  QLinearGradient plate(bounds.topLeft(), bounds.bottomLeft());
  plate.setColorAt(0, hsla(0.6, 0.2, 0.0625));
  plate.setColorAt(1, hsla(0.61111, 0.27273, 0.0275));
  painter.fillPath(path, plate);
  // An error outranks the hover colour, and an entry that is disabled or being edited shows no
  // hover.
  const QColor border = state.error                         ? error_red()
                        : hovered_ && !state.editing && !state.props.disabled ? hover_amber()
                                                                              : hsla(0, 0, 0, 0.8);
  deck::paint::stroke_border(painter, bounds, 2.5, 1, border);
  // The editor's view and the unit label show the text during an edit.
  if (state.editing) return;
  const double alpha = state.props.disabled ? 0.5 : state.props.bright ? 1.0 : 0.68;
  painter.setPen(readout_cyan(alpha));
  painter.drawText(bounds.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignCenter, shown_text(state.props));
}

void NumericEntry::mousePressEvent(QMouseEvent* event) {
  // Every button is accepted, even on a disabled entry, so a press does not reach the widget
  // behind it.
  event->accept();
  if (event->button() == Qt::LeftButton && !state_->editing && !state_->props.disabled) state_->begin();
}

void NumericEntry::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void NumericEntry::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

}  // namespace ov_ui::numeric_entry
