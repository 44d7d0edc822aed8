// Control cells and the grid that lays them out: the legend line with its
// badge, the control itself, its readout and the comparison lines.
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "box.h"
#include "controls_parts.h"
#include "editors/editor_parts.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/hint/hint_label.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/rack/panel_button.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/inspector/cells.h"
#include "ov_views/shell/inspector/comparisons.h"
#include "ov_views/shell/inspector/inspector_action.h"
#include "ov_views/shell/inspector/modulation.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "panel_parts.h"

namespace ov_views::shell::inspector {

using ov_host::core::ParamDesc;
using ov_model::index;
using ov_ui::deck::DeckFont;

namespace {

// Builds the parameter controls of the inspector and keeps them in step with the model.
// control_grid() sorts the given parameters into choice rows, colour buttons and fixed-width
// cells; cell() then stacks legend(), control(), readout() and comparison() for one parameter.
// Values are read from the model while building, and edits go back through callbacks that dispatch
// intents or, for knobs, pass events to the host. RowWindow lets control_grid() put empty
// placeholders where rows lie outside the scrolled band: begin() starts a pass, wanted() is asked
// for the rows from top to bottom, and stale() later tells whether a placeholder has come into
// view.
QString qs(const std::string& text) { return QString::fromStdString(text); }

std::string fixed(double value, int digits) {
  return QString::number(value, 'f', digits).toStdString();
}

// Assembles the hover card from the descriptor, with detail and gesture chosen by the kind of cell
// drawn. The card names the neutral value too, so a user can see where the control does nothing.
ov_ui::hint::Hint control_hint(const Model& model, ParamId id) {
  const ParamDesc& desc = model.core->descriptor(id);
  ov_ui::hint::Hint hint(desc.label, desc.hint);
  std::string options;
  // Joins the options with a middle dot and no leading separator: A, B and C become "A · B · C".
  for (const auto& option : desc.options) options += (options.empty() ? "" : " \u00b7 ") + option;
  const double neutral = model.neutral_values[index(id)];
  switch (cell_kind(desc)) {
    case CellKind::Toggle:
      // A cell drawn as a toggle need not be a parameter of kind Toggle. One that isn't has named
      // options, so these are listed in place of On / Off.
      if (desc.kind == ov_model::ParamKind::Toggle) {
        hint.detail = std::string("On / Off \u00b7 no effect when ") + (neutral != 0 ? "on" : "off");
      } else {
        hint.detail = options;
      }
      hint.gesture = "Click the key to switch";
      break;
    // No gesture is set here, so a knob keeps whatever the Hint constructor gave it unless the
    // inactive case below replaces it.
    case CellKind::Knob: {
      const int digits = decimals(desc);
      hint.detail = "Range " + fixed(desc.minimum, digits) + " to " + fixed(desc.maximum, digits) +
                    " \u00b7 no effect at " + fixed(neutral, digits);
      break;
    }
    case CellKind::SteppedKnob:
      hint.detail = options;
      hint.gesture = "Turn to step through options \u00b7 double-click to reset to neutral";
      break;
    case CellKind::Choice:
      hint.detail = options;
      hint.gesture = "Click to choose an option";
      break;
    case CellKind::Trigger:
      if (desc.key == "feedbackResetAt") {
        hint.body = "Clear the loop memory now, including while recording.";
        hint.detail = "Does not change the look or add recorded automation.";
        hint.gesture = "Click to reset";
      } else {
        hint.detail = "Live: fires once, now. While recording controls: recorded as a hit.";
        hint.gesture = "Click the key to fire \u00b7 click the readout to clear";
      }
      break;
  }
  // Must come after the switch: for an inactive control it overwrites the gesture chosen there,
  // because how to enable the control matters more than how to turn it.
  if (model.inactive[index(id)] != 0 && !desc.activation_hint.empty())
    hint.gesture = desc.activation_hint + " to use this.";
  return hint;
}

// Gives the caption shown over a control, which for two keys differs from the descriptor's label.
// legend() and legend_width() both take it from here, so the measured width belongs to the text
// that is drawn.
std::string legend_name(const Model& model, const ParamDesc& desc) {
  if (desc.key == "feedbackKey") return "Source Cover";
  // This caption follows the values of two other parameters, so it can change without an edit to
  // feedbackKeyMode itself.
  if (desc.key == "feedbackKeyMode" &&
      (model.value("feedbackStyle", false) == 1 || model.value("feedbackBlendMode", false) == 5))
    return "Input Key";
  return desc.label;
}

// The inset panel of a grid's option choices, a row each.
class ChoicesPanel final : public ov_ui::deck::surfaces::InsetPanel {
 public:
  // The column is created without a parent; addWidget() on the installed layout reparents it to
  // the panel, which then owns it.
  ChoicesPanel() : column_(new Box(QBoxLayout::TopToBottom, 0, QMargins(10, 3, 10, 3))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column_);
  }
  Box& column() { return *column_; }

 private:
  // Owned by the panel as a Qt child, so it is valid as long as the panel is and is not deleted
  // here.
  Box* column_;
};

// The hairline between two rows of choices.
class ChoiceRule final : public QWidget {
 public:
  ChoiceRule() { setFixedHeight(1); }
  void set(QColor color) {
    // An unchanged colour returns early, so rebuilding the grid costs no repaint. The member
    // starts as an invalid QColor, so the first valid colour gets through.
    if (color == color_) return;
    color_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

 private:
  QColor color_;
};

// A route chip's body: its label on a small tinted plate.
class RoutePlate final : public QWidget {
 public:
  RoutePlate() : label_(new ov_ui::deck::DeckText(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 1, 5, 1);
    layout->addWidget(label_);
  }
  // Takes the whole look of the chip at once. The label draws its own text, while update() is
  // needed for the plate, which paintEvent() fills with the tint.
  void set(QColor tint, const QString& text, QColor ink) {
    tint_ = tint;
    ov_ui::deck::DeckText::Props props;
    props.text = text;
    props.font = DeckFont{8.5f, 650, 100, false};
    props.color = ink;
    label_->set(props);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint_);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
  }

 private:
  ov_ui::deck::DeckText* label_;
  QColor tint_;
};

// What the builders of one grid share. It holds references and lives on the stack of
// control_grid(), so a callback that outlives the build must not capture it; the callbacks here
// copy a state or host pointer and the id instead.
struct CellContext {
  Controls& view;
  ControlsState& state;
  const Model& model;
  const std::optional<ov_ui::deck::EditGroup>& edit_group;
  bool dark = false;
  bool comfortable = false;
};

// What legend() needs across: the lamp, the name in capitals, the mark.
double legend_width(const CellContext& c, ParamId id) {
  // The fonts and gaps have to match those legend() uses, or columns would be sized for another
  // text. The mark is counted even when it isn't shown, so a value that departs from the look does
  // not alter the width. With a name of 70.2 and a mark of 5, the sum is 6.5 + 4 + 71 + 4 + 5 =
  // 90.5.
  const ParamDesc& desc = c.model.core->descriptor(id);
  const QFontMetricsF name(ov_ui::deck::DeckFont{c.comfortable ? 9.5f : 9.f, 600, 100, false}.font());
  const QFontMetricsF mark(ov_ui::deck::DeckFont{9, 650, 115, false}.font());
  return 6.5 + 4 + std::ceil(name.horizontalAdvance(qs(legend_name(c.model, desc)).toUpper())) + 4 +
         mark.horizontalAdvance(QStringLiteral("\u2022"));
}

// `room`: the cell's width, which a long name may take whole; 0 for none.
void legend(const CellContext& c, ov_ui::ElementScope& scope, ParamId id, int room = 0) {
  // Builds the caption row and, beneath it, the modulation chips. The lamp tells of a difference
  // from neutral and the mark after the name of a difference from the look, so either can show
  // without the other.
  const ParamDesc& desc = c.model.core->descriptor(id);
  const std::string key(id.key());
  const bool inactive = is_inactive(c.model, id);
  auto& row = scope.child<Box>("inspector/" + key + "/legend", QBoxLayout::LeftToRight, 4);
  // Centred in its cell, the row is as wide as the cell's widest part asks,
  // the knob's readout as often as not: a longer name gets the cell's width.
  if (room > 0) row.setMinimumWidth(std::min(room, int(std::ceil(legend_width(c, id)))));
  // The minimum width set above is the legend's own need, capped by the cell: a need of 90.5 gives
  // 91 in a cell of 96, but 80 in a cell of 80.
  row.scope().begin();
  row.layout().setAlignment(Qt::AlignCenter);
  auto& lamp = row.scope().child<ov_ui::deck::lights::Lamp>("inspector/" + key + "/lamp",
                                                            ov_ui::deck::lights::Lamp::Props{});
  // An inactive parameter keeps its lamp dark even when its value is away from neutral, since it
  // has no effect at present.
  lamp.set({6.5f, differs_from_neutral(c.model, id) && !inactive, false});
  auto& label = row.scope().child<ov_ui::hint::HintLabel>("inspector/" + key + "/hint");
  QColor ink = caption_ink(c.dark);
  if (inactive) ink.setAlphaF(0.45f);
  label.set_props({control_hint(c.model, id), qs(legend_name(c.model, desc)).toUpper().toStdString(),
                   "inspector/" + key + "/hint", c.comfortable ? 9.5f : 9.f, ink, ov_ui::hint::HintSide::Below,
                   inactive});
  // A long name gives way with an ellipsis (its card has it whole) rather
  // than widen the row and push its control out of the list's view.
  label.setMinimumWidth(1);
  // Unlike the lamp, the mark does not depend on the parameter being active, so a stored
  // difference from the look stays visible.
  if (differs_from_look(c.model, id))
    deck_text(row.scope(), "inspector/" + key + "/legend/mark", "\u2022", DeckFont{9, 650, 115, false},
              QColor::fromHslF(0.0947f, 1.f, 0.56f));
  row.scope().end();
  // The menu callback may run after the view has gone. The QPointer turns null then, and it is
  // tested before the raw state pointer is used.
  const QPointer<Controls> self(&c.view);
  ControlsState* state = &c.state;
  on_right_press(row, [self, state, id](QPointF at) {
    if (self) state->open_menu(menu_target::Control{id, {at.x(), at.y()}});
  });

  modulation_hook(c.view, scope, id);
}

// Picks the widget for the parameter's cell kind, fills its props from the model and wraps it in
// the box that takes MIDI learn. `link` is used by the plain knob only; readout() gives the same
// one to the numeric entry.
void control(const CellContext& c, ov_ui::ElementScope& scope, ParamId id, const ov_ui::deck::EntryLink& link) {
  const ParamDesc& desc = c.model.core->descriptor(id);
  const std::string key(id.key());
  const std::string control_id = "inspector/" + key + "/control";
  const double v = c.model.values[index(id)];
  const bool inactive = is_inactive(c.model, id);
  ControlsState* state = &c.state;
  // The MIDI-learn wrapper: the holder the learn outline is laid over.
  auto& learn = scope.child<Box>("inspector/" + key + "/learn", QBoxLayout::TopToBottom, 0);
  learn.layout().setAlignment(Qt::AlignCenter);
  auto& inner = learn.scope();
  inner.begin();
  switch (cell_kind(desc)) {
    case CellKind::Trigger: {
      auto& trigger = inner.child<ov_ui::deck::keys::Key>(control_id);
      ov_ui::deck::keys::Key::Props props;
      props.id = control_id;
      props.label = qs(desc.label);
      props.help = qs(desc.label);
      props.has_lamp = true;
      // A negative value means the trigger is not set: -1 leaves the key dark and 0 lights it. The
      // feedbackResetAt key never lights, whatever its value.
      props.lit = v >= 0 && key != "feedbackResetAt";
      props.disabled = inactive;
      props.compact = true;
      props.on_click = [state, id] {
        state->play(1);
        state->dispatch(ov_model::intent::General{ov_model::intent::general::Fire{id}});
      };
      trigger.set(std::move(props));
      break;
    }
    case CellKind::Toggle: {
      auto& toggle = inner.child<ov_ui::deck::keys::ToggleKey>(control_id);
      ov_ui::deck::keys::ToggleKey::Props props;
      props.id = control_id;
      props.label = qs(desc.label);
      props.on = v != 0;
      props.disabled = inactive;
      // The order matters: the model is read again after the dispatch, so play() gets the state
      // the model ended up with, not the one the click asked for.
      props.on_change = [state, id](bool on) {
        state->dispatch(ov_model::intent::EditParameter{on ? 1.0 : 0.0, id});
        state->play(state->model().values[index(id)] != 0 ? 1 : 0);
      };
      toggle.set(std::move(props));
      break;
    }
    case CellKind::Choice: {
      auto& choice = inner.child<ov_ui::rack::RackChoice>(control_id);
      ov_ui::rack::RackChoice::Props props;
      props.id = control_id;
      props.label = qs(desc.label);
      // Each option carries its index as its value, and that index is what on_change writes back
      // as the parameter's value.
      for (std::uint32_t i = 0; i < desc.options.size(); ++i) props.options.push_back({qs(desc.options[i]), {}, {}, i});
      // Rounds to the nearest index and stops at 0 before the cast, as a negative double must not
      // be converted to an unsigned type: 1.6 selects option 2, and -1 selects option 0.
      props.selected = std::uint32_t(std::max(0.0, std::round(v)));
      props.width = 120;
      props.disabled = inactive;
      props.on_change = [state, id](std::uint32_t value) {
        state->dispatch(ov_model::intent::EditParameter{double(value), id});
      };
      choice.set(std::move(props));
      break;
    }
    case CellKind::Knob:
    case CellKind::SteppedKnob: {
      auto& knob = inner.child<ov_ui::deck::Knob>(control_id);
      ov_ui::deck::Knob::Props props;
      props.id = control_id;
      // A descriptor may bring a separate label for the control; without one the general label is
      // used.
      props.label = desc.control_label.empty() ? desc.label : desc.control_label;
      props.value = v;
      props.default_value = c.model.neutral_values[index(id)];
      props.min = desc.minimum;
      props.max = desc.maximum;
      props.value_text = knob_text(desc, v);
      props.hint = control_hint(c.model, id);
      props.accent = QColor::fromHslF(0.0947f, 1.f, 0.56f);
      props.size = c.comfortable ? 42 : 36;
      props.changed = differs_from_look(c.model, id);
      props.disabled = inactive;
      props.edit_group = c.edit_group;
      // A parameter without a sweep leaves the modulation prop unset. When there is one, its three
      // numbers go to the knob and the state is flagged, so that it knows a drawn knob shows
      // modulation.
      if (auto sweep = const_cast<Model&>(c.model).modulation_sweep(id)) {
        props.modulation = ov_ui::deck::KnobModulation{(*sweep)[0], (*sweep)[1], (*sweep)[2]};
        state->modulation_requested = true;
      }
      // A stepped knob gets its number of options and no link, because its readout is plain text.
      // A continuous knob gets the link, since readout() puts a numeric entry below it.
      if (cell_kind(desc) == CellKind::SteppedKnob)
        props.steps = std::uint32_t(desc.options.size());
      else
        props.link = link;
      // Knob events go to the host whole, with the id, rather than as an intent built here. The
      // callback keeps the host pointer, not the context.
      model_host::ModelHost* host = &state->host();
      props.on_change = std::make_shared<ov_ui::deck::KnobCallback>(
          [host, id](const ov_ui::deck::KnobEvent& event) { host->knob(id, event); });
      knob.set(std::move(props));
      break;
    }
  }
  inner.end();
  // Knobs and keys sit in a box of one height; a choice takes its own.
  if (cell_kind(desc) != CellKind::Choice) learn.setFixedHeight(c.comfortable ? 62 : 56);
  // The learn target carries the kind as well as the key: a trigger cell replaces the parameter
  // target set first. The target is made from the key, so it does not depend on the widget.
  ov_midi::binding::Target target = ov_midi::binding::target::Parameter{key};
  if (cell_kind(desc) == CellKind::Trigger) target = ov_midi::binding::target::Trigger{key};
  (void)midi_ui::learnable::midi_learnable(&learn, state->host(), std::move(target));
}

// Shows the value below the control in a form that suits the cell kind. Choices, toggles, stepped
// knobs and triggers return from inside the switch; a plain knob leaves it and gets the numeric
// entry at the end.
void readout(const CellContext& c, ov_ui::ElementScope& scope, ParamId id, const ov_ui::deck::EntryLink& link) {
  const ParamDesc& desc = c.model.core->descriptor(id);
  const std::string key(id.key());
  const double v = c.model.values[index(id)];
  const bool inactive = is_inactive(c.model, id);
  // Bright when the value differs from neutral or from the look, and the parameter is active. A
  // value at neutral 0 is still lit if the look has 0.4, although the legend's lamp is dark then.
  const bool lit = !(!differs_from_neutral(c.model, id) && !differs_from_look(c.model, id)) && !inactive;
  const float width = c.comfortable ? 96 : 64;
  ControlsState* state = &c.state;
  const auto text_readout = [&](const std::string& text, float w, bool on) {
    auto& readout = scope.child<ov_ui::deck::lights::TextReadout>("inspector/" + key + "/readout",
                                                                   ov_ui::deck::lights::TextReadout::Props{});
    readout.set({w, qs(text), on, false});
  };
  switch (cell_kind(desc)) {
    // The choice control displays its selected option itself, so a readout would repeat it.
    case CellKind::Choice:
      return;
    case CellKind::Toggle:
      return text_readout(v != 0 ? "On" : "Off", width, lit);
    case CellKind::SteppedKnob:
      return text_readout(option_at(desc, v), width, lit);
    case CellKind::Trigger: {
      // Written as !(v >= 0) so that NaN counts as not set, like a negative value. These cases get
      // dim text that can't be pressed; a set trigger goes on to the clear button.
      if (key == "feedbackResetAt" || !(v >= 0)) return text_readout(trigger_text(desc, v), 64, false);
      auto& clear = scope.child<InspectorAction>("inspector/" + key + "/clear");
      InspectorAction::Props props;
      props.id = "inspector/" + key + "/clear";
      props.a11y.role = ov_ui::a11y::Role::Button;
      props.a11y.label = "Clear " + desc.label;
      // Writes -1, which the tests on v >= 0 here and in control() take as not set, so the key
      // goes dark and the readout returns to plain text.
      props.on_press = [state, id] { state->dispatch(ov_model::intent::EditParameter{-1.0, id}); };
      clear.set(std::move(props));
      ov_ui::deck::set_tooltip(clear, QStringLiteral("Clear: the trigger goes back to never firing"));
      clear.content().begin();
      clear.content()
          .child<ov_ui::deck::lights::TextReadout>("inspector/" + key + "/clear/readout",
                                                   ov_ui::deck::lights::TextReadout::Props{})
          .set({64, qs(trigger_text(desc, v)), true, false});
      clear.content().end();
      return;
    }
    case CellKind::Knob:
      break;
  }
  auto& entry = scope.child<ov_ui::numeric_entry::NumericEntry>("inspector/" + key + "/numeric");
  ov_ui::numeric_entry::NumericEntry::Props props;
  props.id = "inspector/" + key + "/numeric";
  props.label = qs(desc.label);
  props.range = {desc.minimum, desc.maximum};
  props.value = v;
  // The unit may carry spaces for use behind a number; the entry gets it trimmed.
  const std::string suffix = unit(key);
  props.unit = QString::fromStdString(suffix).trimmed().toStdString();
  props.display_text = qs(numeric_text(desc, v));
  props.edit_group = c.edit_group;
  // The same link the knob of this cell received in control().
  props.link = link;
  props.width = width;
  props.height = c.comfortable ? 21 : 17;
  props.font_size = c.comfortable ? 14 : 12;
  props.bright = lit;
  props.disabled = inactive;
  // Only a committed entry changes the parameter; other events are ignored here, so half-typed
  // numbers never reach the model.
  props.on_event = [state, id](const ov_ui::numeric_entry::NumericEntryEvent& event) {
    if (event.kind == ov_ui::numeric_entry::NumericEntryEvent::Kind::Committed)
      state->dispatch(ov_model::intent::SetBaseParameter{id, event.value, std::nullopt});
  };
  entry.set(std::move(props));
}

// Adds the neutral and look values under the cell, but only while the list is filtered by one of
// those two differences. With another filter it builds nothing, and control_grid() allows no extra
// height for it.
void comparison(const CellContext& c, ov_ui::ElementScope& scope, ParamId id) {
  const auto filter = c.state.view_filter;
  if (filter != InspectorFilter::FromNeutral && filter != InspectorFilter::FromLook) return;
  const ParamDesc& desc = c.model.core->descriptor(id);
  const std::string key(id.key());
  auto& column = scope.child<Box>("inspector/" + key + "/comparison", QBoxLayout::TopToBottom, 2);
  column.layout().setAlignment(Qt::AlignHCenter);
  column.scope().begin();
  const DeckFont font{10, 400, 100, false};
  deck_text(column.scope(), "inspector/" + key + "/comparison/neutral",
            qs("Neutral: " + value_text(desc, c.model.neutral_values[index(id)])), font, secondary_ink(c.dark));
  deck_text(column.scope(), "inspector/" + key + "/comparison/look",
            qs("Look: " + value_text(desc, c.model.current_look().values[index(id)])), font,
            secondary_ink(c.dark));
  const bool matches = filter == InspectorFilter::FromNeutral ? !differs_from_neutral(c.model, id)
                                                              : !differs_from_look(c.model, id);
  QColor ink = status_ink(c.dark);
  // The status line is made fully transparent rather than left out, so it keeps its space and the
  // cell does not change height when its value starts or stops matching.
  if (!matches) ink.setAlphaF(0);
  deck_text(column.scope(), "inspector/" + key + "/comparison/status",
            filter == InspectorFilter::FromNeutral ? "At neutral" : "At look value", font, ink);
  column.scope().end();
}

// Stacks the parts of one parameter in a column of fixed width, so cells line up from row to row
// whatever their contents ask for.
void cell(const CellContext& c, ov_ui::ElementScope& scope, ParamId id, int width) {
  const std::string key(id.key());
  auto& column = scope.child<Box>("inspector/" + key + "/cell", QBoxLayout::TopToBottom, 3);
  column.setFixedWidth(width);
  column.layout().setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto& inner = column.scope();
  inner.begin();
  // One link per cell, handed to both the control and the readout, which is what ties a knob to
  // its own numeric entry.
  const ov_ui::deck::EntryLink link;
  legend(c, inner, id, width);
  control(c, inner, id, link);
  readout(c, inner, id, link);
  comparison(c, inner, id);
  inner.end();
}

// Decides between a row in the choices panel and a cell in the grid.
bool in_choices_panel(const ParamDesc& desc) { return cell_kind(desc) == CellKind::Choice; }

}  // namespace

// Builds the row of route chips for a parameter, and a group node that names its MIDI target for
// accessibility. The box and its node are set up even when there are no chips.
void modulation_hook(Controls& view, ov_ui::ElementScope& scope, ParamId id) {
  ControlsState* state = &view.state();
  const Model& model = state->model();
  const ParamDesc& desc = model.core->descriptor(id);
  const std::string key(id.key());
  const QPointer<Controls> self(&view);
  auto& hooks = scope.child<Box>("inspector/" + key + "/hooks", QBoxLayout::LeftToRight, 3);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = desc.label + " modulation";
  node.description = "MIDI target: " + std::string(is_trigger(model, id) ? "trigger" : "parameter") + ":" + key;
  node.apply(hooks, "inspector/" + key + "/hooks");
  hooks.scope().begin();
  const auto chips = badge_chips(model, key);
  const bool dark = dark_finish();
  for (const Chip& chip : chips) {
    const bool active = chip.state == ChipState::Active;
    auto& button = hooks.scope().child<InspectorAction>(chip.id);
    InspectorAction::Props props;
    props.id = chip.id;
    props.a11y.role = ov_ui::a11y::Role::Button;
    props.a11y.label = chip.label + " \u00b7 " + chip_state_text(chip.state);
    // Slot and global are copied out of the chip, because the chips live in a local vector that is
    // gone by the time of a press. As in legend(), the view is checked before the state is used.
    props.on_press = [self, state, slot = chip.slot, global = chip.global] {
      if (!self) return;
      state->play(2);
      state->dispatch(ov_model::intent::General{ov_model::intent::general::ShowModulation{slot, global}});
    };
    button.set(std::move(props));
    ov_ui::deck::set_tooltip(button, qs(chip.label + " \u00b7 " + chip_state_text(chip.state)));
    button.content().begin();
    auto& plate = button.content().child<RoutePlate>(chip.id + "/plate");
    plate.set(selection_accent(active ? 0.16f : 0.05f), qs(chip.label), active ? selection_accent() : status_ink(dark));
    button.content().end();
  }
  hooks.scope().end();
  // Hidden without chips, so that the layout gives the empty box neither room nor spacing.
  hooks.setVisible(!chips.empty());
}

// Adds a labelled percent entry for a master parameter; without a parameter it adds nothing. As in
// readout(), the model changes on a committed entry only.
void master_readout(Controls& view, ov_ui::ElementScope& scope, const char* label, std::optional<ParamId> param,
                    bool dark) {
  if (!param) return;
  ControlsState* state = &view.state();
  const Model& model = state->model();
  const ParamDesc& desc = model.core->descriptor(*param);
  const std::string key(param->key());
  auto& row = scope.child<Box>("inspector/master/" + key + "/row", QBoxLayout::LeftToRight, 4);
  row.layout().setAlignment(Qt::AlignVCenter);
  row.scope().begin();
  deck_text(row.scope(), "inspector/master/" + key + "/label", label, DeckFont{10, 400, 100, false},
            secondary_ink(dark));
  auto& entry = row.scope().child<ov_ui::numeric_entry::NumericEntry>("inspector/master/" + key);
  ov_ui::numeric_entry::NumericEntry::Props props;
  props.id = "inspector/master/" + key;
  props.label = QStringLiteral("Output %1 percent").arg(label);
  // Range and value stay in the parameter's own units; the scale of 100 and the % sign concern how
  // they are presented.
  props.range = {desc.minimum, desc.maximum};
  props.value = model.values[index(*param)];
  props.scale = 100;
  props.unit = "%";
  props.display_text = qs(percent_text(props.value));
  props.width = 58;
  props.height = 22;
  props.font_size = 12;
  const ParamId id = *param;
  props.on_event = [state, id](const ov_ui::numeric_entry::NumericEntryEvent& event) {
    if (event.kind == ov_ui::numeric_entry::NumericEntryEvent::Kind::Committed)
      state->dispatch(ov_model::intent::SetBaseParameter{id, event.value, std::nullopt});
  };
  entry.set(std::move(props));
  row.scope().end();
}

// Starts a pass over the rows with a band in the coordinates of `content`. The cursor and the
// placeholders are reset, but measured heights are kept on purpose: a row that scrolls away later
// gets a placeholder of its true height, so the scroll position doesn't jump.
void RowWindow::begin(QWidget* content, int top, int bottom) {
  content_ = content;
  top_ = top;
  bottom_ = bottom;
  cursor_ = 0;
  placeholders_.clear();
}

// Tells whether a row touches the band and should be built. It also moves the cursor past the row,
// so it has to be called once per row, in order, for unwanted rows too. Without a content widget
// each row is wanted.
bool RowWindow::wanted(const std::string& id, QWidget* previous, int estimate) {
  if (!content_) return true;
  // First guess: the row follows the previous one after the 16 pixel gap that control_grid() gives
  // its rows. With an estimate of 98 the first row spans 16 to 114 and the second 130 to 228; for
  // a band from 200 to 800 the first is skipped and the second built.
  int y = cursor_ + 16;
  int h = height(id, estimate);
  // A row laid out before tells where it is; a built one also its height.
  if (previous && previous->isVisible() && previous->height() > 0) {
    // mapTo() needs content_ to be an ancestor of the row, so the widget passed to begin() must
    // contain the grid.
    y = previous->mapTo(content_, QPoint(0, 0)).y();
    h = previous->height();
    // Built rows are Boxes while placeholders are plain QWidgets. A placeholder's height may be a
    // mere estimate, so it is not stored as a measurement.
    if (dynamic_cast<Box*>(previous)) heights_[id] = h;
  }
  cursor_ = y + h;
  // Both edges count: a row that just touches the band is built.
  return y + h >= top_ && y <= bottom_;
}

// The last height measured for the row, or the estimate if it has never been built and laid out.
int RowWindow::height(const std::string& id, int estimate) const {
  const auto known = heights_.find(id);
  return known == heights_.end() ? estimate : known->second;
}

// Checks the placeholders of the last pass against a new band, using their real positions. True
// means an empty row now lies within it and the grid needs another pass; without a content widget
// there is nothing to check.
bool RowWindow::stale(int top, int bottom) const {
  if (!content_) return false;
  for (const auto& placeholder : placeholders_) {
    // A placeholder may have been destroyed since the pass, and a hidden one has no position worth
    // comparing.
    if (!placeholder || !placeholder->isVisible()) continue;
    const int y = placeholder->mapTo(content_, QPoint(0, 0)).y();
    if (y + placeholder->height() >= top && y <= bottom) return true;
  }
  return false;
}

// The visible stretch plus half a view above and below, so short scrolls meet rows already built.
// A viewport of 400 scrolled to 1000 gives 800 to 1600. `least_view` keeps the band useful while
// the viewport is still very small.
std::pair<int, int> row_band(const QScrollArea& area, int least_view) {
  const int view = std::max(area.viewport()->height(), least_view);
  const int at = area.verticalScrollBar()->value();
  return {at - view / 2, at + view + view / 2};
}

// Lays out a list of parameters in up to three blocks: choices, colours, then cells. An empty
// block is not created. `window` may be null, in which case each row of cells is built.
void control_grid(Controls& view, ov_ui::ElementScope& scope, const std::string& id,
                  const std::vector<ParamId>& params, const std::optional<ov_ui::deck::EditGroup>& edit_group,
                  RowWindow* window) {
  ControlsState& state = view.state();
  const CellContext c{view, state, state.model(), edit_group, dark_finish(), state.comfortable()};
  // A colour's three parameters show as one button that opens its editor.
  std::vector<ov_model::ColorSource> colours;
  // Keys already covered by a colour button. The set is completed before the parameters are
  // sorted, since a covered key may come earlier in the list than the one that yields the colour.
  std::set<std::string> colour_keys;
  for (const ParamId p : params)
    if (auto source = ov_model::ColorSource::parameter(p.key())) {
      for (const std::string& key : source->keys()) colour_keys.insert(key);
      // keyChromaMatch is added by hand so that it gets no cell of its own next to that colour's
      // button.
      if (source->hue_key == "keyChromaHue") colour_keys.insert("keyChromaMatch");
      // Moved last, as the lines above still read the source.
      colours.push_back(std::move(*source));
    }
  std::vector<ParamId> choices, cells;
  // Keeps the given order within each of the two lists.
  for (const ParamId p : params)
    if (!colour_keys.contains(std::string(p.key())))
      (in_choices_panel(c.model.core->descriptor(p)) ? choices : cells).push_back(p);

  auto& grid = scope.child<Box>(id, QBoxLayout::TopToBottom, 12);
  auto& blocks = grid.scope();
  blocks.begin();
  if (!choices.empty()) {
    auto& panel = blocks.child<ChoicesPanel>(id + "/choices");
    auto& rows = panel.column().scope();
    rows.begin();
    QColor rule = status_ink(c.dark);
    rule.setAlphaF(0.25f);
    bool first = true;
    for (const ParamId p : choices) {
      const std::string key(p.key());
      // A rule goes above each row but the first, so three choices get two rules.
      if (!std::exchange(first, false)) rows.child<ChoiceRule>(id + "/choices/" + key + "/rule").set(rule);
      auto& row = rows.child<Box>(id + "/choices/" + key, QBoxLayout::LeftToRight, 6, QMargins(0, 5, 0, 5));
      // The rack choice draws taller than it asks for.
      row.setMinimumHeight(40);
      row.layout().setAlignment(Qt::AlignVCenter);
      row.scope().begin();
      legend(c, row.scope(), p);
      // A choice uses no link, so an empty one is passed.
      control(c, row.scope(), p, ov_ui::deck::EntryLink());
      row.scope().end();
      // Item 0 is the legend row. It takes the spare width, which pushes the control to the right
      // edge.
      row.layout().setStretch(0, 1);
    }
    rows.end();
  }
  if (!colours.empty()) {
    // One above the other: side by side, two colours' buttons would widen
    // the grid past the list and push its choices out of view.
    auto& buttons = blocks.child<Box>(id + "/colors", QBoxLayout::TopToBottom, 6);
    buttons.layout().setAlignment(Qt::AlignLeft | Qt::AlignTop);
    buttons.scope().begin();
    for (const auto& source : colours) editors::color_row({view, state, edit_group, c.dark}, buttons.scope(), source);
    buttons.scope().end();
  }
  if (!cells.empty()) {
    const double available = state.width() - 180;
    const double target = c.comfortable ? 120 : 96;
    std::vector<double> legends;
    // Measures the legends of all cells, including rows that will not be built, so the column
    // count stays the same while scrolling.
    for (const ParamId p : cells) legends.push_back(legend_width(c, p));
    const GridColumns grid_shape = grid_columns(available, target, legends);
    const int columns = grid_shape.count;
    const int width = grid_shape.width;
    auto& rows = blocks.child<Box>(id + "/cells", QBoxLayout::TopToBottom, 16);
    const bool comparing =
        state.view_filter == InspectorFilter::FromNeutral || state.view_filter == InspectorFilter::FromLook;
    // Height assumed for a row not yet measured, with 48 more for the comparison lines: a
    // comfortable grid under such a filter assumes 158.
    const int estimate = (c.comfortable ? 110 : 98) + (comparing ? 48 : 0);
    rows.scope().begin();
    // Steps by whole rows: seven cells in three columns start rows at 0, 3 and 6, the last with
    // one cell. The column count must be at least 1, or `first` would never advance.
    for (std::size_t first = 0, r = 0; first < cells.size(); first += std::size_t(columns), ++r) {
      const std::string row_id = id + "/row/" + std::to_string(r);
      // A built row and its placeholder share one id, so find() hands wanted() whichever of them
      // stood there before.
      if (window && !window->wanted(row_id, rows.scope().find(row_id), estimate)) {
        auto& idle = rows.scope().child<QWidget>(row_id);
        idle.setFixedHeight(window->height(row_id, estimate));
        // Lets the window know of the placeholder, so stale() can tell when it scrolls into the
        // band.
        window->placed(&idle);
        continue;
      }
      auto& row = rows.scope().child<Box>(row_id, QBoxLayout::LeftToRight, 8);
      row.layout().setAlignment(Qt::AlignLeft | Qt::AlignTop);
      row.scope().begin();
      for (std::size_t i = first; i < std::min(cells.size(), first + std::size_t(columns)); ++i)
        cell(c, row.scope(), cells[i], width);
      row.scope().end();
    }
    rows.scope().end();
  }
  blocks.end();
}

}  // namespace ov_views::shell::inspector
