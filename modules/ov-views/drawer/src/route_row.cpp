/*
 * Shows one modulator as a row of real widgets: the on/off key, three columns for source, amount
 * and destination, and the menu key. RouteRow::set renders it, first storing the drawer and the
 * route, then setting the keys and refilling the columns, with render_reading adding the live
 * glass beside the source chip. Handlers installed once in the constructor read those stored
 * members, while those handed to the chips and keys capture the slot and scope of the render. User
 * actions go to DrawerState, which the row holds only weakly, so a press after the drawer is gone
 * does nothing in the handlers that lock it here.
 */
#include "ov_views/shell/modulation/route_row.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>

#include "ov_views/shell/modulation/box.h"
#include "chip.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/modulation/amount_slider.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/picture_view.h"
#include "ov_views/shell/modulation/rack.h"
#include "ov_views/shell/modulation/sound_status.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation {

namespace {

using ov_ui::deck::DeckText;

// A string_view need not end in a zero byte, so its length is passed along.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A column's printed legend, with the hint card of what the column does.
void legend(Box& column, const std::string& id, const char* caption, QString tip) {
  auto& printed = column.scope().child<DeckText>(id);
  printed.set(style::printed(caption, 9, 0.8f, style::muted_ink(ov_ui::deck::Theme::current())));
  ov_ui::deck::set_tooltip(printed, std::move(tip));
}

void arrow(DeckText& shown) {
  shown.set(style::body(QStringLiteral("\u2192"), 13, style::muted_ink(ov_ui::deck::Theme::current())));
}

// The live reading's glass: a canvas 22 px high with the notice over it.
class Reading final : public QWidget {
 public:
  // The order of creation is the order of stacking: glass at the bottom, the canvas on it, the
  // notice on top.
  explicit Reading(QWidget* parent = nullptr)
      : QWidget(parent),
        glass_(new ov_ui::deck::surfaces::SmokedGlass({3, false}, this)),
        canvas_(new PictureView(this)),
        notice_(new DeckText(this)) {
    setMinimumWidth(80);
    setFixedHeight(36);
    // The glass grows sideways and so takes the width the source chip leaves, while its height
    // stays fixed.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // Without a notice the label is only hidden and keeps its old text, which the next notice
  // replaces.
  void set(PictureView::Painter painter, std::optional<QString> notice) {
    canvas_->set(std::move(painter));
    notice_->setVisible(notice.has_value());
    if (notice)
      notice_->set(style::printed(*notice, 7.5f, 0.8f, QColor::fromHslF(0.487654, 0.870968, 0.69, 0.85)));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    glass_->setGeometry(rect());
    // Taking 7 px off the top and bottom of the fixed 36 leaves the canvas its 22 px.
    canvas_->setGeometry(rect().adjusted(4, 7, -4, -7));
    notice_->setGeometry(rect().adjusted(6, 0, -6, 0));
  }

 private:
  ov_ui::deck::surfaces::SmokedGlass* glass_;
  PictureView* canvas_;
  DeckText* notice_;
};

}  // namespace

// The start of the ids of the row's parts: look slot 0 gives "modulation/look/1". RouteDetail::set
// builds the same text itself, so a change here has to be made there too.
std::string row_prefix(std::uint32_t slot, bool global) {
  return std::string("modulation/") + (global ? "global" : "look") + "/" + std::to_string(slot + 1);
}

// The id of the row as a whole, "modulation/route/look/1" for look slot 0, kept apart from the ids
// of its parts.
std::string row_id(std::uint32_t slot, bool global) {
  return std::string("modulation/route/") + (global ? "global" : "look") + "/" + std::to_string(slot + 1);
}

// dim_ and columns_ are both built from middle_, so middle_ must be declared before them in the
// class; the declaration order decides, not this list. The keys and middle_ get this row as their
// parent when the layout takes them.
RouteRow::RouteRow(QWidget* parent)
    : QWidget(parent),
      cap_(new ov_ui::deck::keys::KeyCap({std::nullopt, 5, 0, false}, this)),
      enabled_(new style::DrawerKey),
      middle_(new QWidget),
      dim_(new QGraphicsOpacityEffect(middle_)),
      menu_(new style::DrawerKey),
      columns_(middle_, new QHBoxLayout(middle_)) {
  // The cap fills the whole row, so it goes behind its siblings, and it lets the mouse through so
  // that a press on it reaches the row.
  cap_->lower();
  cap_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(8);
  row->addWidget(enabled_, 0, Qt::AlignVCenter);
  row->addWidget(middle_, 1);
  row->addWidget(menu_, 0, Qt::AlignVCenter);
  // The layout already exists here: it was installed on middle_ when columns_ was initialised.
  middle_->layout()->setContentsMargins(0, 0, 0, 0);
  middle_->layout()->setSpacing(6);
  dim_->setOpacity(1);
  // An effect on middle_ fades all three columns at once and leaves the two keys outside it alone.
  // The widget takes ownership of the effect.
  middle_->setGraphicsEffect(dim_);
  // The row takes focus by Tab but not by a click.
  setFocusPolicy(Qt::TabFocus);
  new ov_ui::deck::FocusRing(*this, 4);
  keys_ = ov_ui::deck::keys::discrete_key_input(*this, false);
  click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { select(); });
  delete_key_ = ov_ui::on_key_down(this, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
    // Other keys return before the event is stopped, so they travel on to whoever else listens.
    if (key.keystroke.key != "delete" && key.keystroke.key != "backspace") return;
    context.stop_propagation();
    // The route is read at the time of the key press, so this one handler follows whatever route
    // the last set call stored.
    if (const auto state = drawer_.lock()) state->route_action(route_.slot, route_.global, "remove");
  });
}

RouteRow::~RouteRow() = default;

// The drawer's selection changes first and the redraw is asked for after it, so the new render can
// show the row as selected.
void RouteRow::select() {
  if (const auto state = drawer_.lock()) {
    state->select({route_.slot, route_.global});
    state->request_redraw();
  }
}

// The left button selects, the right one opens the route menu at the pointer without selecting.
// Every press is accepted, whatever the button, so it does not go on to the parent widget.
void RouteRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    select();
  } else if (event->button() == Qt::RightButton) {
    if (const auto state = drawer_.lock()) {
      // The event's position is relative to the row, while the overlay is given a point in the
      // window's coordinates.
      const QPointF at = mapTo(window(), event->position());
      state->open_overlay({OverlayKind::RouteMenu, float(at.x()), float(at.y()), route_.slot, route_.global});
      state->request_redraw();
    }
  }
  event->accept();
}

void RouteRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cap is not in the layout, so its size has to follow the row by hand.
  cap_->setGeometry(rect());
}

// The drawer must not be null. The members are stored first because render_reading and the
// constructor's handlers work from route_ and drawer_ and not from these arguments.
void RouteRow::set(const std::shared_ptr<DrawerState>& drawer, const RouteSummary& route, bool selected,
                   std::optional<ov_ui::deck::EditGroup> edit_group) {
  drawer_ = drawer;
  route_ = route;
  const std::uint32_t slot = route.slot;
  const bool global = route.global;
  const std::string prefix = row_prefix(slot, global);
  const std::string n = std::to_string(slot + 1);
  // The callbacks stay in the child widgets after this call. A shared pointer in them would keep
  // the drawer state alive for as long as the row.
  const std::weak_ptr<DrawerState> weak = drawer;

  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = route_accessible_name(route);
  node.apply(*this, row_id(slot, global));
  ov_ui::a11y::set_selected(*this, selected);
  // The cap shows the selection to the eye, as set_selected above reports it to accessibility
  // tools.
  cap_->set({std::nullopt, 5, 0, selected});

  style::DrawerKey::Props on_off;
  on_off.id = prefix + "/enabled";
  on_off.toggle = true;
  on_off.compact = true;
  on_off.on = route.enabled;
  on_off.accessibility = style::DrawerKey::Accessibility{QString::fromStdString("Modulator " + n),
                                                         ov_ui::a11y::Role::CheckBox,
                                                         route.enabled ? "On" : "Bypassed"};
  on_off.tooltip = route.enabled ? QStringLiteral("On \u00b7 click to bypass, keeping every setting")
                                 : QStringLiteral("Bypassed \u00b7 click to turn on");
  // The state at render time is captured, so a press asks for the opposite of what the key shows.
  // Two presses before the next render ask for the same thing instead of cancelling out.
  on_off.on_press = press(weak, [slot, global, on = route.enabled](DrawerState& state) {
    state.set_enabled(slot, global, !on);
  });
  enabled_->set(std::move(on_off));

  // Bypassed, the route's columns fade; its two keys stay as they are.
  dim_->setOpacity(route.enabled ? 1.0 : 0.55);

  columns_.begin();
  // SOURCE: the chip and the live reading.
  auto& source = columns_.child<Box>(prefix + "/source-column", QBoxLayout::TopToBottom, 4);
  source.setMinimumWidth(268);
  // The source column may grow from 268 to 408 px; beyond that, extra width goes to the other
  // columns.
  source.setMaximumWidth(408);
  source.scope().begin();
  legend(source, prefix + "/source-legend", "SOURCE",
         "Source: What drives this modulator: a wave, the beat or a band of the sound. The reading beside it shows "
         "that motion live.");
  auto& chips = source.scope().child<Box>(prefix + "/source-row", QBoxLayout::LeftToRight, 6);
  chips.scope().begin();
  auto& chip = chips.scope().child<Chip>(prefix + "/source");
  Chip::Props source_chip;
  source_chip.id = prefix + "/source";
  source_chip.name = "Source";
  source_chip.value = QString::fromStdString(route.source);
  // A negative shape is raised to 0 before the conversion to unsigned, since -1 would turn into
  // the largest 64-bit number.
  source_chip.symbol = route.sound() ? style::DrawerSymbol::levels()
                                     : style::DrawerSymbol::wave(std::uint64_t(std::max<std::int64_t>(route.shape, 0)));
  source_chip.first = QString::fromStdString(route.source);
  source_chip.min_width = 150;
  // The chip supplies the point and it is passed on as it comes, with no mapping to the window
  // here, unlike the menu key below.
  source_chip.on_press = [weak, slot, global](QPointF at) {
    if (const auto state = weak.lock()) {
      state->open_overlay({OverlayKind::SourcePicker, float(at.x()), float(at.y()), slot, global});
      state->request_redraw();
    }
  };
  chip.set(std::move(source_chip));
  // This has to run while the scope of chips is open: the reading becomes the next child, to the
  // right of the source chip.
  render_reading(chips.scope(), drawer);
  chips.scope().end();
  source.scope().end();

  arrow(columns_.child<DeckText>(prefix + "/arrow-1"));

  // AMOUNT.
  auto& amount = columns_.child<Box>(prefix + "/amount-column", QBoxLayout::TopToBottom, 4);
  amount.scope().begin();
  // The knob is made here only for the title and body of its hint. The slider gets the slot and
  // scope instead of this knob.
  const SmallKnob knob = rack::amount_knob(Slot{&drawer->port().model(), slot, global});
  legend(amount, prefix + "/amount-legend", "AMOUNT",
         QString::fromStdString(knob.hint.title + ": " + knob.hint.body));
  auto& slider = amount.scope().child<AmountSlider>(prefix + "/amount/learn");
  slider.setFixedHeight(36);
  slider.set(weak, slot, global, edit_group);
  amount.scope().end();

  arrow(columns_.child<DeckText>(prefix + "/arrow-2"));

  // DESTINATION.
  auto& target = columns_.child<Box>(prefix + "/destination-column", QBoxLayout::TopToBottom, 4);
  target.scope().begin();
  legend(target, prefix + "/destination-legend", "DESTINATION",
         "Destination: The control this modulator moves, and the range it sweeps.");
  auto& destination = target.scope().child<Chip>(prefix + "/target");
  Chip::Props target_chip;
  target_chip.id = prefix + "/target";
  target_chip.name = "Destination";
  target_chip.value = QString::fromStdString(route.target.value_or("Choose a control"));
  target_chip.first = QString::fromStdString(route.target.value_or("Choose a control"));
  // The flag tells a real destination from the placeholder text, which otherwise fills the same
  // two fields.
  target_chip.first_is_display = route.target.has_value();
  if (route.target) {
    // The sweep wins over the plain value, the same order as in RouteListView. With neither, or
    // with no target, the second line stays unset.
    if (route.sweep) {
      target_chip.second = QString::fromStdString(*route.sweep);
    } else if (route.value) {
      target_chip.second = QString::fromStdString(*route.value);
    }
  }
  // Room for the widest sweep whole; a long name gives way first.
  target_chip.min_width = 136;
  target_chip.on_press = [weak, slot, global](QPointF at) {
    if (const auto state = weak.lock()) {
      state->open_overlay({OverlayKind::DestinationPicker, float(at.x()), float(at.y()), slot, global});
      state->request_redraw();
    }
  };
  destination.set(std::move(target_chip));
  target.scope().end();
  columns_.end();

  style::DrawerKey::Props actions;
  actions.id = prefix + "/menu";
  actions.compact = true;
  actions.symbol = style::DrawerSymbol::glyph(13);
  actions.accessibility = style::DrawerKey::Accessibility{"Modulator actions", ov_ui::a11y::Role::Button, {}};
  // Capturing this is sound because the handler is stored in menu_, a child that does not outlive
  // the row.
  actions.on_press = [weak, slot, global, this] {
    const auto state = weak.lock();
    if (!state) return;
    state->port().play_feedback(2);
    // The place is worked out at the press, not at the render, since the row may have moved. It is
    // the lower left corner of the key: a key at (500, 100) that is 22 px high opens the menu at
    // (500, 122).
    const QPointF at = menu_->mapTo(window(), QPointF(0, menu_->height()));
    state->open_overlay({OverlayKind::RouteMenu, float(at.x()), float(at.y()), slot, global});
    state->request_redraw();
  };
  menu_->set(std::move(actions));
}

// Called by set with the chip's scope open and after route_ is stored. It picks between two
// pictures: the response to the sound, or the wave at the present time.
void RouteRow::render_reading(ov_ui::ElementScope& scope, const std::shared_ptr<DrawerState>& state) {
  const auto& model = state->port().model();
  const RouteSummary& route = route_;
  const std::string prefix = row_prefix(route.slot, route.global);
  // One id serves both kinds of route, so each branch also resets what the other sets: the sound
  // branch clears the tooltip, the wave branch clears the notice.
  auto& reading = scope.child<Reading>(prefix + "/scope");
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::StaticText;
  if (route.sound()) {
    // Sample first, then read, so that the curve and the reason for quiet include this moment.
    state->sample_readings(route, state->seconds_since_epoch(DrawerState::Clock::now()));
    auto& readings = state->readings({route.slot, route.global});
    const auto sound = readings.sound.values();
    const auto response = readings.response.values();
    const auto reason = rack::quiet_reason(
        model, route.listen, round_setting(Slot{&model, route.slot, route.global}.value("TempoSource")), sound,
        response);
    // The painter runs after this function has returned, so the response is captured by value.
    reading.set(
        [response, reason](graphics::Bounds b) {
          return graphics::response_scope(b, response, reason, reason.has_value());
        },
        reason ? std::optional(text(*reason)) : std::nullopt);
    node.label = "Modulator response";
    node.value = reason ? std::string(*reason) : "What the sound does to this modulator, live";
    ov_ui::deck::set_tooltip(reading, std::nullopt);
  } else {
    double clock = 0;  // a clock error counts as time 0
    if (model.host)
      if (auto seconds = model.host->clock_seconds()) clock = seconds.value();
    // The same fallback to 30 as in RouteListView::paintEvent; the two should stay alike, or one
    // wave would be drawn differently in the two views.
    const double fps = model.transport && model.transport->frame_rate > 0 ? model.transport->frame_rate : 30;
    const WaveDescription w = wave(Slot{&model, route.slot, route.global});
    // The clock is captured too, so a repaint alone shows the same moment again. The wave moves on
    // when a new render calls this with a later time.
    reading.set([clock, fps, slot = route.slot, w](graphics::Bounds b) { return graphics::scope(b, clock, fps, slot, w); },
                std::nullopt);
    node.label = w.per_line ? "Modulator wave down the picture" : "Modulator wave";
    node.value = wave_reading(w);
    ov_ui::deck::set_tooltip(reading, w.per_line ? QStringLiteral("The wave down the picture, top at the left")
                                                 : QStringLiteral("The modulator's wave, live"));
  }
  // The node is applied last, once either branch has filled in its label and value.
  node.apply(reading, prefix + "/scope");
}

}  // namespace ov_views::shell::modulation
