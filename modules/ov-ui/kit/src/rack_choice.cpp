#include "ov_ui/rack/rack_choice.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/key_rules.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/popover/popover.h"

namespace ov_ui::rack {
namespace {

using deck::paint::hsla;

struct ChoiceInk {
  QColor ink, soft, divider, selected_row, hover_row;
};
ChoiceInk choice_ink() {
  const auto finish = deck::Theme::current();
  const bool dark = deck::is_dark(finish);
  return {deck::deck_ink(finish), deck::deck_soft_ink(finish), deck::deck_title_ink(finish, 0.4),
          QColor::fromRgbF(0, 0, 0, dark ? 0.55f : 0.18f), QColor::fromRgbF(0, 0, 0, dark ? 0.275f : 0.09f)};
}

constexpr int kHeadingRow = 24, kOptionRow = 34, kDetailedOptionRow = 54;
constexpr float kChoiceMinScale = 0.75f;

// A row of `scope` holding one line of deck text (named `text_name`) with
// `padding` around it.
deck::DeckText& text_row(ElementScope& scope, const std::string& id, const std::string& text_name, QMargins padding) {
  auto& row = scope.child<QWidget>(id);
  if (!row.layout()) {
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(padding);
    auto* text = new deck::DeckText;
    text->setObjectName(QString::fromStdString(text_name));
    layout->addWidget(text);
    layout->addStretch();
  }
  return *row.findChild<deck::DeckText*>(QString(), Qt::FindDirectChildrenOnly);
}

bool plain(const Keystroke& stroke) {
  return !stroke.control && !stroke.alt && !stroke.shift && !stroke.meta && !stroke.function;
}

QString choice_text(const std::vector<ChoiceOption>& options, std::uint32_t selected) {
  for (const auto& option : options)
    if (option.value == selected) return option.label;
  return QStringLiteral("Choose\u2026");
}

std::size_t selected_position(const std::vector<ChoiceOption>& options, std::uint32_t selected) {
  for (std::size_t i = 0; i < options.size(); ++i)
    if (options[i].value == selected) return i;
  return 0;
}

}  // namespace

ChoiceRows plan_choice_rows(const std::vector<ChoiceOption>& options) {
  ChoiceRows plan;
  std::optional<QString> last_group;
  int total = 0;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const auto& option = options[i];
    // An option without a group does not end the group before it.
    if (!option.group.isEmpty() && option.group != last_group) {
      plan.rows.push_back({std::nullopt, option.group, kHeadingRow});
      total += kHeadingRow;
      last_group = option.group;
    }
    plan.option_row.push_back(plan.rows.size());
    const int height = option.detail.isEmpty() ? kOptionRow : kDetailedOptionRow;
    plan.rows.push_back({i, {}, height});
    total += height;
  }
  plan.height = std::min(total, kChoiceListCap);
  return plan;
}

class RackChoice::State {
 public:
  QPointer<RackChoice> owner;
  std::weak_ptr<State> self;
  Props props;
  QRect anchor;  // the button in window coordinates, as last painted
  std::size_t highlighted = 0;
  int scroll = 0;
  std::uint64_t opening = 0;
  bool focus_pending = false;
  bool open = false;
  QPointer<QWidget> list;

  void open_list() {
    if (props.disabled) return;
    highlighted = selected_position(props.options, props.selected);
    ++opening;
    open = true;
    focus_pending = true;
    notify();
  }

  void close_list() {
    if (owner) owner->setFocus(Qt::OtherFocusReason);
    open = false;
    notify();
  }

  void pick(std::uint32_t value) {
    if (const auto on_change = props.on_change) on_change(value);
    close_list();
  }

  void notify() const {
    if (owner) owner->render();
  }
};

// The key cap's text: shrinks to three quarters of its size, then is cut off.
class RackChoice::ClipBox final : public QWidget {
 public:
  explicit ClipBox(deck::DeckText* text) : text_(text) {
    text_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override { return text_->sizeHint(); }
  QSize minimumSizeHint() const override { return {0, text_->sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    text_->setGeometry(0, 0, std::max(width(), text_->minimumSizeHint().width()), height());
  }

 private:
  deck::DeckText* text_;
};

// The button's keyboard focus: the focus ring along its border.
class RackChoice::FocusBorder final : public QWidget {
 public:
  explicit FocusBorder(RackChoice* button) : QWidget(button), button_(button) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!focus_visible(button_) || button_->state_->props.disabled) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    deck::paint_focus_ring(painter, rect(), 3);
  }

 private:
  RackChoice* button_;
};

// One option of the open list.
class RackChoice::OptionRow final : public QWidget {
 public:
  OptionRow() { setMouseTracking(true); }

  void set(ChoiceOption option, bool selected, bool highlighted, std::function<void()> pick) {
    option_ = std::move(option);
    selected_ = selected;
    highlighted_ = highlighted;
    pick_ = std::move(pick);
    setFixedHeight(option_.detail.isEmpty() ? kOptionRow : kDetailedOptionRow);
    setCursor(Qt::PointingHandCursor);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto ink = choice_ink();
    std::optional<QColor> fill;
    if (selected_) fill = ink.selected_row;
    if (highlighted_ || underMouse()) fill = ink.hover_row;
    if (fill) {
      QPainterPath path;
      deck::paint::rounded_rect(path, rect(), 2);
      painter.fillPath(path, *fill);
    }
    // The keys' cursor: the tint alone is lost on either finish.
    if (highlighted_) deck::paint_focus_ring(painter, rect(), 2);
    // Padding 8; a check column 12 wide (2 down), the texts 8 after it.
    const double x = 8 + 12 + 8;
    if (selected_) deck::glyph::paint_glyph(painter, QRectF(8 + 1.5, 8 + 2, 9, 9), deck::glyph::GlyphKind::Check, 800, ink.ink);
    const QFont label = deck::DeckFont{12, 400, 100, false}.font();
    const QFontMetricsF label_metrics(label);
    painter.setFont(label);
    painter.setPen(ink.ink);
    const QRectF title(x, 8, width() - x - 8, label_metrics.height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignTop, option_.label);
    if (!option_.detail.isEmpty()) {
      painter.setFont(deck::DeckFont{10, 400, 100, false}.font());
      painter.setPen(ink.soft);
      painter.drawText(QRectF(x, title.bottom() + 3, title.width(), height() - title.bottom() - 3),
                       Qt::AlignLeft | Qt::AlignTop, option_.detail);
    }
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && pick_) {
      const auto pick = pick_;
      pick();
    }
  }

 private:
  ChoiceOption option_;
  bool selected_ = false;
  bool highlighted_ = false;
  std::function<void()> pick_;
};

// The scrolling list of the open choice, with its keys.
class RackChoice::List final : public QScrollArea {
 public:
  List() : rows_(new QWidget), column_(new QVBoxLayout(rows_)), scope_(rows_, column_) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFocusPolicy(Qt::ClickFocus);
    set_tab_stop(this, false);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->setAlignment(Qt::AlignTop);
    setWidget(rows_);
    // The rows lie on the popover's surface.
    viewport()->setAutoFillBackground(false);
    rows_->setAutoFillBackground(false);
  }

  ElementScope& scope() { return scope_; }
  std::vector<Subscription> listeners;

  // Brings `y` (a row's top) into view at the top unless the row shows.
  void reveal(int y, int height) {
    auto* bar = verticalScrollBar();
    if (y >= bar->value() && y + height <= bar->value() + viewport()->height()) return;
    bar->setValue(y);
  }

 private:
  QWidget* rows_;
  QVBoxLayout* column_;
  ElementScope scope_;
};

RackChoice::RackChoice(QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<State>()),
      cap_(new deck::keys::KeyCap),
      effect_(new deck::keys::KeyBodyEffect(this)),
      text_(new deck::DeckText),
      text_box_(new ClipBox(text_)),
      divider_(new QWidget),
      chevron_(new deck::glyph::GlyphIcon({std::nullopt, 9, 800, deck::glyph::GlyphKind::ChevronDown})),
      border_(new FocusBorder(this)),
      overlays_(this) {
  state_->owner = this;
  state_->self = state_;
  cap_->setParent(this);
  cap_->lower();
  setGraphicsEffect(effect_);
  effect_->set_cap(cap_);
  effect_->set_ring(3, [] { return false; });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 0, 6, 0);
  row->setSpacing(8);
  row->addWidget(text_box_, 0, Qt::AlignVCenter);
  row->addItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  divider_->setFixedSize(1, 14);
  divider_->setAutoFillBackground(true);
  row->addWidget(divider_, 0, Qt::AlignVCenter);
  row->addWidget(chevron_, 0, Qt::AlignVCenter);
  setMinimumSize(64, 30);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);

  listeners_.push_back(on_click(this, [this](ClickSource) {
    if (state_->props.disabled) return;
    setFocus(Qt::OtherFocusReason);
    state_->open_list();
  }));
  listeners_.push_back(on_key_down(this, [this](const KeyDown& key, DispatchContext& context) {
    if (state_->props.disabled || key.keystroke.key != "enter" || !plain(key.keystroke)) return;
    state_->open_list();
    context.stop_propagation();
  }));
  listeners_.push_back(a11y::on_action(*this, a11y::A11yAction::Expand, [this] { state_->open_list(); }));
}

RackChoice::~RackChoice() { state_->owner = nullptr; }

void RackChoice::set(Props props) {
  state_->props = std::move(props);
  render();
}

bool RackChoice::is_open() const { return state_->open; }
std::size_t RackChoice::highlighted() const { return state_->highlighted; }
QWidget* RackChoice::list() const { return state_->open ? state_->list.data() : nullptr; }

void RackChoice::render() {
  State& state = *state_;
  const Props& props = state.props;
  const auto ink = choice_ink();
  const QString shown = choice_text(props.options, props.selected);

  cap_->set({std::nullopt, 3, 0.06f, state.open});
  text_->set({shown, deck::DeckFont{11, 500, 100, true}, ink.ink, 0, kChoiceMinScale, std::nullopt});
  text_box_->updateGeometry();
  QPalette palette = divider_->palette();
  palette.setColor(QPalette::Window, ink.divider);
  divider_->setPalette(palette);
  static_cast<deck::glyph::GlyphIcon*>(chevron_)->set({ink.ink, 9, 800, deck::glyph::GlyphKind::ChevronDown});
  if (props.width) setFixedWidth(int(std::lround(*props.width)));
  else {
    setMinimumWidth(64);
    setMaximumWidth(QWIDGETSIZE_MAX);
  }
  effect_->set_opacity(props.disabled ? 0.3 : 1);
  set_tab_stop(this, !props.disabled);
  setFocusPolicy(props.disabled ? Qt::NoFocus : Qt::TabFocus);
  // Panels render their choices on each change of the model, many a second
  // while a movie plays: one drawn as it was is not drawn again.
  const bool redraw = drawn() != drawn_;
  if (redraw) border_->update();

  a11y::render_anew(*this);
  a11y::A11yNode node;
  node.role = a11y::Role::ComboBox;
  node.label = props.label.toStdString();
  node.value = shown.toStdString();
  node.disabled = props.disabled;
  node.expanded = state.open;
  node.apply(*this, props.id);

  overlays_.begin();
  if (state.open && !props.disabled) {
    if (state.focus_pending) {
      state.focus_pending = false;
      defer([weak = state.self, token = state.opening] {
        auto live = weak.lock();
        if (!live || !live->open || live->opening != token || !live->list) return;
        live->list->setFocus(Qt::OtherFocusReason);
        defer([weak, token, highlighted = live->highlighted] {
          auto again = weak.lock();
          if (!again || !again->open || again->opening != token || again->highlighted != highlighted) return;
          if (!again->list || highlighted >= again->props.options.size()) return;
          const auto plan = plan_choice_rows(again->props.options);
          int y = 0;
          for (std::size_t r = 0; r < plan.option_row[highlighted]; ++r) y += plan.rows[r].height;
          static_cast<List*>(again->list.data())->reveal(y, plan.rows[plan.option_row[highlighted]].height);
          again->list->window()->update();
        });
      });
    }
    popover::Popover::Props popup;
    popup.id = props.id + "/popup";
    popup.title = props.label;
    popup.anchor = {{double(state.anchor.x()), double(state.anchor.y()), double(state.anchor.width()),
                     double(state.anchor.height())},
                    popover::PopoverSide::Below};
    popup.takes_focus = false;
    popup.style = popover::PopoverStyle::Compact;
    popup.content = [this](ElementScope& inside) { render_list(inside); };
    popup.on_event = [weak = state.self](popover::PopoverEvent) {
      if (auto live = weak.lock()) live->close_list();
    };
    overlays_.child<popover::Popover>(popup.id).set(std::move(popup));
  }
  overlays_.end();
  if (redraw) update();
}

RackChoice::Drawn RackChoice::drawn() const {
  const Props& props = state_->props;
  return {choice_text(props.options, props.selected), state_->open, props.disabled, focus_visible(this),
          int(deck::Theme::current())};
}

void RackChoice::render_list(ElementScope& inside) {
  State& state = *state_;
  const Props& props = state.props;
  const auto ink = choice_ink();

  text_row(inside, props.id + "/heading-strip", props.id + "/heading", {8, 0, 8, 8})
      .set({deck::keys::uppercase(props.label), deck::DeckFont{9, 650, 115, false}, ink.ink, 1.5f, 1, std::nullopt});

  auto& list = inside.child<List>(props.id + "/list");
  state.list = &list;
  const auto plan = plan_choice_rows(props.options);
  list.setFixedHeight(plan.height);
  a11y::render_anew(list);
  a11y::A11yNode node;
  node.role = a11y::Role::ListBox;
  node.label = props.label.toStdString();
  node.apply(list, props.id + "/list");
  if (list.listeners.empty()) {
    // Tab shuts the list and gives the button its focus back; the focus then
    // moves on from the button, not from a list the window's order lacks.
    const auto focus_move = [weak = state.self](const Action&, DispatchContext& context) {
      if (auto live = weak.lock(); live && live->open) live->close_list();
      context.propagate();
    };
    list.listeners.push_back(on_action(&list, FocusNext::kName, focus_move));
    list.listeners.push_back(on_action(&list, FocusPrevious::kName, focus_move));
    list.listeners.push_back(on_key_down(&list, [this](const KeyDown& key, DispatchContext& context) {
      State& live = *state_;
      if (!plain(key.keystroke)) return;
      const auto& name = key.keystroke.key;
      const std::size_t count = live.props.options.size();
      if (name == "up" || name == "down") {
        if (count == 0) return context.stop_propagation();
        live.highlighted = name == "up" ? (live.highlighted == 0 ? 0 : live.highlighted - 1)
                                        : std::min(live.highlighted + 1, count - 1);
        const auto rows = plan_choice_rows(live.props.options);
        int y = 0;
        for (std::size_t r = 0; r < rows.option_row[live.highlighted]; ++r) y += rows.rows[r].height;
        live.notify();
        if (live.list)
          static_cast<List*>(live.list.data())->reveal(y, rows.rows[rows.option_row[live.highlighted]].height);
        context.stop_propagation();
      } else if (name == "enter") {
        if (live.highlighted < count) {
          if (const auto on_change = live.props.on_change) on_change(live.props.options[live.highlighted].value);
        }
        live.close_list();
        context.stop_propagation();
      }
    }));
  }

  auto& rows = list.scope();
  rows.begin();
  QWidget* lit = nullptr;
  for (const auto& row : plan.rows) {
    if (!row.option) {
      const std::string id = props.id + "/group/" + std::to_string(&row - plan.rows.data());
      auto& heading = text_row(rows, id, id + "/text", {8, 10, 8, 4});
      heading.parentWidget()->setFixedHeight(kHeadingRow);
      heading.set({deck::keys::uppercase(row.heading), deck::DeckFont{9, 650, 115, false}, ink.soft, 1.0f, 1,
                   std::nullopt});
      continue;
    }
    const auto& option = props.options[*row.option];
    const std::string id = props.id + "/option/" + std::to_string(option.value);
    auto& shown = rows.child<OptionRow>(id);
    const bool selected = option.value == props.selected;
    shown.set(option, selected, *row.option == state.highlighted,
              [weak = state.self, value = option.value] {
                if (auto live = weak.lock()) live->pick(value);
              });
    a11y::render_anew(shown);
    a11y::A11yNode option_node;
    option_node.role = a11y::Role::ListBoxOption;
    option_node.label = option.label.toStdString();
    option_node.apply(shown, id);
    a11y::set_selected(shown, selected);
    a11y::set_position(shown, a11y::SetPosition{int(*row.option) + 1, int(props.options.size())});
    if (*row.option == state.highlighted) lit = &shown;
  }
  rows.end();
  // The keys move the lit row, not the focus: a screen reader hears the
  // lit row as focused, as in a menu.
  a11y::set_active_descendant(list, lit);
}

void RackChoice::paintEvent(QPaintEvent*) {
  drawn_ = drawn();
  // Where the list opens.
  state_->anchor = QRect(mapTo(window(), QPoint(0, 0)), size());
}

void RackChoice::mousePressEvent(QMouseEvent* event) {
  event->accept();
  pressed_ = event->button() == Qt::LeftButton;
}

void RackChoice::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool clicked = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (!clicked || state_->props.disabled) return;
  setFocus(Qt::OtherFocusReason);
  state_->open_list();
}

void RackChoice::resizeEvent(QResizeEvent*) {
  cap_->setGeometry(rect());
  border_->setGeometry(rect());
  border_->raise();
}

}  // namespace ov_ui::rack
