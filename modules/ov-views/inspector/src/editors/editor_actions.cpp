/*
 * Turns what the user does in the inspector's editors into intents dispatched through
 * ControlsState; the model is only read here, and edits to it go out as intents. What belongs to
 * the interface alone, such as the open editor, the selected stop or band and the drag in
 * progress, is written straight into ControlsState. Drags of a gradient stop on the rail or of a
 * qualifier handle record their start first, compute each change from that start and drop the
 * record at the end. The order of events therefore matters: a change on the gradient rail does
 * nothing unless a press has picked a stop.
 */
#include "ov_views/shell/inspector/editor_actions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "ov_model/model/inspector_order.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::inspector::editors {

namespace general = ov_model::intent::general;
namespace inspector_intent = ov_model::intent::inspector;
using Kind = SurfaceEvent::Kind;
using ov_model::PaletteSource;
using ov_model::QualifierHandle;
using ov_model::QualifierSource;

namespace {

// The gradient rail's strip holds the upper 28 of its 55 px.
constexpr double kStripBoundary = 0.49;

// The listener is optional, so an unset one is skipped.
void notify(ControlsState& state) {
  if (state.notify) state.notify();
}

// The enum's value is the index into palette_stops, which gives each palette its own remembered
// selection.
std::size_t slot(PaletteSource palette) { return std::size_t(palette); }

void send_gradient(ControlsState& state, PaletteSource palette, ov_model::ColorGradient gradient) {
  state.dispatch(ov_model::intent::General{general::SetGradient{std::move(gradient), palette, false}});
}

// Low, high and softness travel in one intent, so a window is replaced as a whole.
void send_range(ControlsState& state, const QualifierSource& source, const ov_model::QualifierRange& range) {
  state.dispatch(ov_model::intent::Inspector{
      inspector_intent::SetQualifierRange{source, range.low, range.high, range.softness, false}});
}

// The rail and the stop surfaces of one palette share this key, as the graph and the handles of
// one qualifier share theirs. The prefixes keep the two kinds apart.
std::string palette_gesture(PaletteSource palette) { return "palette:" + gradient_prefix(palette); }
std::string qualifier_gesture(const QualifierSource& source) { return "qualifier:" + source.fields()[0]; }

// A band with no such parameter reads as 0, which select_band takes as off.
double band_value(const Model& model, std::string_view field, std::uint64_t band) {
  const std::string key = ov_model::inspector::ringing_key(field, band);
  return ov_schema::ParamId::from_key(key) ? model.value(key, false) : 0;
}

}  // namespace

// Both fields are set before the notify, so a listener that rebuilds at once finds the new editor
// with its own anchor.
void open(ControlsState& state, Editor editor, Point at) {
  state.editor_anchor = at;
  state.open_editor = std::move(editor);
  notify(state);
}

void close(ControlsState& state) {
  state.open_editor.reset();
  notify(state);
}

// Press, Change, Release and DoubleClick all pass as Other; only Begin and End open and close the
// gesture. Handlers call this before they act on the event.
void bracket(ControlsState& state, const std::string& key, const SurfaceEvent& event) {
  state.gesture(key, event.kind == Kind::Begin ? SurfacePhase::Began
                     : event.kind == Kind::End ? SurfacePhase::Ended
                                               : SurfacePhase::Other);
}

// ---- Colours and rails ----

void set_color(ControlsState& state, const ov_model::ColorSource& source, std::optional<double> hue,
               std::optional<double> saturation, std::optional<double> value) {
  // A component left empty keeps the model's current value, so changing just the hue still sends
  // all three.
  const Model& model = state.model();
  state.dispatch(ov_model::intent::General{general::SetColor{
      source, hue.value_or(model.value(source.hue_key, false)),
      saturation.value_or(model.value(source.saturation_key, false)),
      value.value_or(model.value(source.value_key, false)), false}});
}

void reset_colors(ControlsState& state, std::vector<std::string> keys) {
  state.dispatch(ov_model::intent::General{general::ResetColors{std::move(keys), false}});
}

// ---- Palettes ----

std::uint64_t selected_stop(const ControlsState& state, PaletteSource palette) {
  const std::uint64_t n = read_gradient(state.model(), palette).stops.size();
  // Stop ids count from 1 and the remembered one may be out of date, so it is clamped on reading:
  // 4 remembered with 3 stops left gives 3, and 0 gives 1.
  return std::max<std::uint64_t>(1, std::min(state.palette_stops[slot(palette)], n));
}

void select_stop(ControlsState& state, PaletteSource palette, std::uint64_t id) {
  // Stored without a range check, because selected_stop clamps it when it is read.
  state.palette_stops[slot(palette)] = id;
  notify(state);
}

void add_stop(ControlsState& state, PaletteSource palette, double position) {
  const ov_model::ColorGradient gradient = read_gradient(state.model(), palette);
  const std::size_t n = gradient.stops.size();
  // A gradient holds at most four stops; a further request is ignored and leaves the selection
  // alone.
  if (n >= 4) return;
  // Counts on the added stop taking the next id: with 2 stops, 3 becomes the selected one. Until
  // the larger gradient is in the model, selected_stop clamps this back to 2.
  state.palette_stops[slot(palette)] = n + 1;
  send_gradient(state, palette, gradient.adding(std::clamp(position, 0.0, 1.0)));
  notify(state);
}

void remove_stop(ControlsState& state, PaletteSource palette, std::uint64_t selected) {
  const ov_model::ColorGradient gradient = read_gradient(state.model(), palette);
  // At least two stops must remain, so removal needs three or more.
  if (gradient.stops.size() < 3) return;
  ov_model::ColorGradient removed = gradient.removing(selected);
  // The same id stays selected unless it was the last: removing 4 of 4 selects 3, removing 2 of 4
  // keeps 2. The count must be read before `removed` is moved from on the next line.
  state.palette_stops[slot(palette)] = std::min<std::uint64_t>(selected, removed.stops.size());
  send_gradient(state, palette, std::move(removed));
  notify(state);
}

void apply_preset(ControlsState& state, PaletteSource palette, const std::string& name) {
  // The remembered stop is left as it is; if the preset has fewer stops, selected_stop clamps it.
  send_gradient(state, palette, preset_gradient(name));
}

void gradient_rail_event(ControlsState& state, PaletteSource palette, const SurfaceEvent& event) {
  if (event.kind == Kind::DoubleClick) {
    // Here y runs from 0 at the bottom to 1 at the top: the 27 px below the strip are 27 / 55,
    // about 0.49 of the height. Only a double click on the strip itself adds a stop.
    if (event.y >= kStripBoundary) add_stop(state, palette, event.x);
    return;
  }
  if (event.kind == Kind::Press) {
    const ov_model::ColorGradient gradient = read_gradient(state.model(), palette);
    const auto picked = event.y < kStripBoundary ? pick_stop(gradient, event.x) : std::nullopt;
    if (!picked) {
      // A press that picks nothing forgets any earlier stop, so the events that follow it are
      // dropped by the check below.
      state.gradient_drag.reset();
      return;
    }
    // The result is used without a check against end(), which relies on pick_stop returning an id
    // from this same gradient.
    const auto stop = std::find_if(gradient.stops.begin(), gradient.stops.end(),
                                   [&](const auto& s) { return s.id == *picked; });
    state.gradient_drag = GradientDrag{*picked, stop->position};
    state.palette_stops[slot(palette)] = *picked;
    notify(state);
    return;
  }
  // Without a held stop no gesture is bracketed and nothing is sent.
  if (!state.gradient_drag) return;
  bracket(state, palette_gesture(palette), event);
  if (event.kind == Kind::End) {
    state.gradient_drag.reset();
  } else if (event.kind == Kind::Change) {
    const GradientDrag drag = *state.gradient_drag;
    // event.x is the travel since the press, so it is added to the recorded start: 0.25 and a
    // travel of 0.1 give 0.35. Adding it to the current position would count earlier travel again.
    send_gradient(state, palette, with_stop_at(read_gradient(state.model(), palette), drag.id, drag.start + event.x));
  }
}

void stop_surface_event(ControlsState& state, PaletteSource palette, std::uint64_t id, const SurfaceEvent& event) {
  bracket(state, palette_gesture(palette), event);
  if (event.kind != Kind::Change) return;
  state.palette_stops[slot(palette)] = id;
  // Unlike on the rail, event.x is the stop's new position itself, so no start needs recording.
  send_gradient(state, palette, with_stop_at(read_gradient(state.model(), palette), id, event.x));
}

// ---- Qualifier windows ----

void qualifier_graph_event(ControlsState& state, const QualifierSource& source, const SurfaceEvent& event) {
  bracket(state, qualifier_gesture(source), event);
  // Without a qualifier in the model no drag starts and no range is sent, but the gesture is still
  // bracketed and a finished drag still cleared.
  const auto q = state.model().qualifier(source, false);
  switch (event.kind) {
    case Kind::Press:
      // The press point decides which handle is held, and the range is copied as the fixed
      // reference for the whole drag.
      if (q) state.qualifier_drag = QualifierDrag{grab_handle(q->range, event.x, event.y), q->range};
      break;
    case Kind::Begin:
      // A Begin with no press before it moves the whole band; after a press, the handle chosen
      // there is kept.
      if (!state.qualifier_drag && q) state.qualifier_drag = QualifierDrag{QualifierHandle::Band, q->range};
      break;
    case Kind::Change:
      if (state.qualifier_drag && q) {
        const QualifierDrag& drag = *state.qualifier_drag;
        // The value starts at 0, so x is the whole travel since the press.
        send_range(state, source,
                   drag.start.moving_within(drag.handle, q->low_bounds, q->high_bounds, event.x, q->max_softness));
      }
      break;
    case Kind::Release:
    case Kind::End:
      // Release clears the drag too, so a press that did not turn into a drag leaves no handle
      // held.
      state.qualifier_drag.reset();
      break;
    case Kind::DoubleClick:
      break;
  }
}

void qualifier_handle_event(ControlsState& state, const QualifierSource& source, QualifierHandle handle,
                            const SurfaceEvent& event) {
  bracket(state, qualifier_gesture(source), event);
  const auto q = state.model().qualifier(source, false);
  switch (event.kind) {
    case Kind::Press:
    case Kind::Begin:
      // The caller names the handle, so nothing has to be picked from the pointer's position.
      if (q) state.qualifier_drag = QualifierDrag{handle, q->range};
      break;
    case Kind::Change:
      if (q) {
        // A change that arrives without a press on this handle is measured from the model's
        // current range instead of a start recorded for another handle.
        const bool held = state.qualifier_drag && state.qualifier_drag->handle == handle;
        const ov_model::QualifierRange reference = held ? state.qualifier_drag->start : q->range;
        // The handle's value starts at its own position.
        const double travel = event.x - handle_position(reference, handle);
        send_range(state, source, reference.moving_within(handle, q->low_bounds, q->high_bounds, travel, q->max_softness));
      }
      break;
    case Kind::Release:
    case Kind::End:
      state.qualifier_drag.reset();
      break;
    case Kind::DoubleClick:
      break;
  }
}

// ---- Ringing bands ----

void ringing_on(ControlsState& state, std::uint64_t band, bool was_on) {
  // `was_on` is the state before the click, so the opposite is sent. The label names action and
  // band, as in "enable-2".
  state.dispatch(ov_model::intent::Inspector{inspector_intent::SetRingingBands{
      "enable-" + std::to_string(band), {{ov_model::inspector::ringing_key("Enabled", band), was_on ? 0.0 : 1.0}}}});
}

// Clicking a lit solo sends no band, which ends the solo.
void ringing_solo(ControlsState& state, std::uint64_t band, bool was_lit) {
  state.dispatch(ov_model::intent::Inspector{
      inspector_intent::SoloRingingBand{was_lit ? std::nullopt : std::optional<std::uint64_t>(band)}});
}

void select_band(ControlsState& state, std::uint64_t band) {
  state.ringing_band = band;
  // With band 2 soloed, selecting band 3 solos 3 if it is enabled and ends the solo otherwise.
  // With no solo running, only the selection changes.
  if (state.model().ringing_solo) {
    // The solo follows the selection, or ends on a band that is off.
    const bool on = band_value(state.model(), "Enabled", band) > 0;
    state.dispatch(ov_model::intent::Inspector{
        inspector_intent::SoloRingingBand{on ? std::optional<std::uint64_t>(band) : std::nullopt}});
  }
  notify(state);
}

void add_band(ControlsState& state, std::uint64_t band) {
  using ov_model::inspector::ringing_key;
  // One intent carries all three values, so the band arrives present, enabled and at strength 0.6
  // together.
  state.dispatch(ov_model::intent::Inspector{inspector_intent::SetRingingBands{
      "add-" + std::to_string(band),
      {{ringing_key("Present", band), 1.0}, {ringing_key("Enabled", band), 1.0}, {ringing_key("Strength", band), 0.6}}}});
  state.ringing_band = band;
  // A running solo moves to the new band. Unlike in select_band, no check is needed, as the band
  // has just been sent as enabled.
  if (state.model().ringing_solo)
    state.dispatch(ov_model::intent::Inspector{inspector_intent::SoloRingingBand{band}});
  notify(state);
}

void remove_band(ControlsState& state, std::uint64_t band) {
  const Model& model = state.model();
  std::map<std::string, double> defaults;
  // Removing a band means writing its fields' defaults back in one intent; fields with no
  // parameter for this band are skipped. The selection and a running solo are not touched here.
  for (const std::string& field : ringing_fields()) {
    const std::string key = ov_model::inspector::ringing_key(field, band);
    if (const auto id = ov_schema::ParamId::from_key(key)) defaults[key] = model.core->descriptor(*id).default_value;
  }
  state.dispatch(ov_model::intent::Inspector{
      inspector_intent::SetRingingBands{"remove-" + std::to_string(band), std::move(defaults)}});
}

// ---- Source B ----

void source_b_answered(ControlsState& state, const SourceBAnswer& answer) {
  // An error takes precedence over any paths that come with it, and the current Source B stays in
  // place.
  if (answer.error) {
    state.source_b_error = answer.error;
    notify(state);
    return;
  }
  // No paths means nothing was chosen: the file and any earlier message remain.
  if (answer.paths.empty()) return;
  // A new file makes an earlier failure's message stale.
  state.source_b_error.reset();
  // Only the first path counts, whatever number the prompt returns.
  state.dispatch(ov_model::intent::Inspector{inspector_intent::SetSourceB{answer.paths.front()}});
  notify(state);
}

std::string source_b_name(const Model& model) {
  const auto& path = model.state.source_b_path;
  // A path without a last component, such as one ending in a slash, is shown as no file at all.
  if (!path || path->filename().empty()) return "None: the cut-out is black";
  return path->filename().string();
}

}  // namespace ov_views::shell::inspector::editors
