/*
 * Builds the amount control of one route from two widgets, a painted groove and a typed number
 * field, both filled from the same rack::amount_knob description. set() stores the slot and a weak
 * pointer to the drawer state, then hands both widgets fresh props whose callbacks capture those
 * values. Drags reach DrawerState::knob_event, a committed number goes through set_setting as
 * "Depth", and the wheel goes to wheel_amount. Each of these paths locks the weak pointer first
 * and changes nothing once the state is gone.
 */
#include "ov_views/shell/modulation/amount_slider.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QWheelEvent>

#include "ov_model/model/model.h"
#include "ov_ui/deck/knob_motion.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/surface/surface.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/graphics.h"
#include "ov_views/shell/modulation/picture_view.h"
#include "ov_views/shell/modulation/rack.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation {

namespace {

using ov_ui::deck::KnobEvent;
using ov_ui::surface::SurfaceEvent;

// Ids count slots from one: slot 0 of a Look gives "modulation/look/1/amount". The number field
// uses this id as it is and the groove adds "/slider".
std::string element_base(std::uint32_t slot, bool global) {
  return std::string("modulation/") + (global ? "global" : "look") + "/" + std::to_string(slot + 1) + "/amount";
}

// Where the knob event of a surface event leads; none for the events the
// slider leaves alone.
std::optional<KnobEvent> knob_event_of(const SurfaceEvent& event, const slider::Travel& travel) {
  // A change carries the absolute place of the pointer, taken from event.x through the travel, so
  // no start point of the drag has to be kept here.
  switch (event.kind) {
    case SurfaceEvent::Kind::Begin: return KnobEvent::begin();
    case SurfaceEvent::Kind::Change: return KnobEvent::change(slider::position_at(travel, event.x));
    case SurfaceEvent::Kind::End: return KnobEvent::end();
    case SurfaceEvent::Kind::DoubleClick: return KnobEvent::reset();
    default: return std::nullopt;
  }
}

}  // namespace

// Both children are made without a parent; adding them to this widget's layout gives them one, and
// with it their owner.
AmountSlider::AmountSlider(QWidget* parent)
    : QWidget(parent), surface_(new ov_ui::surface::Surface), entry_(new ov_ui::numeric_entry::NumericEntry) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(surface_);
  row->addWidget(entry_);
  // Lets eventFilter() see the wheel events that arrive at the surface.
  surface_->installEventFilter(this);
  // Return on the focused slider opens the value for typing.
  return_key_ = ov_ui::on_key_down(surface_, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
    // The key is held back from other handlers only when editing really began.
    if (key.keystroke.key != "enter") return;
    if (link_.begin_editing(surface_)) context.stop_propagation();
  });
}

AmountSlider::~AmountSlider() = default;

void AmountSlider::set(std::weak_ptr<DrawerState> drawer, std::uint32_t slot, bool global,
                       std::optional<ov_ui::deck::EditGroup> edit_group) {
  drawer_ = drawer;
  slot_ = slot;
  global_ = global;
  // With the state gone, both children keep the props they had.
  const auto state = drawer.lock();
  if (!state) return;
  const auto& model = state->port().model();
  // Knob and travel describe the model as it stands now, and the change callback keeps copies of
  // both, so set() has to run again after a model change for that callback to work with new ones.
  const SmallKnob knob = rack::amount_knob(Slot{&model, slot, global});
  const slider::Travel travel = slider::travel(knob);
  const std::string base = element_base(slot, global);
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());

  ov_ui::surface::Surface::Props surface;
  surface.id = base + "/slider";
  surface.label = "Modulation Amount";
  surface.width = kWidth;
  surface.min_width = kMinWidth;
  surface.height = kHeight;
  surface.inset = 6;
  surface.x = slider::fraction(knob);
  // Heard and set as the amount the field beside it shows, not as the
  // thumb's place along the groove.
  surface.reading = ov_ui::surface::Surface::Props::Reading{knob.entry_range.minimum, knob.entry_range.maximum,
                                                            knob.value_text};
  surface.edit_group = edit_group;
  surface.painter = std::make_shared<ov_ui::surface::SurfacePainter>(
      [fraction = surface.x, dark](QPainter& painter, const QRectF& bounds) {
        // The fraction and the theme's darkness are captured by value, so painting touches neither
        // the model nor this widget; a change of theme shows after the next set().
        paint_picture(painter, graphics::amount_slider({bounds.x(), bounds.y(), bounds.width(), bounds.height()},
                                                       fraction, dark));
      });
  surface.on_change = std::make_shared<ov_ui::surface::SurfaceCallback>(
      [drawer, slot, global, knob, travel](const SurfaceEvent& event) {
        const auto state = drawer.lock();
        if (!state) return;
        if (const auto mapped = knob_event_of(event, travel)) state->knob_event(slot, global, knob, *mapped);
      });
  surface_->set(std::move(surface));

  ov_ui::numeric_entry::NumericEntry::Props entry;
  entry.id = base;
  entry.label = "Amount";
  entry.range = {knob.entry_range.minimum, knob.entry_range.maximum};
  entry.value = knob.entry_value;
  entry.unit = knob.unit;
  entry.display_text = QString::fromStdString(knob.value_text);
  entry.edit_group = edit_group;
  // The same link the Return handler calls begin_editing() on; it ties that key to this field.
  entry.link = link_;
  entry.width = style::kValueFieldWidth;
  entry.on_event = [drawer, slot, global, scale = knob.entry_scale](const auto& event) {
    using Kind = ov_ui::numeric_entry::NumericEntryEvent::Kind;
    // Nothing is stored while a number is still being typed. The committed number is in the shown
    // unit, and the knob's entry scale turns it back into the stored one.
    if (event.kind != Kind::Committed) return;
    if (const auto state = drawer.lock()) state->set_setting(global, slot, "Depth", scale.stored(event.value));
  };
  entry_->set(std::move(entry));
}

// The surface takes no wheel of its own; it turns the amount as the slider
// does (a synthesised wheel would not reach the slider from it).
bool AmountSlider::eventFilter(QObject* watched, QEvent* event) {
  // False leaves the event to the surface. For a wheel the answer is the accepted flag that
  // wheelEvent() sets, so a wheel that found no drawer state still goes on to the surface.
  if (watched != surface_ || event->type() != QEvent::Wheel) return false;
  wheelEvent(static_cast<QWheelEvent*>(event));
  return event->isAccepted();
}

void AmountSlider::wheelEvent(QWheelEvent* event) {
  const auto state = drawer_.lock();
  if (!state) return event->ignore();
  slider::Wheel wheel;
  // Pixel steps win over angles where the device reports them. In both forms the horizontal part
  // counts only when the vertical one is zero.
  if (!event->pixelDelta().isNull()) {
    wheel.delta = event->pixelDelta().y() != 0 ? event->pixelDelta().y() : event->pixelDelta().x();
    wheel.unit = slider::WheelUnit::Pixels;
  } else {
    const QPoint angle = event->angleDelta();
    // Qt counts the angle in eighths of a degree and a common wheel notch is 120 of them, so one
    // notch gives 1.0 line and half a notch 0.5.
    wheel.delta = (angle.y() != 0 ? angle.y() : angle.x()) / 120.0;
    wheel.unit = slider::WheelUnit::Lines;
  }
  wheel.fine = event->modifiers().testFlag(Qt::AltModifier);
  wheel.inverted = event->inverted();
  state->wheel_amount(slot_, global_, slider::wheel_step(wheel));
  event->accept();
}

}  // namespace ov_views::shell::modulation
