// Qualifier windows: the summary row a stage shows, the weight graph, and
// the editor with its mode keys, draggable graph and handles, fields,
// Invert and Reset.
#include <QLinearGradient>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "editor_parts.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/numeric/numeric_text.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_views/shell/inspector/cells.h"
#include "ov_views/shell/inspector/comparisons.h"
#include "ov_views/shell/inspector/inspector_action.h"
#include "panel_parts.h"

namespace ov_views::shell::inspector::editors {

using ov_model::QualifierHandle;
using ov_model::QualifierRange;
using ov_model::QualifierSource;
using ov_ui::deck::DeckFont;
using ov_ui::surface::Surface;
using ov_ui::surface::SurfaceMode;

namespace {

// In pixels. Taking the 10 px margin off both sides of 284 leaves the 264 of the axis, so these
// values, the margins in the painters and the surface's inset must change together.
constexpr float kGraphWidth = 284;
constexpr float kGraphHeight = 78;
constexpr double kAxis = 264;

// The default is the solid colour of the curve and the edge handles; the fill under the curve
// passes a low alpha.
QColor curve_color(float alpha = 1) { return QColor::fromHslF(175.6f / 360, 0.871f, 0.69f, alpha); }

// Texts of the axis row, the help and the field labels; and the faceplate's.
QColor quiet_ink(bool dark) {
  return dark ? QColor::fromHslF(45.f / 360, 0.029f, 0.66f) : QColor::fromHslF(30.f / 360, 0.038f, 0.26f);
}
QColor plate_ink(bool dark) {
  return dark ? QColor::fromHslF(48.f / 360, 0.102f, 0.8775f) : QColor::fromHslF(30.f / 360, 0.04f, 0.125f);
}

// A number other than 0 or 1 reads as "Color", so a further mode would need its own name here.
const char* mode_name(std::uint32_t mode) { return mode == 0 ? "All" : mode == 1 ? "Luma" : "Color"; }

// How one handle looks and where it sits: size and top are pixels within the graph, and name is
// the last part of its element id.
struct HandleFace {
  QualifierHandle handle;
  const char* name;
  const char* label;
  float width;
  float height;
  float top;
};
// The width also tells the kinds apart: code below takes anything under 7 for a feather, so
// widening a feather to 7 would paint it as an edge. Feathers occupy 4.5 to 13.5 px from the top
// and edges 30.5 to 47.5, so the two do not overlap when they share a position.
constexpr HandleFace kHandleFaces[] = {
    {QualifierHandle::Lower, "lower", "Lower range edge", 7, 17, 30.5f},
    {QualifierHandle::Upper, "upper", "Upper range edge", 7, 17, 30.5f},
    {QualifierHandle::LowerFeather, "lower-feather", "Lower feather", 5, 9, 4.5f},
    {QualifierHandle::UpperFeather, "upper-feather", "Upper feather", 5, 9, 4.5f},
};

void paint_handle(QPainter& painter, const QRectF& b, bool feather) {
  painter.fillRect(b, feather ? QColor(255, 255, 255, 217) : curve_color());
}

// The graph's markers, edges then feathers.
void paint_markers(QPainter& painter, const QRectF& b, const QualifierRange& range) {
  for (const HandleFace& face : kHandleFaces) {
    const bool feather = face.width < 7;
    // Maps 0 to 1 onto the width inside the 10 px margins. On the 284 px graph, 0.5 lands at 142,
    // the same place the handle surfaces are moved to.
    const double x = b.left() + 10 + display_position(range, handle_position(range, face.handle)) * (b.width() - 20);
    paint_handle(painter, QRectF(x - face.width / 2, b.top() + face.top, face.width, face.height), feather);
  }
}

// The graph with its handles on top, placed by hand over the graph.
class GraphHolder final : public QWidget {
 public:
  // It has no layout, so the graph and the handles stay where move() puts them; a layout would
  // line them up side by side. The fixed size is needed because no layout works one out.
  GraphHolder() : scope_(this) { setFixedSize(int(kGraphWidth), int(kGraphHeight)); }
  ov_ui::ElementScope& scope() { return scope_; }

 private:
  ov_ui::ElementScope scope_;
};

QString numeric_string(double value) { return QString::fromStdString(ov_ui::numeric::string(value)); }

void qualifier_field(const Context& c, ov_ui::ElementScope& scope, const QualifierSource& source,
                     const std::string& key, const std::string& label, double scale, const char* unit) {
  const auto id = ov_schema::ParamId::from_key(key);
  // A key that names no parameter leaves the field out without an error, unlike the palette
  // editor's controls, which throw.
  if (!id) return;
  const Model& model = c.state.model();
  const auto& desc = model.core->descriptor(*id);
  // Read once for the text shown. Scale turns the stored number into the displayed unit: a
  // tolerance of 0.1 with a scale of 360 reads as 36 degrees.
  const double v = model.value(key, false);
  auto& column = scope.child<Box>("inspector/editor/" + key + "/field", QBoxLayout::TopToBottom, 5);
  column.scope().begin();
  // With an empty label there is no caption, and the parameter's own label names the entry
  // instead. The window mix uses this, as it has a caption beside it.
  if (!label.empty())
    deck_text(column.scope(), "inspector/editor/" + key + "/caption", QString::fromStdString(label).toUpper(),
              DeckFont{7.5f, 650, 115, false}, quiet_ink(c.dark));
  ControlsState* state = &c.state;
  parameter_entry(c, column.scope(), "inspector/editor/" + key + "/numeric",
                  QString::fromStdString(label.empty() ? desc.label : label), *id,
                  {scale, QString::fromUtf8(unit), numeric_string(v * scale) + QString::fromUtf8(unit), 84, 23},
                  [state, source, key](double x) {
                    // Sent as a qualifier edit and not as a plain parameter edit, so the model
                    // knows which window the value belongs to. The key is passed twice, once with
                    // its value and once to name the edit.
                    state->dispatch(ov_model::intent::Inspector{
                        ov_model::intent::inspector::EditQualifier{source, {{key, x}}, key, false}});
                  });
  column.scope().end();
}

// The two forms part only at a difference of exactly 1e-6, which counts as changed unless strictly
// is set. The lamp uses the loose form and the mark the strict one.
bool differs(double a, double b, bool strictly) { return strictly ? std::abs(a - b) > 1e-6 : std::abs(a - b) >= 1e-6; }

}  // namespace

void paint_qualifier_graph(QPainter& painter, const QRectF& b, const QualifierRange& range) {
  // Both callers have set up or go on using the painter: the row sets an opacity, and the editor
  // draws markers afterwards. Save and restore keep the antialiasing set here from leaking to
  // them.
  painter.save();
  if (range.cyclic) {
    // Twelve pieces of 30 degrees each. One blend between distant hues would pass through grey,
    // while neighbours this close keep the colours of the circle.
    const double strip = b.width() / 12;
    for (int k = 0; k < 12; ++k) {
      const auto tint = [](double hue) {
        const ov_model::Rgb rgb = ov_model::hsv_to_rgb(hue, 1, 1);
        // Channels between 0.1125 and 0.75.
        const auto ch = [](double c) { return float(0.1125 + c * 0.6375); };
        return QColor::fromRgbF(ch(rgb.r), ch(rgb.g), ch(rgb.b), 0.3f);
      };
      const QRectF r(b.left() + strip * k, b.top(), strip, b.height());
      QLinearGradient gradient(r.topLeft(), r.topRight());
      gradient.setColorAt(0, tint(k * 30.0));
      gradient.setColorAt(1, tint((k + 1) * 30.0));
      painter.fillRect(r, gradient);
    }
  } else {
    // A level range runs from black to white, so the background shows which brightness each
    // position stands for.
    QLinearGradient gradient(b.topLeft(), b.topRight());
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.3f));
    gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.3f));
    painter.fillRect(b, gradient);
  }
  QPainterPath stroke;
  // The lower limits keep the curve visible on small graphs. The editor's 284 by 78 gives 264 by
  // 64, and the row's 19 px height leaves a rise of 5.
  const double width = std::max(b.width() - 20, 1.0), rise = std::max(b.height() - 14, 4.0);
  // The base line sits 5 px above the bottom edge. At 78 px high that is 73, and a weight of 1
  // reaches up to 9, the rise of 64 above it.
  const double floor_y = b.top() + b.height() - 5;
  // 161 samples take in both ends of the axis. A hard edge is drawn as a slope one sample wide,
  // 1.65 px on the editor's graph.
  for (int i = 0; i <= 160; ++i) {
    const double p = i / 160.0;
    const QPointF point(b.left() + 10 + p * width, floor_y - range.weight(p) * rise);
    if (i == 0) stroke.moveTo(point);
    else stroke.lineTo(point);
  }
  // The fill is a copy that is then closed along the base line. Closing the original would draw
  // that line, and both sides, with the curve's pen.
  QPainterPath fill = stroke;
  fill.lineTo(b.left() + b.width() - 10, floor_y);
  fill.lineTo(b.left() + 10, floor_y);
  fill.closeSubpath();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(fill, curve_color(0.12f));
  QPen pen(curve_color(), 1.5);
  // Steep edges meet the flat parts at sharp corners, and the limit stops the pen from drawing
  // long spikes there.
  pen.setMiterLimit(4);
  painter.strokePath(stroke, pen);
  painter.restore();
}

void qualifier_row(const Context& c, ov_ui::ElementScope& scope, const QualifierSource& source) {
  const Model& model = c.state.model();
  const auto state_of = model.qualifier(source, false);
  // A source without a qualifier shows no row at all.
  if (!state_of) return;
  const ov_model::QualifierState& q = *state_of;
  const std::string low_key = source.fields()[0];
  const std::string id = "inspector/" + low_key + "/picker";
  const std::string summary = qualifier_summary(model, source);
  // Lit means that some value differs from its neutral one, marked that some value differs from
  // the current look. One key is enough for either, and keys that name no parameter are passed
  // over.
  bool lit = false, marked = false;
  for (const std::string& key : source.keys())
    if (const auto p = ov_schema::ParamId::from_key(key)) {
      const std::size_t i = ov_model::index(*p);
      lit = lit || differs(model.values[i], model.neutral_values[i], false);
      marked = marked || differs(model.values[i], model.current_look().values[i], true);
    }
  std::string tooltip = "Edit the selected range, feather and inversion";
  // An inactive row explains how to make it active, using the hint of the parameter that governs
  // it.
  if (!q.active) {
    // The governing parameter depends on the source: the key mode for feedback, the last key for a
    // ringing window, the low edge for the rest. If the name is unknown, the general tooltip
    // stays.
    const std::string control = source.kind == QualifierSource::Kind::FeedbackKey     ? "feedbackKeyMode"
                                : source.kind == QualifierSource::Kind::RingingWindow ? source.keys().back()
                                                                                      : low_key;
    if (const auto p = ov_schema::ParamId::from_key(control)) tooltip = model.core->descriptor(*p).activation_hint;
  }

  auto& row = scope.child<InspectorAction>(id);
  InspectorAction::Props action;
  action.id = id;
  action.a11y.role = ov_ui::a11y::Role::Button;
  action.a11y.label = "Window qualifier";
  action.a11y.value = summary;
  action.a11y.description = tooltip;
  action.a11y.disabled = !q.active;
  action.disabled = !q.active;
  ControlsState* state = &c.state;
  // The handler may run after the row is gone, so it holds a pointer that turns null with the
  // widget and checks it before opening the popover.
  const QPointer<QWidget> opener(&row);
  action.on_press = [opener, state, source] {
    if (!opener) return;
    state->play(1);
    open(*state, source, opener_anchor(*opener));
  };
  row.set(std::move(action));
  ov_ui::deck::set_tooltip(row, QString::fromStdString(tooltip));
  auto& inner = row.content();
  inner.begin();
  // Dims the texts, the glyph and the small graph of an inactive row together; the lamp and the
  // mark do not take it.
  const float alpha = q.active ? 1.f : 0.45f;
  QColor ink = caption_ink(c.dark);
  ink.setAlphaF(alpha);
  auto& lamp = inner.child<ov_ui::deck::lights::Lamp>(id + "/lamp", ov_ui::deck::lights::Lamp::Props{});
  lamp.set({5, lit, false});
  deck_text(inner, id + "/caption", "WINDOW", DeckFont{8, 650, 115, false}, ink);
  if (marked) deck_text(inner, id + "/mark", "\u2022", DeckFont{9, 650, 115, false}, QColor::fromHslF(0.0947f, 1.f, 0.56f));
  deck_text(inner, id + "/summary", QString::fromStdString(summary), DeckFont{10, 500, 100, false}, ink);
  // A small triangle pointing right, given in fractions of its box. The ink is copied into the
  // painter, dimming included.
  inner.child<Canvas>(id + "/glyph").set(8, 8, [ink](QPainter& painter, const QRectF& b) {
    QPainterPath triangle;
    triangle.moveTo(b.left() + 0.36 * b.width(), b.top() + 0.18 * b.height());
    triangle.lineTo(b.left() + 0.64 * b.width(), b.top() + 0.5 * b.height());
    triangle.lineTo(b.left() + 0.36 * b.width(), b.top() + 0.82 * b.height());
    triangle.closeSubpath();
    painter.fillPath(triangle, ink);
  });
  // Mode 0 selects everything whatever the stored edges say, so the full range is drawn and the
  // stored one is left untouched for when a mode is chosen again.
  const QualifierRange shown = q.activation == 0 ? full_range() : q.range;
  auto& graph = inner.child<Canvas>(id + "/graph");
  // The range and the alpha are copied, since q and the local values are gone by the time the
  // graph is painted.
  graph.set(80, 19, [shown, alpha](QPainter& painter, const QRectF& b) {
    painter.setOpacity(alpha);
    painter.setBrush(QColor(20, 21, 24));
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
    painter.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    paint_qualifier_graph(painter, b, shown);
  });
  // Applied after the size has been set, these let the graph take up the row's spare width and
  // shrink to 40 px, with 80 only as its starting size.
  graph.setMinimumWidth(40);
  graph.setMaximumWidth(QWIDGETSIZE_MAX);
  graph.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  inner.end();
}

void qualifier_editor(const Context& c, ov_ui::ElementScope& scope, const QualifierSource& source) {
  const Model& model = c.state.model();
  const auto state_of = model.qualifier(source, false);
  if (!state_of) return;
  // Refers into the local state_of, so it must not be captured by a handler; the lambdas below
  // copy the source and the plain values they need.
  const ov_model::QualifierState& q = *state_of;
  const std::uint32_t mode = q.activation;
  const auto fields = source.fields();
  const std::string& low_key = fields[0];
  ControlsState* state = &c.state;

  // The popover is the 316 px faceplate; the plate fills its inner width.
  auto& plate = scope.child<Box>("inspector/editor/qualifier", QBoxLayout::TopToBottom, 14, QMargins(0, 4, 0, 4));
  // Two scopes are open from here on, the plate's and the content's inside it. They are ended in
  // reverse order at the bottom.
  auto& column = plate.scope();
  column.begin();

  auto& title = column.child<Box>("inspector/editor/qualifier/title", QBoxLayout::LeftToRight, 8);
  title.scope().begin();
  deck_text(title.scope(), "inspector/editor/qualifier/title/text", QString::fromStdString(qualifier_title(model, source)),
            DeckFont{10, 650, 115, false}, plate_ink(c.dark));
  spacer(title.scope(), 0);
  editor_button(title.scope(), state, "inspector/editor/done", "Done", std::nullopt, false, [state] { close(*state); });
  title.scope().end();

  auto& content = column.child<Box>("inspector/editor/qualifier/content", QBoxLayout::TopToBottom, 14);
  auto& inner = content.scope();
  inner.begin();

  auto& modes = inner.child<Box>("inspector/editor/qualifier/modes", QBoxLayout::LeftToRight, 5);
  modes.scope().begin();
  for (const std::uint32_t m : qualifier_modes(source)) {
    const std::string id = "inspector/editor/qualifier/mode/" + std::to_string(m);
    auto& key = modes.scope().child<ov_ui::deck::keys::Key>(id);
    ov_ui::deck::keys::Key::Props props;
    props.id = id;
    props.label = QString::fromUtf8(mode_name(m)).toUpper();
    props.accessible_label = QStringLiteral("Select ") + QString::fromUtf8(mode_name(m));
    props.has_lamp = true;
    // One key is lit at a time, as each key compares its own number with the current mode.
    props.lit = m == mode;
    props.lamp_color = QColor::fromHslF(34.1f / 360, 1.f, 0.56f);
    // Not disabled in mode 0, unlike the graph and Invert, because these keys are the way out of
    // it.
    props.disabled = !q.active;
    props.on_click = [state, source, m] {
      state->play(1);
      state->dispatch(ov_model::intent::Inspector{ov_model::intent::inspector::SetQualifierMode{source, m, false}});
    };
    key.set(std::move(props));
    key.setFixedHeight(27);
    key.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  modes.scope().end();

  // With the full range selected or the qualifier inactive there is nothing to drag, so this one
  // flag disables the graph and all four handles.
  const bool still = mode == 0 || !q.active;
  const QualifierRange shown = mode == 0 ? full_range() : q.range;
  auto& holder = inner.child<GraphHolder>("inspector/editor/qualifier/graph");
  holder.scope().begin();
  // Declared before the handles so that it lies beneath them. Presses that miss the small handles
  // reach it, and its own event decides between an edge, a feather and the band.
  auto& graph = holder.scope().child<Surface>("inspector/editor/" + low_key + "/qualifier/rail");
  Surface::Props graph_props;
  graph_props.id = "inspector/editor/" + low_key + "/qualifier/rail";
  graph_props.label = "Selected range";
  graph_props.mode = SurfaceMode::Endless;
  graph_props.width = kGraphWidth;
  graph_props.height = kGraphHeight;
  // The same 10 px margin that the painters use; it makes the pointer's 0 and 1 match the ends of
  // the drawn axis.
  graph_props.inset = 10;
  graph_props.disabled = still;
  graph_props.edit_group = c.edit_group;
  // The graph paints the markers too, at their exact places, while the handle surfaces above
  // repeat them at whole pixels. Both work from copies of this build's range.
  graph_props.painter = std::make_shared<ov_ui::surface::SurfacePainter>([shown](QPainter& painter, const QRectF& b) {
    paint_qualifier_graph(painter, b, shown);
    paint_markers(painter, b, shown);
  });
  graph_props.on_change =
      listen([state, source](const SurfaceEvent& event) { qualifier_graph_event(*state, source, event); });
  graph.set(std::move(graph_props));
  graph.move(0, 0);
  for (const HandleFace& face : kHandleFaces) {
    auto& handle = holder.scope().child<Surface>(std::string("inspector/editor/qualifier/") + face.name);
    Surface::Props props;
    props.id = std::string("inspector/editor/qualifier/") + face.name;
    props.label = face.label;
    props.mode = SurfaceMode::Endless;
    props.width = face.width;
    props.height = face.height;
    // The raw position, which for a cyclic range or a wide feather may lie outside 0 to 1. Only
    // the placement further down is wrapped or clamped, so a drag starts from the real value.
    props.x = handle_position(shown, face.handle);
    // The inner width is the axis, so the value follows the pointer one to one.
    props.inset = (face.width - kAxis) / 2;
    props.disabled = still;
    props.edit_group = c.edit_group;
    const bool feather = face.width < 7;
    props.painter = std::make_shared<ov_ui::surface::SurfacePainter>(
        [feather](QPainter& painter, const QRectF& b) { paint_handle(painter, b, feather); });
    // The handle is copied by name into the closure, so each surface reports its own part of the
    // window and not just a position.
    props.on_change = listen([state, source, h = face.handle](const SurfaceEvent& event) {
      qualifier_handle_event(*state, source, h, event);
    });
    handle.set(std::move(props));
    // Centre minus half the width. An edge at 0.25 is centred on 10 + 66 = 76, so its left side is
    // 72.5, which rounds to 73 because widgets sit on whole pixels.
    const double left = 10 + display_position(shown, handle_position(shown, face.handle)) * kAxis - face.width / 2;
    handle.move(int(std::round(left)), int(std::round(face.top)));
    // Keeps the handle above the graph, so a press on it goes to the handle and not to the graph's
    // own picking.
    handle.raise();
  }
  holder.scope().end();

  auto& axis = inner.child<Box>("inspector/editor/qualifier/axis", QBoxLayout::LeftToRight, 4);
  axis.scope().begin();
  const DeckFont axis_font{9, 500, 100, false};
  // Hue keying changes the axis, the fields and their units; the other modes show the limits of
  // the qualifier's domain.
  const bool hue = mode == ov_model::kHueKeying;
  deck_text(axis.scope(), "inspector/editor/qualifier/axis/low",
            hue ? QStringLiteral("0\u00b0") : numeric_string(q.domain.min), axis_font, quiet_ink(c.dark));
  spacer(axis.scope(), 0);
  deck_text(axis.scope(), "inspector/editor/qualifier/axis/name", hue ? "Hue" : "Signal level", axis_font,
            quiet_ink(c.dark));
  spacer(axis.scope(), 1);
  deck_text(axis.scope(), "inspector/editor/qualifier/axis/high",
            hue ? QStringLiteral("360\u00b0") : numeric_string(q.domain.max), axis_font, quiet_ink(c.dark));
  axis.scope().end();

  // In mode 0 the fields are left out rather than disabled, as their values have no effect on the
  // full range.
  if (mode != 0) {
    auto& row = inner.child<Box>("inspector/editor/qualifier/fields", QBoxLayout::LeftToRight, 10);
    row.scope().begin();
    if (hue) {
      // The hue is stored in degrees already, hence the scale of 1. Width is a fraction of the
      // whole circle and feather of half of it: 0.1 reads as 36 and 18 degrees.
      qualifier_field(c, row.scope(), source, "feedbackKeyHue", "Hue", 1, "\u00b0");
      qualifier_field(c, row.scope(), source, "feedbackKeyTolerance", "Width", 360, "\u00b0");
      qualifier_field(c, row.scope(), source, fields[2], "Feather", 180, "\u00b0");
    } else {
      // The first three fields are low, high and softness in that order, shown in their own units.
      // The fourth is the invert flag used below.
      qualifier_field(c, row.scope(), source, fields[0], "Low", 1, "");
      qualifier_field(c, row.scope(), source, fields[1], "High", 1, "");
      qualifier_field(c, row.scope(), source, fields[2], "Feather", 1, "");
    }
    spacer(row.scope(), 0);
    row.scope().end();
    if (source.kind == QualifierSource::Kind::RingingWindow) {
      auto& mix = inner.child<Box>("inspector/editor/qualifier/mix", QBoxLayout::LeftToRight, 10);
      mix.scope().begin();
      deck_text(mix.scope(), "inspector/editor/qualifier/mix/caption", "WINDOW MIX", DeckFont{8, 650, 115, false},
                quiet_ink(c.dark));
      // The mix is the last of the source's keys, the same one qualifier_row asks for its
      // activation hint. A stored 0.5 reads as 50%.
      qualifier_field(c, mix.scope(), source, source.keys().back(), "", 100, "%");
      spacer(mix.scope(), 0);
      mix.scope().end();
    }
  }

  // The text follows the mode alone, so an inactive qualifier with a mode chosen still shows the
  // dragging help.
  wrapped_text(inner, "inspector/editor/qualifier/help",
               mode == 0 ? "The full range is selected."
                         : "Drag the band or its handles. Feather handles are linked. Hold Alt for fine control.",
               DeckFont{10, 400, 100, false}, quiet_ink(c.dark));

  auto& keys = inner.child<Box>("inspector/editor/qualifier/keys", QBoxLayout::LeftToRight, 8);
  keys.scope().begin();
  auto& invert = keys.scope().child<ov_ui::deck::keys::CheckKey>("inspector/editor/qualifier/invert");
  ov_ui::deck::keys::CheckKey::Props invert_props;
  invert_props.id = "inspector/editor/qualifier/invert";
  invert_props.label = "Invert";
  // The flag is an ordinary numeric parameter, so anything other than 0 counts as inverted; the
  // handler writes back exactly 1 or 0.
  invert_props.checked = model.value(fields[3], false) != 0;
  invert_props.disabled = mode == 0 || !q.active;
  // The key is copied into the closure, because the list of fields is local and ends with this
  // function.
  invert_props.on_change = [state, source, key = fields[3]](bool on) {
    state->dispatch(ov_model::intent::Inspector{
        ov_model::intent::inspector::EditQualifier{source, {{key, on ? 1.0 : 0.0}}, "invert", false}});
  };
  invert.set(std::move(invert_props));
  spacer(keys.scope(), 0);
  // Stays enabled in every mode and for an inactive qualifier, so stored values can be reset even
  // while the graph cannot be dragged.
  editor_button(keys.scope(), state, "inspector/editor/reset", "Reset", std::nullopt, false, [state, source] {
    state->dispatch(ov_model::intent::Inspector{ov_model::intent::inspector::ResetQualifier{source, false}});
  });
  keys.scope().end();
  // The content closes before the plate that holds it, the reverse of the order in which they were
  // begun.
  inner.end();
  column.end();
}

}  // namespace ov_views::shell::inspector::editors
