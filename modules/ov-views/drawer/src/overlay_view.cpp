/*
 * Shows the drawer's open overlay as a popover or context menu: the source and destination
 * pickers, the question of what drives a new route, the route menus, the guide and the session
 * sound. render() reads the overlay from the drawer's state and declares matching elements in
 * scope_, keyed by id. Choices run through callbacks that change the state, close or replace the
 * overlay and request a redraw, which leads back to render(). The callbacks can outlive what they
 * refer to, so they hold weak pointers and test them first. Focus is remembered when the first
 * overlay opens and handed back after a choice in a picker.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QFocusEvent>
#include <QLayout>
#include <QMouseEvent>
#include <algorithm>
#include <array>
#include <vector>
#include <cmath>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QApplication>
#include <QVBoxLayout>

#include "ov_views/shell/modulation/box.h"
#include "drawer_views.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/popover/popover.h"
#include "ov_views/shell/modulation/modulation_drawer.h"
#include "ov_views/shell/modulation/overlays.h"
#include "ov_views/shell/modulation/picker.h"
#include "ov_views/shell/modulation/audio_in_strip.h"
#include "ov_views/shell/modulation/audio_strip.h"
#include "ov_views/shell/modulation/sound_status.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui/text_input/text_input.h"
#include "ov_views/shell/modulation/style.h"
#include "ov_views/shell/modulation/units.h"
#include "ov_views/shell/monitor/fitted_labels.h"

namespace ov_views::shell::modulation {

namespace {

using ov_ui::deck::DeckText;
using FittedText = monitor::fitting::FittedText;

// The length is passed on because a string_view need not end with a null character.
QString qt(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The lit line of a list on the popovers' dark glass, in both finishes.
const QColor kLit(0, 0, 0, int(0.55 * 255));
// Between a popover's title and what follows it.
constexpr int kTitleGap = 8;

// The lowest edge of the drawer's own keys in `window` (the panel bar and
// the header row with the sound and menu keys), in its window's pixels; a
// popover goes no higher.
std::optional<double> below_header(QWidget* window) {
  if (!window) return std::nullopt;
  // The header may lie in another branch of the widget tree, so the search starts from the
  // top-level window and the result is in that window's coordinates.
  QWidget* top = window->window();
  const QWidget* header = top->findChild<QWidget*>(QStringLiteral("modulation/header"));
  if (!header || !header->isVisible()) return std::nullopt;
  return header->mapTo(top, QPoint(0, header->height())).y();
}

// Whole, from its title down, below the panel's keys: past the window's
// edge where a small panel window cannot hold it.
void open_whole(ov_ui::popover::Popover::Props& props, QWidget* window) {
  // When the header is absent or hidden, below_header() gives no value and the popover has no
  // upper limit from here.
  props.on_screen = true;
  props.top = below_header(window);
}

// One choice of a popover: an optional lamp, its label and what it does,
// pressed with the pointer or as a key. Its texts end with an ellipsis
// rather than widen the row past its list. Up and Down go to the row above
// and below, as in a menu, and the row the keys are on is lit.
class ChoiceRow final : public QWidget {
 public:
  explicit ChoiceRow(QWidget* parent = nullptr)
      : QWidget(parent),
        lamp_(new ov_ui::deck::lights::Led),
        label_(new FittedText(FittedText::Cut::Tail)),
        description_(new FittedText(FittedText::Cut::Tail)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(label_, 0, Qt::AlignLeft);
    lines->addWidget(description_, 0, Qt::AlignLeft);
    row->addWidget(lamp_, 0, Qt::AlignVCenter);
    row->addLayout(lines, 1);
    // Tab reaches a row but a click does not move focus to it; setFocus() from code still works,
    // which the arrow keys and focus_first_row() rely on.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    keys_ = ov_ui::deck::keys::discrete_key_input(*this, false);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { choose(); });
    arrows_ = ov_ui::on_key_down(this, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
      const auto& stroke = key.keystroke;
      // Arrows with a modifier are left alone, so they can still mean something to a handler
      // further out.
      if (stroke.control || stroke.alt || stroke.shift || stroke.meta || stroke.function) return;
      if (stroke.key != "up" && stroke.key != "down") return;
      // Stopped before a neighbour is looked for, so Down on the last row is swallowed too instead
      // of reaching something behind the list.
      context.stop_propagation();
      if (ChoiceRow* next = neighbour(stroke.key == "down")) {
        next->setFocus(Qt::OtherFocusReason);
        ov_ui::reveal(next);
      }
    });
  }
  // Called again on each render of the list, so it replaces the callback, texts and lamp in full.
  // An absent `lit` means the row has no on or off state: no lamp is shown and no value is
  // announced, which differs from false, shown as an unlit lamp and read as "Off".
  void set(const std::string& id, QString label, QString description, std::optional<bool> lit,
           std::function<void()> on_choose, std::optional<QColor> highlight = std::nullopt, bool strong = false) {
    on_choose_ = std::move(on_choose);
    if (highlight_ != highlight) {
      highlight_ = highlight;
      update();
    }
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    // The accessible name is read before the label's text is moved into the visible line further
    // down; the order matters.
    node.label = label.toStdString();
    if (!description.isEmpty()) node.description = description.toStdString();
    if (lit) node.value = *lit ? "On" : "Off";
    node.apply(*this, id);
    lamp_->setVisible(lit.has_value());
    if (lit) lamp_->set({style::lamp_green(), 1.0f, 6.0f, *lit});
    const QColor ink = style::ink(ov_ui::deck::Finish::Black);
    label_->set_text(strong ? ov_ui::deck::DeckText::Props{std::move(label),
                                                           ov_ui::deck::DeckFont{11.5f, 600, 100, false}, ink, 0, 1,
                                                           std::nullopt}
                            : style::body(std::move(label), 11, ink));
    // The emptiness test must come before the next statement, which moves the description away.
    description_->setVisible(!description.isEmpty());
    description_->set_text(style::body(std::move(description), strong ? 10 : 9.5f,
                                       style::muted_ink(ov_ui::deck::Finish::Black)));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The choice is made on the press, not on the release. Accepting the event stops Qt from
    // passing it on to the parent widget.
    if (event->button() == Qt::LeftButton) choose();
    event->accept();
  }
  void enterEvent(QEnterEvent*) override { hovered(true); }
  void leaveEvent(QEvent*) override { hovered(false); }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }
  void paintEvent(QPaintEvent*) override {
    const bool keyed = ov_ui::focus_visible(this);
    if (!highlight_ && !hover_ && !keyed) return;
    QPainter p(this);
    // Keyboard focus wins over the given highlight, and that wins over hover, whose white is very
    // faint: an alpha of 19 out of 255.
    p.fillRect(rect(), keyed ? kLit : highlight_ ? *highlight_ : QColor(255, 255, 255, int(0.3 * 255 * 0.25)));
    if (keyed) ov_ui::deck::paint_focus_ring(p, QRectF(rect()), 3);
  }

 private:
  // The shown row of the same list above or below this one; none at its ends.
  ChoiceRow* neighbour(bool below) const {
    // Relies on the rows being direct items of one parent layout. Headings, stretches and hidden
    // rows are left out, so with a heading between two groups Down goes straight from the last row
    // of one to the first row of the next.
    QLayout* list = parentWidget() ? parentWidget()->layout() : nullptr;
    if (!list) return nullptr;
    std::vector<ChoiceRow*> rows;
    for (int i = 0; i < list->count(); ++i)
      if (auto* row = dynamic_cast<ChoiceRow*>(list->itemAt(i)->widget()); row && row->isVisible()) rows.push_back(row);
    const auto at = std::find(rows.begin(), rows.end(), this);
    if (at == rows.end()) return nullptr;
    if (below) return std::next(at) == rows.end() ? nullptr : *std::next(at);
    return at == rows.begin() ? nullptr : *std::prev(at);
  }
  void hovered(bool on) {
    hover_ = on;
    update();
  }
  void choose() {
    // Runs a copy, because the choice may close the popover that holds this row, or set a new
    // callback on it, while the old one is still running.
    if (auto choose = on_choose_) choose();
  }
  ov_ui::deck::lights::Led* lamp_;
  FittedText* label_;
  FittedText* description_;
  std::function<void()> on_choose_;
  std::optional<QColor> highlight_;
  bool hover_ = false;
  ov_ui::Subscription keys_;
  ov_ui::Subscription click_;
  ov_ui::Subscription arrows_;
};


const Model& model_of(ModulationDrawer& drawer) { return drawer.state()->port().model(); }

// The overlay stores a point, so the popover gets a one-pixel square there to hang below.
ov_ui::popover::PopoverAnchor anchor_of(const DrawerOverlay& overlay) {
  return {{overlay.x, overlay.y, 1, 1}, ov_ui::popover::PopoverSide::Below};
}

// Closes the overlay after its choice or its dismissal.
void close_overlay_of(const std::weak_ptr<DrawerState>& weak) {
  // Nothing is done when the state has already gone. The redraw is what takes the popover off the
  // screen, as closing changes the state alone.
  if (const auto state = weak.lock()) {
    state->close_overlay();
    state->request_redraw();
  }
}

}  // namespace

std::shared_ptr<std::vector<ov_ui::menu::MenuItem>> menu_items(const std::vector<RouteMenuItem>& entries) {
  auto items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>();
  items->reserve(entries.size());
  for (const auto& entry : entries) {
    const QString label = QString::fromStdString(entry.label);
    // The header test comes first, since an entry without an id that is not a header counts as a
    // separator. The id is what comes back in the menu's event, so it must match what the action
    // functions expect.
    if (entry.header) {
      items->emplace_back(std::in_place_type<ov_ui::menu::Header>, label);
    } else if (entry.id.empty()) {
      items->emplace_back(std::in_place_type<ov_ui::menu::Separator>);
    } else {
      // The entry with the id "remove" is the one that gets this flag set; renaming that id where
      // the entries are made would silently drop it.
      items->emplace_back(std::in_place_type<ov_ui::menu::Item>, entry.id, label, entry.enabled, entry.id == "remove",
                          std::nullopt, std::nullopt);
    }
  }
  return items;
}

DrawerOverlayView::DrawerOverlayView(QWidget* parent) : QWidget(parent), scope_(this) {
  setObjectName("modulation/overlay");
  // The view just hosts the overlay elements; Qt lets pointer events meant for it fall through to
  // the widgets beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Returns whether an overlay is open, which panel_overlay() uses to decide if the window gets this
// widget. It also has to run when nothing is open: the scope is then passed through without
// children, and the popover shown before goes away.
bool DrawerOverlayView::render(ModulationDrawer& drawer, QWidget* window) {
  const auto& state = drawer.state();
  const std::weak_ptr<DrawerState> weak = state;
  const auto& open = state->overlay();
  bool shown = open.has_value();
  const std::optional<OverlayKind> kind = open ? std::optional(open->kind) : std::nullopt;
  // True when the kind differs from the last render. A redraw of the same overlay leaves it false,
  // so focus is not pulled back to the first row while someone moves through the list.
  const bool opened = kind != shown_kind_;
  // Remembered only on the way from no overlay to one. Going from the destination picker straight
  // to the source question keeps the first opener, rather than a widget inside the closing
  // popover.
  if (opened && !shown_kind_) opener_ = window ? window->window()->focusWidget() : nullptr;
  shown_kind_ = kind;
  const QPointer<DrawerOverlayView> self(this);
  scope_.begin();
  if (open) {
    // Copied, since the reference points into the state, which callbacks may change.
    const DrawerOverlay overlay = *open;
    const auto& model = state->port().model();
    // An overlay without a slot is treated as slot 0 and one without a scope as not global, so the
    // locals below can be used by the kinds that need neither.
    const std::uint32_t slot = overlay.slot.value_or(0);
    const bool global = overlay.global.value_or(false);
    switch (overlay.kind) {
      case OverlayKind::SourcePicker: {
        auto& popover = scope_.child<ov_ui::popover::Popover>("modulation/source-popover");
        ov_ui::popover::Popover::Props props;
        props.id = "modulation/source-popover";
        props.title = "Source";
        props.width = 320;
        props.anchor = anchor_of(overlay);
        open_whole(props, window);
        props.on_event = [weak](ov_ui::popover::PopoverEvent) { close_overlay_of(weak); };
        // Read here and captured by value, so the content callback needs no reference to the
        // model. Each render supplies a fresh one.
        const std::int64_t current = current_source(Slot{&model, slot, global});
        // The slot is written from one in the id: slot 0 that is not global gives
        // "modulation/look/1/source-picker".
        const std::string list = std::string("modulation/") + (global ? "global" : "look") + "/" +
                                 std::to_string(slot + 1) + "/source-picker";
        props.content = [weak, slot, global, current, list, self](ov_ui::ElementScope& scope) {
          auto& column = scope.child<Box>(list, QBoxLayout::TopToBottom, 2);
          ov_ui::a11y::A11yNode node;
          node.role = ov_ui::a11y::Role::Group;
          node.label = "Source";
          node.apply(column, list);
          column.scope().begin();
          // Titled as the destination picker is, in the rows' ink and set
          // apart from the first group's heading, which is not its like.
          auto& head = column.scope().child<Box>(list + "/head", QBoxLayout::TopToBottom, 0,
                                                 QMargins(0, 0, 0, kTitleGap));
          head.scope().begin();
          head.scope().child<DeckText>(list + "/title").set(
              style::printed("SOURCE", 9, 0.8f, style::ink(ov_ui::deck::Finish::Black)));
          head.scope().end();
          std::string_view group;
          for (std::size_t i = 0; i < kSourceOptions.size(); ++i) {
            const SourceOption& option = kSourceOptions[i];
            // A heading appears wherever the group differs from that of the option before, so
            // options of one group must stay next to each other in the table; split up, the group
            // would get its heading twice.
            if (option.group != group) {
              group = option.group;
              const std::string id = list + "/group/" + std::to_string(i);
              auto& heading = column.scope().child<DeckText>(id);
              heading.set(style::printed(qt(group).toUpper(), 7.5f, 0.8f, style::muted_ink(ov_ui::deck::Finish::Black)));
              // Heard as written before the sources it heads.
              ov_ui::a11y::A11yNode spoken;
              spoken.role = ov_ui::a11y::Role::Heading;
              spoken.label = std::string(group);
              spoken.apply(heading, id);
            }
            const std::int64_t number = option.number;
            auto& row = column.scope().child<ChoiceRow>("modulation/source/" + std::to_string(i));
            row.set("modulation/source/" + std::to_string(i), qt(option.label), qt(option.description),
                    number == current, [weak, slot, global, number, self] {
                      // The choice is applied while the state is locked, then the overlay closes,
                      // and last the keys go back to the opener. The view is tested again because
                      // closing may have taken it away.
                      const auto s = weak.lock();
                      if (!s) return;
                      choose_source(*s, slot, global, number);
                      close_overlay_of(weak);
                      if (self) self->give_focus_back();
                    });
            // The keys start on the route's own source.
            if (self && (number == current || i == 0)) self->first_row_ = &row;
          }
          column.scope().end();
        };
        popover.set(std::move(props));
        // Comes after set(), because the content must be declared before there is a row to focus.
        if (opened) focus_first_row();
        break;
      }
      case OverlayKind::NewRouteSource: {
        auto& popover = scope_.child<ov_ui::popover::Popover>("modulation/add-popover");
        ov_ui::popover::Popover::Props props;
        props.id = "modulation/add-popover";
        props.title = "What drives it?";
        props.width = 280;
        props.anchor = anchor_of(overlay);
        open_whole(props, window);
        props.on_event = [weak](ov_ui::popover::PopoverEvent) { close_overlay_of(weak); };
        // Captures the slot by value: the overlay that named it is closed by the time a choice has
        // run.
        props.content = [weak, slot, self](ov_ui::ElementScope& scope) {
          auto& column = scope.child<Box>("modulation/add-source", QBoxLayout::TopToBottom, 2);
          ov_ui::a11y::A11yNode node;
          node.role = ov_ui::a11y::Role::Group;
          node.label = "Source";
          node.apply(column, "modulation/add-source");
          column.scope().begin();
          column.scope()
              .child<DeckText>("modulation/add-source/legend")
              .set(style::printed("WHAT DRIVES IT?", 8, 0.8f, style::muted_ink(ov_ui::deck::Finish::Black)));
          for (std::size_t i = 0; i < kAddSources.size(); ++i) {
            const std::string id = "modulation/add-source/" + std::to_string(i);
            auto& row = column.scope().child<ChoiceRow>(id);
            // No lamp state is passed, as a new route has no source yet that could be shown as the
            // current one.
            row.set(id, qt(kAddSources[i].title), qt(kAddSources[i].description), std::nullopt, [weak, slot, i, self] {
              const auto s = weak.lock();
              if (!s) return;
              choose_first_source(*s, slot, i);
              close_overlay_of(weak);
              if (self) self->give_focus_back();
            });
            if (self && i == 0) self->first_row_ = &row;
          }
          column.scope().end();
        };
        popover.set(std::move(props));
        // There is no current source to look for here, so the keys start on the first choice.
        if (opened) focus_first_row();
        break;
      }
      case OverlayKind::RouteMenu: {
        auto& menu = scope_.child<ov_ui::menu::ContextMenu>("modulation/route-menu");
        ov_ui::menu::ContextMenu::Props props;
        props.id = "modulation/route-menu";
        props.label = "Modulator actions";
        props.anchor = anchor_of(overlay);
        // Which entries are enabled is worked out on each render from the model and state as they
        // are now, not when the menu was first opened.
        props.items = menu_items(route_menu_items(global, model.modulator_enabled(slot, global),
                                                  state->can_move(slot, global), state->can_duplicate(global)));
        props.on_event = [weak, slot, global](const ov_ui::menu::ContextMenuEvent& event) {
          const auto s = weak.lock();
          if (!s) return;
          // Other events, such as a dismissal, skip the action but still close the menu below.
          if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected) s->route_action(slot, global, event.id);
          close_overlay_of(weak);
        };
        menu.set(std::move(props));
        break;
      }
      case OverlayKind::RoutesMenu: {
        auto& menu = scope_.child<ov_ui::menu::ContextMenu>("modulation/routes-menu/menu");
        ov_ui::menu::ContextMenu::Props props;
        props.id = "modulation/routes-menu/menu";
        props.label = "Modulation";
        props.anchor = anchor_of(overlay);
        const bool scope = state->menu_scope;
        props.items = menu_items(bank_menu_items(state->can_duplicate(scope)));
        // The sound's popover stands where the menu did: a choice made by
        // keyboard leaves the pointer anywhere.
        props.on_event = [weak, scope, x = overlay.x, y = overlay.y](const ov_ui::menu::ContextMenuEvent& event) {
          const auto s = weak.lock();
          if (!s) return;
          // The action runs only for a selection, as && stops at a dismissal. Its result tells
          // whether the sound popover was asked for.
          const bool wants_sound =
              event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected && bank_action(*s, scope, event.id);
          // Closing comes before opening: the other way round, this call would close the sound
          // popover just opened.
          close_overlay_of(weak);
          if (wants_sound) {
            s->open_overlay({OverlayKind::SessionSound, x, y, std::nullopt, std::nullopt});
            s->request_redraw();
          }
        };
        menu.set(std::move(props));
        break;
      }
      case OverlayKind::Guide: {
        auto& popover = scope_.child<ov_ui::popover::Popover>("drawer/guide/popover");
        ov_ui::popover::Popover::Props props;
        props.id = "drawer/guide/popover";
        props.title = "Workspace guide";
        props.anchor = anchor_of(overlay);
        open_whole(props, window);
        props.on_event = [weak](ov_ui::popover::PopoverEvent) { close_overlay_of(weak); };
        props.content = [](ov_ui::ElementScope& scope) {
          auto& column = scope.child<Box>("drawer/guide/content", QBoxLayout::TopToBottom, 8);
          // The fixed width gives the wrapping labels below a line length to wrap to.
          column.setFixedWidth(420);
          column.scope().begin();
          const QColor ink = style::ink(ov_ui::deck::Finish::Black);
          const QColor muted = style::muted_ink(ov_ui::deck::Finish::Black);
          auto& title = column.scope().child<DeckText>("drawer/guide/title");
          title.set(style::printed("MODULATION \u00b7 CONTROLS THAT MOVE ON THEIR OWN", 8, 0.8f, muted));
          // Heard as written, and each step with its number.
          ov_ui::a11y::A11yNode heading;
          heading.role = ov_ui::a11y::Role::Heading;
          heading.label = "Modulation: controls that move on their own";
          heading.apply(title, "drawer/guide/title");
          for (std::size_t i = 0; i < kGuideSteps.size(); ++i) {
            const std::string id = "drawer/guide/step/" + std::to_string(i + 1);
            auto& step = column.scope().child<Box>(id, QBoxLayout::LeftToRight, 8);
            step.scope().begin();
            auto& number = step.scope().child<DeckText>(id + "/number");
            // A fixed width for the numbers lines up the left edges of the step texts.
            number.setFixedWidth(10);
            number.set(style::printed(QString::number(i + 1), 8, 0, muted));
            ov_ui::a11y::A11yNode spoken;
            spoken.role = ov_ui::a11y::Role::StaticText;
            spoken.label = "Step " + std::to_string(i + 1);
            spoken.apply(number, id + "/number");
            auto& text = step.scope().child<QLabel>(id + "/text");
            text.setTextFormat(Qt::PlainText);
            text.setWordWrap(true);
            text.setText(qt(kGuideSteps[i]));
            text.setFont(ov_ui::deck::DeckFont{11, 400, 100, false}.font());
            QPalette palette = text.palette();
            palette.setColor(QPalette::WindowText, ink);
            text.setPalette(palette);
            // The text takes the width left beside the number, so it wraps at the column's edge
            // rather than at its own preferred width.
            step.layout().setStretchFactor(&text, 1);
            step.scope().end();
          }
          // The keys line wraps like the steps above it.
          auto& keys = column.scope().child<QLabel>("drawer/guide/keys");
          keys.setTextFormat(Qt::PlainText);
          keys.setWordWrap(true);
          keys.setText("Keys: Enter types a knob's value \u00b7 Backspace or Delete removes the focused modulator "
                       "\u00b7 Ctrl+Z undo.");
          keys.setFont(ov_ui::deck::DeckFont{10.5f, 400, 100, false}.font());
          QPalette keys_palette = keys.palette();
          keys_palette.setColor(QPalette::WindowText, ink);
          keys.setPalette(keys_palette);
          column.scope().end();
        };
        popover.set(std::move(props));
        break;
      }
      case OverlayKind::DestinationPicker:
        // Kept in its own method because this picker also needs a search field, a key interceptor
        // and deferred focus.
        render_picker(drawer, overlay, window);
        break;
      case OverlayKind::SessionSound: {
        auto& popover = scope_.child<ov_ui::popover::Popover>("modulation/sound-popover");
        ov_ui::popover::Popover::Props props;
        props.id = "modulation/sound-popover";
        props.title = "Session sound";
        props.width = 440;
        props.anchor = anchor_of(overlay);
        open_whole(props, window);
        props.on_event = [weak](ov_ui::popover::PopoverEvent) { close_overlay_of(weak); };
        // A plain pointer, used only after `life` has been tested; a strong reference in the
        // callback would let the view keep its own drawer alive.
        ModulationDrawer* owner = &drawer;
        const std::weak_ptr<ModulationDrawer> life = drawer.weak_from_this();
        props.content = [owner, life](ov_ui::ElementScope& scope) {
          if (life.expired()) return;
          const auto& state = owner->state();
          audio::AudioInStrip::Props strip;
          // The strip reports where its menu was asked for. The position goes into the state and
          // the next render builds the menu from it, beside the sound popover rather than in place
          // of it.
          strip.open_menu = [weak = std::weak_ptr<DrawerState>(state)](QPointF at) {
            // press() gives back a callable, which the trailing parentheses run at once.
            press(weak, [at](DrawerState& s) {
              s.audio_menu = std::pair{float(at.x()), float(at.y())};
              s.audio_inputs_only = false;
              s.request_redraw();
            })();
          };
          scope.child<audio::AudioInStrip>("modulation/audio-in").set(state->port().model(), std::move(strip));
        };
        popover.set(std::move(props));
        break;
      }
    }
  }
  // A second layer: the audio menu is declared in the same scope while the sound popover stays
  // open, so both show together. It needs a stored position and the sound popover as the open
  // overlay.
  if (state->audio_menu && open && open->kind == OverlayKind::SessionSound) {
    auto& menu = scope_.child<ov_ui::menu::ContextMenu>("modulation/audio-menu/menu");
    ov_ui::menu::ContextMenu::Props props;
    props.id = "modulation/audio-menu/menu";
    props.label = "Session audio source";
    props.anchor = ov_ui::popover::PopoverAnchor{{state->audio_menu->first, state->audio_menu->second, 1, 1},
                                                 ov_ui::popover::PopoverSide::Below};
    props.items = menu_items(audio::audio_menu_items(model_of(drawer), state->audio_inputs_only));
    const std::weak_ptr<ModulationDrawer> life = drawer.weak_from_this();
    props.on_event = [life, window = QPointer<QWidget>(window)](const ov_ui::menu::ContextMenuEvent& event) {
      const auto owner = life.lock();
      if (!owner) return;
      const auto& s = owner->state();
      // Cleared for a dismissal as well as a choice, and before the action, so the next render
      // leaves the menu out whatever the action does.
      s->audio_menu.reset();
      // The action runs for a selection alone, and the file prompt follows only when the action
      // asks for it. Other outcomes are finished within audio_menu_action().
      if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected &&
          audio::audio_menu_action(s->port(), event.id) == audio::MenuOutcome::ChooseFile)
        owner->choose_audio_file(window);
      s->request_redraw();
    };
    menu.set(std::move(props));
  } else if (!open || open->kind != OverlayKind::SessionSound) {
    // Without this, a menu left open when the sound popover closed would come back the next time
    // that popover opened.
    state->audio_menu.reset();
  }
  scope_.end();
  // The arrow key interceptor lives no longer than the picker; it is made again when the picker
  // next opens.
  if (!open || open->kind != OverlayKind::DestinationPicker) picker_keys_.reset();
  if (!shown && open) state->close_overlay();
  return shown;
}

void DrawerOverlayView::give_focus_back() {
  // The opener may have been destroyed or hidden while the overlay was up; then focus is left
  // where it is.
  if (opener_ && opener_->isVisible()) opener_->setFocus(Qt::OtherFocusReason);
}

// Deferred twice, as the search field's focus: the popover takes the keys
// for itself at the end of the update that shows it.
void DrawerOverlayView::focus_first_row() {
  ov_ui::defer([self = QPointer<DrawerOverlayView>(this)] {
    ov_ui::defer([self] {
      if (!self || !self->first_row_) return;
      self->first_row_->setFocus(Qt::OtherFocusReason);
      ov_ui::reveal(self->first_row_);
    });
  });
}

// The list of the picker scrolls inside the popover.
class PickerList final : public QScrollArea {
 public:
  // The scroll area takes ownership of the rows' box through setWidget(). Being resizable, the box
  // follows the width of the viewport, and with the horizontal bar off the rows are fitted to that
  // width.
  explicit PickerList(QWidget* parent = nullptr) : QScrollArea(parent), rows_(new modulation::Box(QBoxLayout::TopToBottom, 0)) {
    setWidget(rows_);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the area nor its viewport takes focus, so Tab goes from the search field to the rows
    // without a stop in between.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFixedHeight(320);
    viewport()->setAutoFillBackground(false);
    rows_->setAutoFillBackground(false);
    // The stretch keeps a short list at the top. It is also an item of the layout without a
    // widget, which reveal() has to allow for.
    rows_->layout().addStretch(1);
  }
  modulation::Box& rows() { return *rows_; }
  // Brings line `line` of the list into view once laid out. The list only
  // scrolls up and down: its lines are never wider than it.
  void reveal(std::size_t line) {
    // Waits for the next turn of the event loop, when rows from the current update can have their
    // positions. With `this` as context, Qt drops the call if the list is destroyed first.
    QTimer::singleShot(0, this, [this, line] {
      const auto children = rows_->layout().count();
      if (int(line) >= children) return;
      QWidget* row = rows_->layout().itemAt(int(line))->widget();
      if (row == nullptr) return;
      QScrollBar* bar = verticalScrollBar();
      const int top = row->y(), bottom = row->y() + row->height();
      // Scrolls no further than needed. With a 320-pixel viewport at 0, a row from 400 to 440
      // moves the bar to 120, which puts the row at the bottom edge; a row already in view moves
      // nothing.
      if (top < bar->value()) bar->setValue(top);
      else if (bottom > bar->value() + viewport()->height()) bar->setValue(bottom - viewport()->height());
      horizontalScrollBar()->setValue(0);
    });
  }

 private:
  modulation::Box* rows_;
};

void DrawerOverlayView::render_picker(ModulationDrawer& drawer, const DrawerOverlay& overlay, QWidget* window) {
  const auto& state = drawer.state();
  const std::weak_ptr<DrawerState> weak = state;
  const auto& model = state->port().model();
  // An overlay without a `global` value is the picker for a new route; with one, it changes the
  // destination of an existing route. Titles, ids and the step after a choice depend on this.
  const bool fresh = !overlay.global.has_value();
  const std::uint32_t slot = overlay.slot.value_or(0);
  const std::optional<bool> global = overlay.global;
  const auto lines = picker::picker_lines(model, slot, global, state->destination_query, state->recent_destinations);
  const std::uint32_t current = picker::current_target(model, slot, global);
  const std::size_t high = picker::highlighted(lines, current, state->destination_query, state->highlighted);
  // The picker stands on dark glass in both finishes: the highlight is the
  // one the dark finish gives, or the keys would move it unseen on silver.
  const QColor highlight = kLit;
  const float anchor_x = overlay.x;
  const float anchor_y = overlay.y;

  // A choice; a new route goes on to what drives it, whose Escape gives the
  // keys back to where the picker was opened from.
  QPointer<DrawerOverlayView> owner(this);
  // Shared by a click on a row and Enter in the search field, so both take the same path.
  const auto choose = [weak, slot, global, anchor_x, anchor_y, owner](std::uint32_t index) {
    const auto s = weak.lock();
    if (!s) return;
    const auto added = picker::choose_destination(*s, slot, global, index);
    if (owner) owner->give_focus_back();
    // For a new route the result is its slot, which the source question then works on. It opens at
    // the picker's anchor, so the second step appears where the first one was.
    if (added) s->open_overlay({OverlayKind::NewRouteSource, anchor_x, anchor_y, *added, std::nullopt});
    s->request_redraw();
  };

  // The new-route picker and the source question share this id, so the scope sees one popover
  // going through two steps; the two belong to different overlay kinds and are not declared in the
  // same render.
  const std::string id = fresh ? "modulation/add-popover" : "modulation/destination-popover";
  auto& popover = scope_.child<ov_ui::popover::Popover>(id);
  ov_ui::popover::Popover::Props props;
  props.id = id;
  props.title = fresh ? "What should move?" : "Destination";
  props.width = 380;
  props.anchor = anchor_of(overlay);
  open_whole(props, window);
  props.on_event = [weak](ov_ui::popover::PopoverEvent) { close_overlay_of(weak); };
  QPointer<DrawerOverlayView> self(this);
  // The lines are captured by value, so the list drawn and the highlight worked out for it belong
  // to the same moment even if the state changes before the content runs.
  props.content = [weak, fresh, lines, current, high, highlight, choose, self](ov_ui::ElementScope& scope) {
    const auto s = weak.lock();
    if (!s || !self) return;
    auto& column = scope.child<Box>("modulation/destination-picker", QBoxLayout::TopToBottom, 6);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Group;
    node.label = fresh ? "What should move" : "Destination";
    node.apply(column, "modulation/destination-picker");
    column.scope().begin();
    column.scope()
        .child<DeckText>("modulation/destination-picker/legend")
        .set(style::printed(fresh ? "WHAT SHOULD MOVE?" : "DESTINATION", 9, 0.8f,
                            style::muted_ink(ov_ui::deck::Finish::Black)));
    auto& search = column.scope().child<ov_ui::text_input::TextInput>("modulation/destination-search");
    ov_ui::text_input::TextInputProps input;
    input.id = "modulation/destination-search";
    input.label = fresh ? "Find a control" : "Find a destination";
    input.placeholder = fresh ? "Find a control  \u2191\u2193 Enter" : "Find a destination  \u2191\u2193 Enter";
    // The state holds the query and the field shows it, so a redraw does not lose what was typed.
    input.text = s->destination_query;
    auto& list = column.scope().child<PickerList>("modulation/destination-list");
    // The events arrive after this callback has returned, when the list may have been destroyed,
    // hence the guarded pointer.
    QPointer<PickerList> list_handle(&list);
    input.on_event = std::make_shared<ov_ui::text_input::TextInputCallback>(
        [weak, choose, list_handle](const ov_ui::text_input::TextInputEvent& event) {
          using Kind = ov_ui::text_input::TextInputEvent::Kind;
          const auto st = weak.lock();
          if (!st) return;
          switch (event.kind) {
            case Kind::Changed:
              st->destination_query = event.text;
              // An index chosen in the old results would point at an unrelated row in the new
              // ones, so a changed query drops it and the list goes back to its top.
              st->highlighted.reset();
              if (list_handle) list_handle->reveal(0);
              st->request_redraw();
              break;
            case Kind::Submitted: {
              const auto& m = st->port().model();
              const auto& open = st->overlay();
              if (!open) return;
              // Worked out anew from the query in the state: Enter must choose from what the field
              // says now, not from lines captured at an earlier render.
              const auto ls = picker::picker_lines(m, open->slot.value_or(0), open->global, st->destination_query,
                                                   st->recent_destinations);
              const auto cur = picker::current_target(m, open->slot.value_or(0), open->global);
              const auto at = picker::highlighted(ls, cur, st->destination_query, st->highlighted);
              // With no matches there may be nothing at the highlighted index; Enter then does
              // nothing and the picker stays open.
              if (const auto index = picker::index_at(ls, at)) choose(*index);
              break;
            }
            case Kind::Escaped: close_overlay_of(weak); break;
            default: break;
          }
        });
    search.set_props(input);
    // Kept for the key interceptor and the deferred focus, which both run after this callback.
    self->search_ = &search;

    list.rows().scope().begin();
    // Advances for choices but not for headings, to match the way `high` is counted.
    std::size_t position = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      if (line.header) {
        list.rows()
            .scope()
            .child<DeckText>("modulation/destination-header/" + std::to_string(i))
            .set(style::printed(QString::fromStdString(line.text).toUpper(), 7.5f, 0.8f,
                                style::muted_ink(ov_ui::deck::Finish::Black)));
        continue;
      }
      // A destination can stand both among the recent ones and in its group. The extra part keeps
      // the ids apart: index 7 gives "modulation/destination/recent/7" and
      // "modulation/destination/7".
      const std::string row_id = (line.recent ? "modulation/destination/recent/" : "modulation/destination/") +
                                 std::to_string(line.entry.index);
      const std::uint32_t index = line.entry.index;
      list.rows().scope().child<ChoiceRow>(row_id).set(
          row_id, QString::fromStdString(line.entry.label), QString::fromStdString(line.entry.detail),
          index == current, [choose, index] { choose(index); },
          position == high ? std::optional(highlight) : std::nullopt, true);
      ++position;
    }
    list.rows().scope().end();
    column.scope().end();
  };
  popover.set(std::move(props));

  // Up and down move the highlight while the search field has focus.
  if (!picker_keys_) {
    picker_keys_.emplace(ov_ui::intercept_keys([weak, self](QWidget*, const ov_ui::KeyDown& key) {
      const std::string& name = key.keystroke.key;
      if (name != "up" && name != "down") return false;
      const auto st = weak.lock();
      if (!st || !self || !self->search_) return false;
      QWidget* focus = QApplication::focusWidget();
      // The focus may be on the field itself or on its inner editor, and both count. With focus on
      // a row, the key is left to the row's own arrow handling.
      if (focus == nullptr || (focus != self->search_ && !self->search_->isAncestorOf(focus))) return false;
      const auto& open = st->overlay();
      if (!open || open->kind != OverlayKind::DestinationPicker) return false;
      const auto& m = st->port().model();
      const auto ls = picker::picker_lines(m, open->slot.value_or(0), open->global, st->destination_query,
                                           st->recent_destinations);
      const auto n = picker::choice_count(ls);
      const auto at = picker::highlighted(ls, picker::current_target(m, open->slot.value_or(0), open->global),
                                          st->destination_query, st->highlighted);
      // Stops at both ends without wrapping: with 5 choices, Down on 4 stays on 4 and Up on 0
      // stays on 0. The empty list is handled apart, because n - 1 would wrap round to a huge
      // unsigned number.
      std::size_t next = name == "up" ? (at == 0 ? 0 : at - 1) : at + 1;
      next = n == 0 ? 0 : std::min(next, n - 1);
      st->highlighted = next;
      // The choice index is turned into a line index first, since the list scrolls by lines that
      // include headings.
      if (const auto line = picker::line_of(ls, next))
        if (auto* list = self->findChild<PickerList*>("modulation/destination-list")) list->reveal(*line);
      st->request_redraw();
      return true;
    }));
  }

  // The search field takes focus once the popover has taken it, within the
  // update that opened it: keys typed right after the click that opened the
  // picker, waiting in the queue, belong in the field.
  if (state->focus_search_pending) {
    // Cleared before the deferred calls are queued, so one request moves the focus once and later
    // redraws leave it alone.
    state->focus_search_pending = false;
    ov_ui::defer([self] {
      ov_ui::defer([self] {
        // Tested at the last moment, as the picker may have been closed between the request and
        // this call.
        if (!self || !self->search_) return;
        self->search_->editor_view().setFocus(Qt::OtherFocusReason);
      });
    });
  }
}

}  // namespace ov_views::shell::modulation
