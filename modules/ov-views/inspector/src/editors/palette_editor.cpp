// The palette row of the colorizer and the synthesiser, and the palette
// editor: mode, gradient rail, stop rows, stop position, presets, duotone
// colours, the palette's colour and its rails.
#include <QPointer>
#include <cmath>

#include "editor_parts.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/rack/panel_button.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_views/shell/inspector/cells.h"
#include "panel_parts.h"

namespace ov_views::shell::inspector::editors {

using ov_model::PaletteSource;
using ov_ui::deck::DeckFont;
using ov_ui::rack::PanelButton;
using ov_ui::surface::Surface;
using ov_ui::surface::SurfaceMode;

namespace {

// Blended colours can leave 0 to 1, which fromRgbF does not take as an ordinary colour, so each
// channel is clamped first.
QColor rgb_color(const ov_model::Rgb& rgb) {
  return QColor::fromRgbF(float(std::clamp(rgb.r, 0.0, 1.0)), float(std::clamp(rgb.g, 0.0, 1.0)),
                          float(std::clamp(rgb.b, 0.0, 1.0)));
}

// One filled rectangle per pixel column, each half a pixel wider so that no
// seams show.
void paint_columns(QPainter& painter, double left, double top, double width, double height,
                   const std::function<ov_model::Rgb(double)>& colour_at) {
  // At least two columns, because the colour position divides by c - 1. The first column samples
  // exactly 0 and the last exactly 1; a width of 240.4 gives 241 columns.
  const int c = std::max(int(std::ceil(width)), 2);
  for (int k = 0; k < c; ++k)
    painter.fillRect(QRectF(left + width * k / c, top, width / c + 0.5, height), rgb_color(colour_at(double(k) / (c - 1))));
}

void paint_gradient_rail(QPainter& painter, const QRectF& b, const ov_model::ColorGradient& gradient,
                         std::uint64_t selected) {
  // The 10 px margin equals the inset given to the rail's surface in palette_editor. If one
  // changes without the other, markers no longer sit where the pointer lands.
  const double w = b.width() - 20, left = b.left() + 10;
  // Sorted once here and reused for each column. The gradient itself stays in slot order, which is
  // also the order in which overlapping markers are drawn.
  const auto sorted = gradient.sorted();
  paint_columns(painter, left, b.top(), w, 28, [&](double t) { return gradient.sample_ordered(sorted, t); });
  for (const auto& stop : gradient.stops) {
    // The marker is 15 px wide, so 7.5 centres it on the stop: at position 0.5 on a 260 px rail it
    // runs from 122.5 to 137.5.
    const QRectF marker(left + w * stop.position - 7.5, b.top() + 34, 15, 14);
    painter.fillRect(marker, hsv_color(stop.hue, stop.saturation, stop.value));
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
    painter.drawRect(marker);
  }
  // A second pass, so that no later marker covers the tick. It sits from 29 to 32 px, in the gap
  // between the colour strip, which ends at 28, and the markers, which start at 34.
  for (const auto& stop : gradient.stops)
    if (stop.id == selected)
      painter.fillRect(QRectF(left + w * stop.position - 3, b.top() + 29, 6, 3), QColor::fromRgbF(0.42f, 0.96f, 0.92f));
}

// A stop's row: its colour as a marker where it sits on the strip, ringed so
// that a black or a white stop shows on the dark face.
void paint_stop(QPainter& painter, const QRectF& b, const ov_model::GradientStop& stop) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(b.left() + 6, b.center().y() - 0.5, b.width() - 12, 1), QColor(255, 255, 255, 40));
  // The 6 px margins are half the marker's width, so with the clamp a stop at 0 or 1 still shows
  // its whole marker inside the row.
  const double x = b.left() + 6 + (b.width() - 12) * std::clamp(stop.position, 0.0, 1.0);
  const QRectF marker(x - 6, b.top() + 4, 12, b.height() - 8);
  painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
  painter.setBrush(hsv_color(stop.hue, stop.saturation, stop.value));
  // The half pixel inset puts the 1 px outline on pixel centres, which keeps it sharp with
  // antialiasing on.
  painter.drawRoundedRect(marker.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

void mode_choice(const Context& c, ov_ui::ElementScope& scope, const std::string& key, const char* what) {
  const auto id = ov_schema::ParamId::from_key(key);
  // The keys come from code, not from the user, so an unknown one is a programming error; the text
  // in what says which control asked for it.
  if (!id) throw std::logic_error(what);
  const Model& model = c.state.model();
  const auto& desc = model.core->descriptor(*id);
  auto& row = scope.child<Box>("inspector/editor/" + key + "/row", QBoxLayout::LeftToRight, 8);
  row.scope().begin();
  printed_label(row.scope(), "inspector/editor/" + key + "/label", QString::fromStdString(desc.label), c.dark);
  spacer(row.scope(), 0);
  auto& choice = row.scope().child<ov_ui::rack::RackChoice>("inspector/" + key + "/control");
  ov_ui::rack::RackChoice::Props props;
  props.id = "inspector/" + key + "/control";
  props.label = QString::fromStdString(desc.label);
  for (std::uint32_t i = 0; i < desc.options.size(); ++i)
    props.options.push_back({QString::fromStdString(desc.options[i]), {}, {}, i});
  // Rounded to the nearest option and never below 0, since the index is unsigned. An option's
  // value is its place in the list, so the number goes back to the parameter as it is.
  props.selected = std::uint32_t(std::max(0.0, std::round(model.values[ov_model::index(*id)])));
  props.width = 150;
  props.disabled = is_inactive(model, *id);
  // The callback runs after this function has returned, so it takes the state's address and the id
  // by value and not the context reference. The state has to outlive the control.
  ControlsState* state = &c.state;
  const ov_schema::ParamId param = *id;
  props.on_change = [state, param](std::uint32_t value) {
    state->dispatch(ov_model::intent::EditParameter{double(value), param});
  };
  choice.set(std::move(props));
  row.scope().end();
}

}  // namespace

void palette_row(const Context& c, ov_ui::ElementScope& scope, PaletteSource palette) {
  const Model& model = c.state.model();
  const std::string prefix = gradient_prefix(palette);
  // The button is inactive only if all of the palette's keys are. One active key, or one that
  // names no parameter, keeps it usable.
  bool inactive = true;
  for (const std::string& key : ov_model::palette_keys(palette)) {
    const auto id = ov_schema::ParamId::from_key(key);
    inactive = inactive && id && is_inactive(model, *id);
  }
  auto& row = scope.child<Box>("inspector/" + prefix + "/palette", QBoxLayout::TopToBottom, 6);
  row.scope().begin();
  ControlsState* state = &c.state;
  const std::string id = "inspector/" + prefix + "/picker";
  // The button is fetched by id before editor_button gets the same id, because its press handler
  // needs the widget to place the popover. QPointer turns null if the button is destroyed, and the
  // handler then does nothing.
  const QPointer<QWidget> opener(&row.scope().child<PanelButton>(id));
  editor_button(row.scope(), state, id, QString::fromStdString("Palette \u00b7 " + palette_summary(model, palette)),
                std::nullopt, inactive, [opener, state, palette] {
                  if (opener) open(*state, palette, opener_anchor(*opener));
                });
  auto& strip = row.scope().child<Canvas>("inspector/" + prefix + "/preview");
  // The model is read when the strip is painted, not when the row is built, so a repaint shows the
  // current colours.
  strip.set(260, 29, [state, palette](QPainter& painter, const QRectF& b) {
    const Model& m = state->model();
    paint_columns(painter, b.left(), b.top(), b.width(), b.height(),
                  [&](double t) { return palette_preview(m, palette, t); });
  });
  row.scope().end();
}

void palette_editor(const Context& c, ov_ui::ElementScope& scope, PaletteSource palette) {
  const Model& model = c.state.model();
  ControlsState* state = &c.state;
  const std::string p = gradient_prefix(palette);
  const std::int32_t m = palette_mode(model, palette);
  const ov_model::ColorGradient gradient = read_gradient(model, palette);
  const std::size_t n = gradient.stops.size();
  // The selected stop's id is also its slot number; the position key and the colour fields further
  // down are built from it.
  const std::uint64_t s = selected_stop(c.state, palette);

  auto& column = scope.child<Box>("inspector/editor/" + p + "/body", QBoxLayout::TopToBottom, 8);
  auto& inner = column.scope();
  inner.begin();
  mode_choice(c, inner, palette_mode_key(palette), "palette mode");

  // The rail, stop rows, buttons and presets belong to the custom gradient; other modes go
  // straight to the colour fields.
  if (m == std::int32_t(custom_gradient_mode(palette))) {
    auto& rail = inner.child<Surface>("inspector/editor/" + p + "/rail");
    Surface::Props props;
    props.id = "inspector/editor/" + p + "/rail";
    props.label = "Gradient rail";
    props.mode = SurfaceMode::Endless;
    props.width = 260;
    props.height = 55;
    props.inset = 10;
    props.edit_group = c.edit_group;
    // The painter holds its own copy of the gradient and the selection. It shows the values of
    // this build, so the editor has to be built again after an edit for the rail to follow.
    props.painter = std::make_shared<ov_ui::surface::SurfacePainter>(
        [gradient, s](QPainter& painter, const QRectF& b) { paint_gradient_rail(painter, b, gradient, s); });
    props.on_change = listen([state, palette](const SurfaceEvent& event) { gradient_rail_event(*state, palette, event); });
    rail.set(std::move(props));

    for (const auto& stop : gradient.stops) {
      const std::string stop_id = "inspector/editor/" + p + "/stop/" + std::to_string(stop.id);
      auto& line = inner.child<Box>(stop_id, QBoxLayout::LeftToRight, 4);
      line.scope().begin();
      // Copied out of the loop's reference so that the handlers below keep a plain number, not a
      // link to a gradient that is gone when they run.
      const std::uint64_t id = stop.id;
      editor_button(line.scope(), state, stop_id + "/select", QStringLiteral("Color %1").arg(id), id == s, false,
                   [state, palette, id] { select_stop(*state, palette, id); });
      auto& surface = line.scope().child<Surface>(stop_id + "/position");
      Surface::Props position;
      position.id = stop_id + "/position";
      position.label = "Gradient color " + std::to_string(id);
      position.mode = SurfaceMode::Endless;
      position.width = 180;
      position.height = 24;
      // The row's surface starts at the stop's stored position, while its painter draws the same
      // stop from a copy; both change with the next build.
      position.x = stop.position;
      position.painter = std::make_shared<ov_ui::surface::SurfacePainter>(
          [stop](QPainter& painter, const QRectF& b) { paint_stop(painter, b, stop); });
      position.edit_group = c.edit_group;
      position.on_change =
          listen([state, palette, id](const SurfaceEvent& event) { stop_surface_event(*state, palette, id, event); });
      surface.set(std::move(position));
      line.scope().end();
    }

    auto& buttons = inner.child<Box>("inspector/editor/gradient/buttons", QBoxLayout::LeftToRight, 4);
    buttons.scope().begin();
    // Disabled at four stops, the upper limit read_gradient clamps to. The handler reads the
    // gradient again on the press, so the new stop goes to the middle of the widest gap at that
    // moment.
    editor_button(buttons.scope(), state, "inspector/editor/gradient/add", "Add color", std::nullopt, n >= 4,
                 [state, palette] { add_stop(*state, palette, read_gradient(state->model(), palette).largest_gap_midpoint()); });
    // Two stops are the minimum, so removal stops there. The handler removes the stop that was
    // selected when the editor was built.
    editor_button(buttons.scope(), state, "inspector/editor/gradient/remove", "Remove", std::nullopt, n <= 2,
                 [state, palette, s] { remove_stop(*state, palette, s); });
    spacer(buttons.scope(), 0);
    buttons.scope().end();

    mode_choice(c, inner, p + "Space", "gradient space");

    // For example slot 2 of the synth gives "synthGradient2Position". The slot must name an
    // existing parameter, or the check below throws.
    const std::string position_key = p + std::to_string(s) + "Position";
    const auto position_id = ov_schema::ParamId::from_key(position_key);
    if (!position_id) throw std::logic_error("stop position");
    const double v = model.values[ov_model::index(*position_id)];
    auto& position_row = inner.child<Box>("inspector/editor/gradient/position", QBoxLayout::LeftToRight, 8);
    position_row.scope().begin();
    printed_label(position_row.scope(), "inspector/editor/gradient/position/label", "Stop position", c.dark);
    spacer(position_row.scope(), 0);
    const ov_schema::ParamId param = *position_id;
    // Positions are stored from 0 to 1 and shown in percent: 0.25 reads "25.00%".
    parameter_entry(c, position_row.scope(), "inspector/editor/" + position_key + "/numeric", "Stop position", param,
                    {100, "%", QString::number(v * 100, 'f', 2) + "%"},
                    [state, param](double x) { state->dispatch(ov_model::intent::EditParameter{x, param}); });
    position_row.scope().end();

    auto& presets = inner.child<Box>("inspector/editor/gradient/presets", QBoxLayout::LeftToRight, 4);
    presets.scope().begin();
    // These names are matched by preset_gradient, where an unknown one silently gives the "Mono"
    // ramp, so a renamed button would still work but apply the wrong colours.
    for (const char* name : {"Mono", "Neon", "Warm", "Pastel"})
      editor_button(presets.scope(), state, std::string("inspector/editor/gradient/preset/") + name, name, std::nullopt,
                   false, [state, palette, preset = std::string(name)] { apply_preset(*state, palette, preset); });
    presets.scope().end();
  }

  if (palette == PaletteSource::Colorizer && m == std::int32_t(ov_model::kColorizerDuotone)) {
    auto& duotone = inner.child<Box>("inspector/editor/duotone", QBoxLayout::LeftToRight, 4);
    duotone.scope().begin();
    for (const bool b : {false, true})
      editor_button(duotone.scope(), state, std::string("inspector/editor/duotone/") + (b ? "true" : "false"),
                   b ? "Color B" : "Color A", state->duotone_b == b, false, [state, b] {
                     // Which of the two colours is being edited is kept in the controls state and
                     // is not a parameter. No intent is dispatched, so listeners have to be
                     // notified by hand.
                     state->duotone_b = b;
                     if (state->notify) state->notify();
                   });
    editor_button(duotone.scope(), state, "inspector/editor/duotone/swap", "Swap colors", std::nullopt, false,
                 [state] { state->dispatch(ov_model::intent::General{ov_model::intent::general::SwapDuotoneColors{}}); });
    duotone.scope().end();
  }

  // Which colour the fields edit follows from the mode, the duotone side and the selected stop
  // together. A negative mode counts as 0 before the cast to unsigned, which would otherwise turn
  // it into a huge number.
  color_fields(c, inner, ov_model::palette_color(palette, std::uint32_t(std::max(m, 0)), state->duotone_b, std::uint32_t(s)));
  if (palette == PaletteSource::Colorizer) {
    for (const char* key : {"colorBands", "bandSoftness", "colorizerMix"}) scalar_rail(c, inner, key);
  } else {
    scalar_rail(c, inner, "synthColor");
  }
  inner.end();
}

}  // namespace ov_views::shell::inspector::editors
