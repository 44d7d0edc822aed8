/*
 * Shows the chosen codec on a trigger and, on a click or key, a popover list to change it. What
 * both need sits in a shared State, whose methods end in notify() and so in render(). While `open`
 * is set, render() builds the popover, which calls render_list() for its content. Choosing a row
 * reports the codec through props.on_change and closes the list; the picker stores no choice
 * itself, so the owner has to hand it back with set() before the trigger shows it. Popover, row
 * and deferred callbacks hold the State weakly, and a late one ends without effect.
 */
#include "ov_views/shell/session_ui/codec_picker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/popover/popover.h"
#include "ov_views/shell/session_ui/dialogs.h"

namespace ov_views::shell::session_ui {
namespace {

constexpr std::uint32_t kCodecs = 4;
constexpr int kRowHeight = 30;

QColor primary_ink() {
  return ov_ui::deck::is_dark(ov_ui::deck::Theme::current()) ? QColor::fromHslF(0.1333, 0.102, 0.8775)
                                                             : QColor::fromHslF(0.0833, 0.04, 0.125);
}

// The list stands on the smoked popover, dark in either finish: the rows
// take the glass's light ink, not the panel's.
QColor glass_ink() { return ov_ui::deck::paint::hsla(0.58333, 0.11111, 0.91); }

// A codec past the table shows entry 0: a stored 7 reads as the first format instead of indexing
// out of bounds.
QString codec_text(std::uint32_t codec) { return QString::fromUtf8(kCodecTexts[codec < kCodecs ? codec : 0]); }

bool unmodified(const ov_ui::Keystroke& stroke) {
  return !stroke.control && !stroke.alt && !stroke.shift && !stroke.meta && !stroke.function;
}

QFont codec_font() { return ov_ui::deck::DeckFont{11, 500, 100, false}.font(); }

}  // namespace

// Callbacks made by the picker keep only `self`, the weak handle, because a strong one stored in a
// row or popover would let the State outlive its picker.
struct CodecPicker::State {
  QPointer<CodecPicker> owner;
  std::weak_ptr<State> self;
  Props props;
  QRect anchor;  // the trigger in window coordinates, as last painted
  std::uint32_t highlighted = 0;
  std::uint64_t opening = 0;
  // Set by open_list() and cleared by the next render(), so that redraws of an open list, as on a
  // hover, do not schedule the focus again.
  bool focus_pending = false;
  bool open = false;
  QPointer<QWidget> list;

  // Starts the highlight at the current codec, or at 0 when that is out of range. The flags are
  // set before notify(), since the render it runs reads them.
  void open_list() {
    highlighted = props.codec < kCodecs ? props.codec : 0;
    ++opening;
    open = true;
    focus_pending = true;
    notify();
  }
  // The focus returns to the trigger first, while the list still exists; the render that follows
  // leaves the popover out.
  void close_list() {
    if (owner) owner->setFocus(Qt::OtherFocusReason);
    open = false;
    notify();
  }
  // Works on a copy of on_change: the owner may answer by calling set(), which replaces props
  // while the function still runs. Choosing the current codec reports it again.
  void choose(std::uint32_t codec) {
    if (const auto on_change = props.on_change) on_change(codec);
    close_list();
  }
  void notify() const {
    if (owner) owner->render();
  }
};

class CodecPicker::Row final : public QWidget {
 public:
  Row() {
    setMouseTracking(true);
    setFixedHeight(kRowHeight);
    setCursor(Qt::PointingHandCursor);
  }
  void set(std::uint32_t codec, bool current, bool highlighted, std::function<void()> hover,
           std::function<void()> choose) {
    codec_ = codec;
    current_ = current;
    highlighted_ = highlighted;
    hover_ = std::move(hover);
    choose_ = std::move(choose);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (highlighted_) {
      QPainterPath path;
      ov_ui::deck::paint::rounded_rect(path, rect(), 3);
      painter.fillPath(path, QColor::fromHslF(0.4877, 0.871, 0.69, 0.15));
    }
    const QColor ink = glass_ink();
    if (current_)
      ov_ui::deck::glyph::paint_glyph(painter, QRectF(8, (height() - 10) / 2.0, 10, 10),
                                      ov_ui::deck::glyph::GlyphKind::Check, 800, ink);
    painter.setFont(codec_font());
    painter.setPen(ink);
    painter.drawText(QRectF(26, 0, width() - 34, height()), Qt::AlignLeft | Qt::AlignVCenter, codec_text(codec_));
  }
  void mouseMoveEvent(QMouseEvent*) override {
    // Only a row without the highlight reports the pointer, so moving about inside one row causes
    // no redraw.
    if (!highlighted_ && hover_) hover_();
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && choose_) {
      // Copied because choosing redraws the picker, which may replace choose_ or remove this row
      // during the call.
      const auto choose = choose_;
      choose();
    }
  }

 private:
  std::uint32_t codec_ = 0;
  bool current_ = false;
  bool highlighted_ = false;
  std::function<void()> hover_;
  std::function<void()> choose_;
};

class CodecPicker::List final : public QWidget {
 public:
  List() : column_(new QVBoxLayout(this)), scope_(this, column_) {
    column_->setContentsMargins(4, 4, 4, 4);
    column_->setSpacing(0);
    setFocusPolicy(Qt::ClickFocus);
    ov_ui::set_tab_stop(this, false);
    setFixedWidth(360);
  }
  ov_ui::ElementScope& scope() { return scope_; }
  std::vector<ov_ui::Subscription> listeners;

 private:
  QVBoxLayout* column_;
  ov_ui::ElementScope scope_;
};

// The trigger's text, chevrons and focus ring, above its key cap.
class CodecPicker::Face final : public QWidget {
 public:
  explicit Face(CodecPicker* picker) : QWidget(picker), picker_(picker) {
    // Covers the whole trigger, so the mouse has to pass through it to the picker's press and
    // release handlers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = primary_ink();
    painter.setFont(codec_font());
    painter.setPen(ink);
    // Ends 24 px before the right edge, clear of the chevrons: at the minimum width of 280 the
    // text runs from 10 to 256 and the chevrons from 260 to 268.
    const QRectF text(10, 0, width() - 34, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(codec_font()).elidedText(codec_text(picker_->state_->props.codec), Qt::ElideRight,
                                                            text.width()));
    const double x = width() - 20;
    ov_ui::deck::glyph::paint_glyph(painter, QRectF(x, height() / 2.0 - 9, 8, 8),
                                    ov_ui::deck::glyph::GlyphKind::ChevronUp, 800, ink);
    ov_ui::deck::glyph::paint_glyph(painter, QRectF(x, height() / 2.0 + 1, 8, 8),
                                    ov_ui::deck::glyph::GlyphKind::ChevronDown, 800, ink);
    if (ov_ui::focus_visible(picker_)) ov_ui::deck::paint_focus_ring(painter, rect(), 3);
  }

 private:
  CodecPicker* picker_;
};

CodecPicker::CodecPicker(QWidget* parent)
    : QWidget(parent), state_(std::make_shared<State>()), cap_(new ov_ui::deck::keys::KeyCap), overlays_(this) {
  cap_->setParent(this);
  cap_->lower();
  face_ = new Face(this);
  state_->owner = this;
  state_->self = state_;
  setMinimumSize(280, 30);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  listeners_.push_back(ov_ui::on_key_down(this, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
    if (!unmodified(key.keystroke)) return;
    const auto& name = key.keystroke.key;
    // Enter opens the list only if the owner allows it; otherwise it is left unconsumed for an
    // outer listener, such as a sheet that answers Enter itself.
    const bool opens = name == "up" || name == "down" || name == "space" || (name == "enter" && state_->props.enter_opens);
    if (!opens) return;
    state_->open_list();
    context.stop_propagation();
  }));
  listeners_.push_back(ov_ui::a11y::on_action(*this, ov_ui::a11y::A11yAction::Expand, [this] { state_->open_list(); }));
}

// Cut here because the QPointer would clear only in the QObject destructor: a State still held by
// a running callback must find no owner to render before that.
CodecPicker::~CodecPicker() { state_->owner = nullptr; }

void CodecPicker::set(Props props) {
  state_->props = std::move(props);
  render();
}

bool CodecPicker::is_open() const { return state_->open; }
std::uint32_t CodecPicker::highlighted() const { return state_->highlighted; }
QWidget* CodecPicker::list() const { return state_->open ? state_->list.data() : nullptr; }

void CodecPicker::render() {
  State& state = *state_;
  cap_->set({std::nullopt, 3, 0.06f, state.open});
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::ComboBox;
  node.label = "Format";
  node.value = codec_text(state.props.codec).toStdString();
  node.expanded = state.open;
  node.apply(*this, "render-queue/codec");

  overlays_.begin();
  if (state.open) {
    if (state.focus_pending) {
      state.focus_pending = false;
      // The focus is set later, so the conditions are checked again. If the first list is closed
      // and reopened before this runs, the first call holds token 1 while `opening` is 2 and gives
      // up; the second call sets the focus.
      ov_ui::defer([weak = state.self, token = state.opening] {
        auto live = weak.lock();
        if (!live || !live->open || live->opening != token || !live->list) return;
        live->list->setFocus(Qt::OtherFocusReason);
      });
    }
    ov_ui::popover::Popover::Props popup;
    popup.id = "render-queue/codec-popup";
    popup.title = "Format";
    popup.anchor = {{double(state.anchor.x()), double(state.anchor.y()), double(state.anchor.width()),
                     double(state.anchor.height())},
                    ov_ui::popover::PopoverSide::Below};
    // The deferred call above puts the focus on the list itself, where the arrow keys are heard.
    popup.takes_focus = false;
    popup.content = [this](ov_ui::ElementScope& inside) { render_list(inside); };
    popup.on_event = [weak = state.self](ov_ui::popover::PopoverEvent) {
      if (auto live = weak.lock()) live->close_list();
    };
    overlays_.child<ov_ui::popover::Popover>(popup.id).set(std::move(popup));
  } else {
    state.list = nullptr;
  }
  overlays_.end();
  update();
  if (face_ != nullptr) face_->update();
}

void CodecPicker::render_list(ov_ui::ElementScope& inside) {
  State& state = *state_;
  auto& list = inside.child<List>("render-queue/codec-list");
  state.list = &list;
  ov_ui::a11y::render_anew(list);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::ListBox;
  node.label = "Format";
  node.apply(list, "render-queue/codec-list");
  // The list may be the same widget as in the last redraw, so the listener is added once;
  // otherwise one more would pile up with every redraw.
  if (list.listeners.empty())
    list.listeners.push_back(
        ov_ui::on_key_down(&list, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
          State& live = *state_;
          if (!unmodified(key.keystroke)) return;
          const auto& name = key.keystroke.key;
          if (name == "up" || name == "down") {
            // Stops at the ends instead of wrapping: Up at 0 stays at 0, Down at 3 gives min(4, 3)
            // = 3. The test for 0 is needed because the number is unsigned and would wrap round.
            live.highlighted = name == "up" ? (live.highlighted == 0 ? 0 : live.highlighted - 1)
                                            : std::min(live.highlighted + 1, kCodecs - 1);
            live.notify();
          } else if (name == "enter" || name == "space") {
            // The key is consumed before choose(), which closes the list this listener belongs to.
            if (live.highlighted < kCodecs) return context.stop_propagation(), live.choose(live.highlighted);
            live.close_list();
          } else {
            return;
          }
          context.stop_propagation();
        }));

  auto& rows = list.scope();
  rows.begin();
  for (std::uint32_t codec = 0; codec < kCodecs; ++codec) {
    const std::string id = "render-queue/codec/" + std::to_string(codec);
    auto& row = rows.child<Row>(id);
    row.set(
        codec, codec == state.props.codec, codec == state.highlighted,
        [weak = state.self, codec] {
          auto live = weak.lock();
          if (!live || live->highlighted == codec) return;
          live->highlighted = codec;
          live->notify();
        },
        [weak = state.self, codec] {
          if (auto live = weak.lock()) live->choose(codec);
        });
    ov_ui::a11y::render_anew(row);
    ov_ui::a11y::A11yNode option;
    option.role = ov_ui::a11y::Role::ListBoxOption;
    option.label = codec_text(codec).toStdString();
    option.apply(row, id);
    // Selection follows the owner's codec, not the highlight, so moving with the arrow keys is not
    // reported as a choice.
    ov_ui::a11y::set_selected(row, codec == state.props.codec);
  }
  rows.end();
}

void CodecPicker::paintEvent(QPaintEvent*) {
  // Where the list opens.
  state_->anchor = QRect(mapTo(window(), QPoint(0, 0)), size());
}

void CodecPicker::resizeEvent(QResizeEvent*) {
  cap_->setGeometry(rect());
  face_->setGeometry(rect());
  face_->raise();
}

void CodecPicker::mousePressEvent(QMouseEvent* event) {
  event->accept();
  pressed_ = event->button() == Qt::LeftButton;
}

void CodecPicker::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A click needs a left press and a release inside the trigger; dragging off before letting go
  // opens nothing.
  const bool clicked = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (!clicked) return;
  setFocus(Qt::OtherFocusReason);
  state_->open_list();
}

}  // namespace ov_views::shell::session_ui
