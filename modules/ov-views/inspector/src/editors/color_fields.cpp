// Scalar rails, the colour fields of one colour and the button that opens
// them.
#include <QPointer>
#include <cmath>

#include "editor_parts.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/hex_entry/hex_entry.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/rack/panel_button.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_views/shell/inspector/cells.h"
#include "panel_parts.h"

namespace ov_views::shell::inspector::editors {

using ov_ui::deck::DeckFont;
using ov_ui::numeric_entry::NumericEntry;
using ov_ui::numeric_entry::NumericEntryEvent;
using ov_ui::surface::Surface;
using ov_ui::surface::SurfaceMode;

namespace {

// An unknown key throws here, because the descriptor and the value array can only be read with a
// real id. ControlsState's shown-value lookup, by contrast, gives 0 for such a key.
ov_schema::ParamId required_param(const std::string& key, const char* what) {
  const auto id = ov_schema::ParamId::from_key(key);
  if (!id) throw std::logic_error(what);
  return *id;
}

QString fixed2(double value) { return QString::number(value, 'f', 2); }

// The field: saturation grows to the right, value falls downwards.
void paint_sv_field(QPainter& painter, const QRectF& b, double hue) {
  // At least two columns, since the saturation of a column is j / (n - 1); a single one would
  // divide by zero.
  const int n = std::max(int(std::ceil(b.width())), 2);
  // Dividing by 31 over 32 rows makes the top row exactly value 1 and the bottom row exactly 0.
  // The extra half unit on each cell overlaps its neighbour, so rounding leaves no seams.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < 32; ++i)
      painter.fillRect(QRectF(b.left() + b.width() * j / n, b.top() + b.height() * i / 32, b.width() / n + 0.5,
                              b.height() / 32 + 0.5),
                       hsv_color(hue, double(j) / (n - 1), 1 - i / 31.0));
}

void paint_hue_strip(QPainter& painter, const QRectF& b, double lo, double span) {
  // As in the field, two slices at least keep the division by n - 1 valid, and the last slice
  // lands on lo + span: from -180 over 360 the strip runs to 180.
  const int n = std::max(int(std::ceil(b.width())), 2);
  for (int i = 0; i < n; ++i)
    painter.fillRect(QRectF(b.left() + b.width() * i / n, b.top(), b.width() / n + 0.5, b.height()),
                     hue_color(lo + span * i / (n - 1)));
}

// The value marker drawn on a strip or a field.
void paint_marker(QPainter& painter, const QRectF& b, double x, std::optional<double> y) {
  painter.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
  painter.setBrush(Qt::NoBrush);
  // Positions are fractions of the area and are clamped, so a value outside its range draws at the
  // edge. The y fraction counts upwards from the bottom: 1 is the top. Without y the marker is an
  // upright bar, centred on x.
  const double px = b.left() + std::clamp(x, 0.0, 1.0) * b.width();
  if (y) {
    painter.drawEllipse(QPointF(px, b.bottom() - std::clamp(*y, 0.0, 1.0) * b.height()), 5, 5);
  } else {
    painter.drawRect(QRectF(px - 2, b.top() + 1, 4, b.height() - 2));
  }
}

}  // namespace

std::shared_ptr<ov_ui::surface::SurfaceCallback> listen(std::function<void(const SurfaceEvent&)> listener) {
  return std::make_shared<ov_ui::surface::SurfaceCallback>(std::move(listener));
}

QColor hsv_color(double hue, double saturation, double value) {
  const ov_model::Rgb rgb = ov_model::hsv_to_rgb(hue, saturation, value);
  return QColor::fromRgbF(float(rgb.r), float(rgb.g), float(rgb.b));
}

QColor hue_color(double hue) { return hsv_color(hue, 1, 1); }

// The range and the value come from the parameter itself in its own units; scale, unit and display
// text only shape what is shown. Callers get event.value passed on as it is and treat it as the
// parameter's own unit.
void parameter_entry(const Context& c, ov_ui::ElementScope& scope, const std::string& id, const QString& label,
                     ov_schema::ParamId param, const EntryFace& face, std::function<void(double)> commit) {
  const Model& model = c.state.model();
  const auto& desc = model.core->descriptor(param);
  auto& entry = scope.child<NumericEntry>(id);
  NumericEntry::Props props;
  props.id = id;
  props.label = label;
  props.range = {desc.minimum, desc.maximum};
  props.value = model.values[ov_model::index(param)];
  props.scale = face.scale;
  // The unit is trimmed only for this property; the display text built by the caller keeps any
  // spacing.
  props.unit = face.unit.trimmed().toStdString();
  props.display_text = face.display;
  props.disabled = is_inactive(model, param);
  props.edit_group = c.edit_group;
  props.width = face.width;
  props.height = face.height;
  props.font_size = face.font_size;
  props.on_event = [commit = std::move(commit)](const NumericEntryEvent& event) {
    // Other kinds of event are ignored, so the model changes only when an entry is committed.
    if (event.kind == NumericEntryEvent::Kind::Committed) commit(event.value);
  };
  entry.set(std::move(props));
}

ov_ui::rack::PanelButton& editor_button(ov_ui::ElementScope& scope, ControlsState* state, const std::string& id,
                                        const QString& label, std::optional<bool> lit, bool disabled,
                                        std::function<void()> action) {
  auto& button = scope.child<ov_ui::rack::PanelButton>(id);
  ov_ui::rack::PanelButton::Props props;
  props.id = id;
  props.label = label;
  props.on = lit;
  props.disabled = disabled;
  // The raw pointer means the state must outlive the button. Feedback passes through
  // ControlsState::play, which stays silent under a modal or after the host has shut down.
  props.on_feedback = [state](ov_ui::rack::ButtonEvent) { state->play(2); };
  props.on_click = std::move(action);
  button.set(std::move(props));
  return button;
}

// Draws one parameter as a strip, optionally with a label and numeric entry above it. Both
// controls edit the same parameter and take their position from the model at each render.
void scalar_rail(const Context& c, ov_ui::ElementScope& scope, const std::string& key, bool with_entry) {
  const ov_schema::ParamId id = required_param(key, "scalar key");
  const Model& model = c.state.model();
  const auto& desc = model.core->descriptor(id);
  const double lo = desc.minimum, span = desc.maximum - desc.minimum;
  const double v = model.values[ov_model::index(id)];
  const bool inactive = is_inactive(model, id);
  // The callbacks run after this call has returned, so they capture this pointer by value and
  // never the context reference.
  ControlsState* state = &c.state;

  auto& block = scope.child<Box>("inspector/editor/" + key + "/block", QBoxLayout::TopToBottom, 4);
  block.scope().begin();
  if (with_entry) {
  auto& line = block.scope().child<Box>("inspector/editor/" + key + "/line", QBoxLayout::LeftToRight, 8);
  line.scope().begin();
  printed_label(line.scope(), "inspector/editor/" + key + "/label", QString::fromStdString(desc.label), c.dark);
  spacer(line.scope(), 0);
  const std::string suffix = unit(key);
  parameter_entry(c, line.scope(), "inspector/editor/" + key + "/numeric", QString::fromStdString(desc.label), id,
                  {1, QString::fromStdString(suffix), fixed2(v) + QString::fromStdString(suffix)},
                  [state, id](double x) { state->dispatch(ov_model::intent::EditParameter{x, id}); });
  line.scope().end();
  }

  auto& rail = block.scope().child<Surface>("inspector/editor/" + key + "/rail");
  Surface::Props rail_props;
  rail_props.id = "inspector/editor/" + key + "/rail";
  rail_props.label = desc.label;
  rail_props.mode = SurfaceMode::Strip;
  rail_props.width = 260;
  rail_props.height = 24;
  // Maps the value to a fraction, which on_change maps back. For a range of -10 to 30, a value of
  // 0 sits at 10 / 40 = 0.25, and 0.25 * 40 - 10 gives 0 again. An empty range would divide by
  // zero, so it sits at 0.
  rail_props.x = span > 0 ? (v - lo) / span : 0;
  rail_props.disabled = inactive;
  rail_props.edit_group = c.edit_group;
  rail_props.painter = std::make_shared<ov_ui::surface::SurfacePainter>(
      [x = rail_props.x, dark = c.dark](QPainter& painter, const QRectF& b) {
        painter.fillRect(b, dark ? QColor(24, 24, 26) : QColor(58, 58, 60));
        painter.fillRect(QRectF(b.left(), b.top(), b.width() * std::clamp(x, 0.0, 1.0), b.height()),
                         selection_accent(0.55f));
        paint_marker(painter, b, x, std::nullopt);
      });
  rail_props.on_change = listen([state, id, key, lo, span](const SurfaceEvent& event) {
    // Every event goes to bracket first, whatever its kind and before any edit is sent; only
    // Change events edit the parameter.
    bracket(*state, "rail:" + key, event);
    if (event.kind == SurfaceEvent::Kind::Change) state->dispatch(ov_model::intent::EditParameter{lo + event.x * span, id});
  });
  rail.set(std::move(rail_props));
  block.scope().end();
}

// Shows one colour as a field, a hue strip, three numeric channels and a hex entry. They all write
// through set_color, passing nullopt for the channels they don't touch, and read the same three
// parameters. The hue parameter alone decides whether the whole set is disabled.
void color_fields(const Context& c, ov_ui::ElementScope& scope, const ov_model::ColorSource& source) {
  const ov_schema::ParamId hue_id = required_param(source.hue_key, "color hue key");
  const Model& model = c.state.model();
  const double h = model.value(source.hue_key, false);
  const double s = model.value(source.saturation_key, false);
  const double v = model.value(source.value_key, false);
  const bool inactive = is_inactive(model, hue_id);
  ControlsState* state = &c.state;
  const std::string& hue_key = source.hue_key;

  auto& column = scope.child<Box>("inspector/editor/" + hue_key + "/fields", QBoxLayout::TopToBottom, 10);
  auto& inner = column.scope();
  inner.begin();

  // Called only during this render, so capturing by reference is fine here. The callbacks handed
  // to it live longer and therefore capture copies. Ids are built from the hue key, so two colours
  // stay apart as long as their hue keys differ.
  const auto surface = [&](const std::string& suffix, const char* label, SurfaceMode mode, float height, double x,
                           double y, std::shared_ptr<ov_ui::surface::SurfacePainter> painter,
                           std::function<void(const SurfaceEvent&)> on_change) {
    auto& field = inner.child<Surface>("inspector/editor/" + hue_key + suffix);
    Surface::Props props;
    props.id = "inspector/editor/" + hue_key + suffix;
    props.label = label;
    props.mode = mode;
    props.width = 260;
    props.height = height;
    props.x = x;
    props.y = y;
    props.disabled = inactive;
    props.edit_group = c.edit_group;
    props.painter = std::move(painter);
    props.on_change = listen(std::move(on_change));
    field.set(std::move(props));
  };
  // The horizontal position is saturation and the vertical one value, matching how the field and
  // its marker are painted. Hue is passed as nullopt, so a drag in the field doesn't set it.
  surface("/sv", "Saturation and value", SurfaceMode::Pad, 130, s, v,
          std::make_shared<ov_ui::surface::SurfacePainter>([h, s, v](QPainter& painter, const QRectF& b) {
            paint_sv_field(painter, b, h);
            paint_marker(painter, b, s, v);
          }),
          [state, source](const SurfaceEvent& event) {
            bracket(*state, "color:" + source.hue_key, event);
            if (event.kind == SurfaceEvent::Kind::Change) set_color(*state, source, std::nullopt, event.x, event.y);
          });
  // The strip spans -180 to 180 degrees: a hue of 90 sits at 270 / 360 = 0.75, and the callback
  // turns 0.75 back into 0.75 * 360 - 180 = 90. It brackets under the same key as the field, since
  // both edit one colour.
  surface("/hue", "Hue", SurfaceMode::Strip, 24, (h + 180) / 360, 0,
          std::make_shared<ov_ui::surface::SurfacePainter>([h](QPainter& painter, const QRectF& b) {
            paint_hue_strip(painter, b, -180, 360);
            paint_marker(painter, b, (h + 180) / 360, std::nullopt);
          }),
          [state, source](const SurfaceEvent& event) {
            bracket(*state, "color:" + source.hue_key, event);
            if (event.kind == SurfaceEvent::Kind::Change)
              set_color(*state, source, event.x * 360 - 180, std::nullopt, std::nullopt);
          });

  // key is a reference into source and is valid only during this call. The commit callback below
  // therefore keeps the index and a copy of source, not the Channel.
  struct Channel {
    const std::string& key;
    const char* name;
    double scale;
    const char* unit;
  };
  const Channel channels[] = {{source.hue_key, "Hue", 1, "\u00b0"},
                              {source.saturation_key, "Saturation", 100, "%"},
                              {source.value_key, "Value", 100, "%"}};
  auto& row = inner.child<Box>("inspector/editor/" + hue_key + "/channels", QBoxLayout::LeftToRight, 6);
  row.scope().begin();
  for (std::size_t i = 0; i < 3; ++i) {
    const Channel& channel = channels[i];
    const ov_schema::ParamId id = required_param(channel.key, "channel key");
    const double u = model.values[ov_model::index(id)];
    auto& cell = row.scope().child<Box>("inspector/editor/" + channel.key + "/channel", QBoxLayout::TopToBottom, 3);
    cell.scope().begin();
    printed_label(cell.scope(), "inspector/editor/" + channel.key + "/name", channel.name, c.dark);
    // Saturation and value are stored as fractions and shown as percentages: 0.5 with scale 100
    // reads "50.00%". Hue has scale 1 and is shown in degrees as stored.
    parameter_entry(c, cell.scope(), "inspector/editor/" + channel.key + "/numeric", channel.name, id,
                    {channel.scale, QString::fromUtf8(channel.unit), fixed2(u * channel.scale) + QString::fromUtf8(channel.unit)},
                    [state, source, i](double x) {
                      // Exactly one argument is filled: for i = 1 only the saturation is set,
                      // while hue and value are passed as nullopt.
                      set_color(*state, source, i == 0 ? std::optional(x) : std::nullopt,
                                i == 1 ? std::optional(x) : std::nullopt, i == 2 ? std::optional(x) : std::nullopt);
                    });
    cell.scope().end();
  }
  row.scope().end();

  auto& hex = inner.child<ov_ui::hex_entry::HexEntry>("inspector/editor/" + hue_key + "/hex");
  ov_ui::hex_entry::HexEntry::Props hex_props;
  hex_props.id = "inspector/editor/" + hue_key + "/hex";
  hex_props.text = QString::fromStdString(hex_text(h, s, v));
  hex_props.disabled = inactive;
  hex_props.edit_group = c.edit_group;
  hex_props.on_change = [state, source](std::uint32_t rgb) {
    // The hue is read from the model when the entry changes, not taken from the h of this render.
    // A grey such as 808080 has no hue of its own, so the present one is supplied.
    const ov_model::Hsv hsv = hex_to_hsv(rgb, state->model().value(source.hue_key, false));
    set_color(*state, source, hsv.hue, hsv.saturation, hsv.value);
  };
  hex.set(std::move(hex_props));

  // Only this colour gets the extra choice. The control needs its parameter to exist; the note
  // below is shown either way.
  if (hue_key == "keyChromaHue") {
    if (const auto match = ov_schema::ParamId::from_key("keyChromaMatch")) {
      const auto& desc = model.core->descriptor(*match);
      auto& choice = inner.child<ov_ui::rack::RackChoice>("inspector/keyChromaMatch/control");
      ov_ui::rack::RackChoice::Props props;
      props.id = "inspector/keyChromaMatch/control";
      props.label = QString::fromStdString(desc.label);
      for (std::uint32_t i = 0; i < desc.options.size(); ++i)
        props.options.push_back({QString::fromStdString(desc.options[i]), {}, {}, i});
      // Each option's value is its index, so the stored double is rounded to the nearest one: 1.6
      // selects option 2. Negative numbers are raised to 0 before the cast, which would be
      // undefined for them.
      props.selected = std::uint32_t(std::max(0.0, std::round(model.values[ov_model::index(*match)])));
      props.disabled = inactive;
      const ov_schema::ParamId m = *match;
      props.on_change = [state, m](std::uint32_t value) {
        state->dispatch(ov_model::intent::EditParameter{double(value), m});
      };
      choice.set(std::move(props));
    }
    wrapped_text(inner, "inspector/editor/keyChromaMatch/note",
                 "Hue match ignores saturation and value. Editing either switches to Full color.",
                 DeckFont{10, 400, 100, false}, secondary_ink(c.dark));
  }
  inner.end();
}

// Shows the label and the hex text of the current colour on a button that opens the editor. The
// button is built here because its click handler needs the widget itself as the anchor.
void color_row(const Context& c, ov_ui::ElementScope& scope, const ov_model::ColorSource& source) {
  const ov_schema::ParamId hue_id = required_param(source.hue_key, "color hue key");
  const Model& model = c.state.model();
  const std::string id = "inspector/" + source.hue_key + "/picker";
  auto& button = scope.child<ov_ui::rack::PanelButton>(id);
  ov_ui::rack::PanelButton::Props props;
  props.id = id;
  props.label = QString::fromStdString(source.label + " \u00b7 " +
                                       hex_text(model.value(source.hue_key, false),
                                                model.value(source.saturation_key, false),
                                                model.value(source.value_key, false)));
  props.disabled = is_inactive(model, hue_id);
  ControlsState* state = &c.state;
  // A QPointer becomes null when its widget is destroyed, so a click handled after that opens
  // nothing instead of using a dangling reference.
  const QPointer<QWidget> opener(&button);
  props.on_feedback = [state](ov_ui::rack::ButtonEvent) { state->play(2); };
  props.on_click = [opener, state, source] {
    if (opener) open(*state, source, opener_anchor(*opener));
  };
  button.set(std::move(props));
}

}  // namespace ov_views::shell::inspector::editors
