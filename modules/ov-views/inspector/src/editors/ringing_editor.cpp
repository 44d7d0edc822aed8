// The Bent stage's editor: up to three ringing bands with their header,
// band row, main controls, window row and sections, the coupling, the six
// bent categories; and the hue editor of a band's coloured ringing.
#include <QPointer>
#include <cmath>
#include <set>

#include "controls_parts.h"
#include "editor_parts.h"
#include "ov_model/model/inspector_order.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_views/shell/inspector/comparisons.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "panel_parts.h"

namespace ov_views::shell::inspector::editors {

using ov_model::inspector::ringing_key;
using ov_ui::deck::DeckFont;
using ov_ui::surface::Surface;
using ov_ui::surface::SurfaceMode;

namespace {

// One row of the table below. The name serves as the section's title and also goes into its
// section id and element ids, so renaming a category changes those ids too.
struct BentCategory {
  const char* name;
  const char* description;
  std::vector<std::string> keys;
};

// Built once, on the first call, and then shared by reference. Sections appear in table order.
// ringing() also counts every key listed here as placed, so a Bent parameter missing from this
// table and the band fields falls through to the leftover grid at the end.
const std::vector<BentCategory>& bent_categories() {
  static const std::vector<BentCategory> categories{
      {"Overdrive", "Gain and clipping", {"drive", "bendBoost", "overload", "driveBias", "clipMode", "clipLow", "clipHigh"}},
      {"Echo", "Delayed repeats and smears", {"echo", "echoDelay", "smear", "echoTaps", "echoTapDecay"}},
      {"Folds & Contours", "Repeated folds in signal voltage", {"folds", "foldShift"}},
      {"Color interference", "Picture detail and phase errors in the color decoder", {"crossColor", "burstJitter"}},
      {"Circuit motion", "Modulate the processor\u2019s drive and delay", {"lfoRate", "lfoDepth"}},
      {"Clarity", "Shape contrast within the picture", {"clarity", "clarityLine", "claritySoft"}},
  };
  return categories;
}

// Joins each field name with the band number through ringing_key and keeps the keys that name a
// parameter. An unknown field is dropped silently, so a misspelt name costs a control without
// raising an error.
std::vector<ParamId> band_params(std::uint64_t band, std::initializer_list<const char*> fields) {
  std::vector<ParamId> params;
  for (const char* field : fields)
    if (const auto id = ParamId::from_key(ringing_key(field, band))) params.push_back(*id);
  return params;
}

// The same lookup for keys that carry no band number, with the same silent skipping of unknown
// keys. Order follows the input, which sets the order handed to the control grid.
std::vector<ParamId> key_params(const std::vector<std::string>& keys) {
  std::vector<ParamId> params;
  for (const std::string& key : keys)
    if (const auto id = ParamId::from_key(key)) params.push_back(*id);
  return params;
}

// Checks that the key exists before asking the model for it; a key that names no parameter reads
// as 0, which callers treat as off.
double shown_or_zero(const Model& model, const std::string& key) {
  return ParamId::from_key(key) ? model.value(key, false) : 0;
}

// One collapsible section: its key, and its body while open.
void ringing_section(const Context& c, ov_ui::ElementScope& scope, const std::string& title,
                     std::optional<std::uint64_t> band, const std::vector<ParamId>& params,
                     const std::function<void(ov_ui::ElementScope&)>& body) {
  const Model& model = c.state.model();
  // Band 2 with the title "Color" gives "Bent:Band2:Color", while a section without a band gives
  // "Bent:Echo". The band number in the id lets each band keep its own open or closed state.
  const std::string section_id =
      band ? "Bent:Band" + std::to_string(*band) + ":" + title : "Bent:" + title;
  // Two separate tests run over the parameters: the count feeds the number in the label and the
  // open state, while the mark needs a single parameter that differs from the look.
  std::size_t changed = 0;
  bool marked = false;
  for (const ParamId id : params) {
    if (counts_as_changed(model, id)) ++changed;
    marked = marked || differs_from_look(model, id);
  }
  const bool is_open = c.state.is_section_open(section_id, changed, c.state.open_section_ids());
  auto& column = scope.child<Box>("inspector/ringing/section/" + section_id, QBoxLayout::TopToBottom, 12);
  column.scope().begin();
  const std::string key_id = "inspector/section/" + section_id;
  auto& key = column.scope().child<ov_ui::deck::keys::Key>(key_id);
  ov_ui::deck::keys::Key::Props props;
  props.id = key_id;
  // With two changed parameters and the mark set, "Echo" reads "ECHO  2 •". A count of zero is
  // left out, and the accessible label keeps the plain title.
  props.label = QString::fromStdString(title).toUpper() + (changed > 0 ? QStringLiteral("  %1").arg(changed) : QString()) +
                (marked ? QStringLiteral(" \u2022") : QString());
  props.accessible_label = QString::fromStdString(title);
  props.icon = is_open ? ov_ui::deck::glyph::GlyphKind::ChevronDown : ov_ui::deck::glyph::GlyphKind::ChevronRight;
  props.compact = true;
  // The click handler runs after this function has returned, so it copies a pointer to the state
  // and does not hold on to the context reference.
  ControlsState* state = &c.state;
  props.on_click = [state, section_id, is_open] {
    state->play(2);
    // The handler asks for the opposite of what was drawn. is_open is fixed when the handler is
    // made, so the section must be built again before a further click can reverse it.
    state->set_sections_open(section_id, !is_open);
  };
  key.set(std::move(props));
  // The body is called here or not at all, before this function returns. Callers may therefore
  // pass a lambda that captures their locals by reference.
  if (is_open) body(column.scope());
  column.scope().end();
}

}  // namespace

// Builds a swatch, a label, a number entry and a hue strip for one parameter. The entry and the
// strip both write through the same EditParameter intent. Unlike band_params, an unknown key
// throws here, because there is no control to fall back on.
void ringing_hue(const Context& c, ov_ui::ElementScope& scope, std::uint64_t band, const std::string& field,
                 const std::string& label) {
  const std::string k = ringing_key(field, band);
  const auto id = ParamId::from_key(k);
  if (!id) throw std::logic_error("ring hue key");
  const Model& model = c.state.model();
  const auto& desc = model.core->descriptor(*id);
  const double v = model.values[ov_model::index(*id)];
  const bool inactive = is_inactive(model, *id);
  const double lo = desc.minimum, span = desc.maximum - desc.minimum;
  ControlsState* state = &c.state;
  const ParamId param = *id;

  // Learnable as the hue parameter.
  auto& learn = scope.child<Box>("inspector/" + k + "/learn", QBoxLayout::TopToBottom, 0);
  learn.scope().begin();
  auto& block = learn.scope().child<Box>("inspector/" + k + "/hue", QBoxLayout::TopToBottom, 6);
  ov_ui::deck::set_tooltip(block, QString::fromStdString(inactive ? desc.activation_hint : desc.hint));
  block.scope().begin();
  auto& line = block.scope().child<Box>("inspector/" + k + "/line", QBoxLayout::LeftToRight, 8);
  line.layout().setAlignment(Qt::AlignVCenter);
  line.scope().begin();
  line.scope().child<Canvas>("inspector/" + k + "/swatch").set(22, 20, [v](QPainter& painter, const QRectF& b) {
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1));
    painter.setBrush(hue_color(v));
    painter.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  });
  deck_text(line.scope(), "inspector/" + k + "/label", QString::fromStdString(label).toUpper(),
            DeckFont{9, 650, 115, false}, secondary_ink(c.dark));
  spacer(line.scope(), 0);
  modulation_hook(c.view, line.scope(), param);
  parameter_entry(c, line.scope(), "inspector/" + k + "/numeric", QString::fromStdString(label), param,
                  {1, QStringLiteral("\u00b0"), QString::number(v, 'f', 3) + QStringLiteral("\u00b0"), 76, 22, 11},
                  [state, param](double x) { state->dispatch(ov_model::intent::EditParameter{x, param}); });
  line.scope().end();

  auto& rail = block.scope().child<Surface>("inspector/" + k + "/rail");
  Surface::Props rail_props;
  rail_props.id = "inspector/" + k + "/rail";
  rail_props.label = label;
  rail_props.mode = SurfaceMode::Strip;
  rail_props.width = 260;
  rail_props.height = 24;
  // Maps the value to a position from 0 to 1 along the strip: with limits of 0 and 360, a hue of
  // 90 sits at 0.25. An empty range gives 0 in place of a division by zero.
  rail_props.x = span > 0 ? (v - lo) / span : 0;
  rail_props.disabled = inactive;
  rail_props.edit_group = c.edit_group;
  rail_props.painter = std::make_shared<ov_ui::surface::SurfacePainter>(
      [lo, span, x = rail_props.x](QPainter& painter, const QRectF& b) {
        // At least two columns, since the colour step divides by n - 1. The first column then
        // shows the minimum and the last one the maximum. Each column is drawn half a unit wider
        // than its share so that no gaps show between neighbours.
        const int n = std::max(int(std::ceil(b.width())), 2);
        for (int i = 0; i < n; ++i)
          painter.fillRect(QRectF(b.left() + b.width() * i / n, b.top(), b.width() / n + 0.5, b.height()),
                           hue_color(lo + span * i / (n - 1)));
        painter.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
        // The marker is 4 units wide and centred on the value: on a strip 200 wide, 0.25 spans 48
        // to 52. Clamping pins a value outside the limits to the nearer end.
        painter.drawRect(QRectF(b.left() + std::clamp(x, 0.0, 1.0) * b.width() - 2, b.top() + 1, 4, b.height() - 2));
      });
  rail_props.on_change = listen([state, param, k, lo, span](const SurfaceEvent& event) {
    // Events of every kind reach bracket first, under an id that holds the parameter key, so the
    // two hue strips of a band use different ids.
    bracket(*state, "ring-color:" + k, event);
    // Reverses the mapping used for the marker: with limits of 0 and 360, a position of 0.25
    // writes 90.
    if (event.kind == SurfaceEvent::Kind::Change) state->dispatch(ov_model::intent::EditParameter{lo + event.x * span, param});
  });
  rail.set(std::move(rail_props));
  block.scope().end();
  learn.scope().end();
  (void)midi_ui::learnable::midi_learnable(&learn, state->host(), ov_midi::binding::target::Parameter{k});
}

// Declares the whole editor between one begin and end. The band controls show a single band, s,
// while the coupling and the bent categories belong to no band. How many bands exist decides the
// layout: one band puts the add button in the header, and two or more bring a row of tabs.
void ringing(const Context& c, ov_ui::ElementScope& scope) {
  const Model& model = c.state.model();
  ControlsState* state = &c.state;
  const auto bands = ringing_bands(model);
  const std::size_t n = bands.size();
  // Everything below uses this result and not the stored ringing_band, so the header, tabs,
  // controls and handlers agree on one band.
  const std::uint64_t s = shown_band(model, c.state.ringing_band);
  const bool on = shown_or_zero(model, ringing_key("Enabled", s)) > 0;
  // 0: no band is soloed.
  const std::uint64_t solo = model.ringing_solo ? model.ringing_solo_band : 0;
  const std::string sn = std::to_string(s);
  // The lowest free number of 2 and 3: bands 1 and 3 give 2, bands 1 and 2 give 3. With both taken
  // it stays empty and no add button is drawn. Band 1 is never offered.
  std::optional<std::uint64_t> to_add;
  for (std::uint64_t b : {2, 3})
    if (!to_add && std::find(bands.begin(), bands.end(), b) == bands.end()) to_add = b;

  auto& column = scope.child<Box>("inspector/ringing", QBoxLayout::TopToBottom, 16);
  auto& inner = column.scope();
  inner.begin();
  // Called from the header when there is one band and from the tab row otherwise, so its fixed
  // element id is used at most once per pass. The click handler copies the band number, as to_add
  // is gone by the time of a click.
  const auto add_button = [&](ov_ui::ElementScope& row) {
    if (!to_add) return;
    auto& add = row.child<ov_ui::rack::PanelButton>("inspector/ringing/add");
    ov_ui::rack::PanelButton::Props props;
    props.id = "inspector/ringing/add";
    props.label = n == 1 ? QStringLiteral("+ Band") : QStringLiteral("+");
    props.accessible_label = QStringLiteral("Add ringing band");
    props.help = QStringLiteral("Add an independent ringing band (up to three)");
    props.role = ov_ui::a11y::Role::Button;
    props.on_feedback = [state](ov_ui::rack::ButtonEvent) { state->play(2); };
    props.on_click = [state, b = *to_add] { add_band(*state, b); };
    add.set(std::move(props));
  };

  auto& header = inner.child<Box>("inspector/ringing/header", QBoxLayout::LeftToRight, 6);
  header.layout().setAlignment(Qt::AlignVCenter);
  header.scope().begin();
  deck_text(header.scope(), "inspector/ringing/caption", "RINGING", DeckFont{9, 650, 115, false}, caption_ink(c.dark));
  spacer(header.scope(), 0);
  // A single band that is on needs no switch. A single band that is off still gets one, or there
  // would be no button here to turn it back on.
  if (n >= 2 || !on) {
    auto& button = editor_button(header.scope(), state, "inspector/ringing/enabled", "On", on, false,
                                 [state, s, on] { ringing_on(*state, s, on); });
    ov_ui::deck::set_tooltip(button, QString::fromStdString("Enable or bypass Band " + sn + " without changing its settings"));
  }
  if (n >= 2) {
    // Lit only when the soloed band is the one on view. With Band 2 soloed and Band 1 shown, the
    // button stays unlit and the notice further down names Band 2.
    const bool lit = solo != 0 && solo == s;
    auto& button = editor_button(header.scope(), state, "inspector/ringing/solo", "Solo", lit, !on,
                                 [state, s, lit] { ringing_solo(*state, s, lit); });
    ov_ui::deck::set_tooltip(button, QString::fromStdString("Preview only Band " + sn + ". Saved looks and exports keep every band."));
  }
  if (n == 1) add_button(header.scope());
  header.scope().end();

  if (n >= 2) {
    auto& row = inner.child<Box>("inspector/ringing/bands", QBoxLayout::LeftToRight, 6);
    row.layout().setAlignment(Qt::AlignVCenter);
    row.scope().begin();
    // Becomes null when the view is destroyed, so the tab, menu and remove handlers that test it
    // do nothing if they fire later.
    const QPointer<Controls> self(&c.view);
    for (const std::uint64_t k : bands) {
      const std::string tooltip = "Edit Band " + std::to_string(k) + (k >= 2 ? "; right-click to remove" : "");
      auto& tab = row.scope().child<Box>("inspector/ringing/band/" + std::to_string(k), QBoxLayout::LeftToRight, 0);
      tab.setObjectName(QString::fromStdString("inspector/ringing/band/" + std::to_string(k)));
      ov_ui::deck::set_tooltip(tab, QString::fromStdString(tooltip));
      on_right_press(tab, [self, state, k](QPointF at) {
        if (self) state->open_menu(menu_target::RingingBand{k, {at.x(), at.y()}});
      });
      tab.scope().begin();
      auto& select = tab.scope().child<ov_ui::rack::PanelButton>("inspector/ringing/select/" + std::to_string(k));
      ov_ui::rack::PanelButton::Props props;
      props.id = "inspector/ringing/select/" + std::to_string(k);
      props.label = QStringLiteral("Band %1").arg(k);
      props.on = k == s;
      props.value_text = k == s ? QStringLiteral("Selected") : QStringLiteral("Not selected");
      props.help = QString::fromStdString(tooltip);
      props.on_feedback = [state](ov_ui::rack::ButtonEvent) { state->play(2); };
      props.on_click = [self, state, k] {
        if (self) select_band(*state, k);
      };
      select.set(std::move(props));
      tab.scope().end();
    }
    spacer(row.scope(), 0);
    // Band 1 gets no remove button, which matches to_add: a band removed here can be offered again
    // by the add button.
    if (s >= 2) {
      auto& remove = row.scope().child<ov_ui::rack::PanelButton>("inspector/ringing/remove");
      ov_ui::rack::PanelButton::Props props;
      props.id = "inspector/ringing/remove";
      props.label = QStringLiteral("\u2212");
      props.accessible_label = QString::fromStdString("Remove Band " + sn);
      props.help = QString::fromStdString("Remove Band " + sn + " and its settings");
      props.role = ov_ui::a11y::Role::Button;
      props.on_feedback = [state](ov_ui::rack::ButtonEvent) { state->play(2); };
      props.on_click = [self, state, s] {
        if (self) remove_band(*state, s);
      };
      remove.set(std::move(props));
    }
    add_button(row.scope());
    row.scope().end();
  }
  // Depends on the solo alone and not on the band on view, so the notice stays visible while
  // another band is being edited.
  if (solo != 0) {
    deck_text(inner, "inspector/ringing/solo-notice",
              QString::fromStdString("Band " + std::to_string(solo) + " solo \u00b7 preview only"),
              DeckFont{10, 400, 100, false}, secondary_ink(c.dark));
  }
  // The grid's id has no band number, so it stays the same when another band is selected and only
  // the parameters change.
  control_grid(c.view, inner, "inspector/ringing/main", band_params(s, {"Strength", "Frequency", "Q"}), c.edit_group);
  qualifier_row(c, inner, {ov_model::QualifierSource::Kind::RingingWindow, s});
  // One list feeds both the section's changed count and its grid, so the count covers exactly the
  // controls inside.
  const auto behaviour = band_params(s, {"Direction", "Excite", "Instability", "LumaFM", "Protect"});
  ringing_section(c, inner, "Behavior", s, behaviour, [&](ov_ui::ElementScope& body) {
    control_grid(c.view, body, "inspector/ringing/behavior", behaviour, c.edit_group);
  });
  // All three parameters count towards the header, but the grid takes only "Color"; the two hues
  // get their own editors below it.
  const auto colour = band_params(s, {"Color", "HuePositive", "HueNegative"});
  ringing_section(c, inner, "Color", s, colour, [&](ov_ui::ElementScope& body) {
    auto& block = body.child<Box>("inspector/ringing/color", QBoxLayout::TopToBottom, 12);
    block.scope().begin();
    control_grid(c.view, block.scope(), "inspector/ringing/color/grid", band_params(s, {"Color"}), c.edit_group);
    ringing_hue(c, block.scope(), s, "HuePositive", "Positive ripple");
    ringing_hue(c, block.scope(), s, "HueNegative", "Negative ripple");
    block.scope().end();
  });
  // Coupling needs two bands to act between, so it is hidden for one. Its key still goes into the
  // handled set, which keeps it out of the leftover grid.
  if (n >= 2) control_grid(c.view, inner, "inspector/ringing/coupling", key_params({"ringCoupling"}), c.edit_group);
  for (const BentCategory& category : bent_categories()) {
    // These sections pass no band, so their open state is the same whichever band is selected.
    const auto params = key_params(category.keys);
    ringing_section(c, inner, category.name, std::nullopt, params, [&](ov_ui::ElementScope& body) {
      auto& block = body.child<Box>(std::string("inspector/ringing/category/") + category.name, QBoxLayout::TopToBottom, 12);
      block.scope().begin();
      deck_text(block.scope(), std::string("inspector/ringing/category/") + category.name + "/description",
                QString::fromUtf8(category.description), DeckFont{11, 400, 100, false}, secondary_ink(c.dark));
      control_grid(c.view, block.scope(), std::string("inspector/ringing/category/") + category.name + "/grid", params,
                   c.edit_group);
      block.scope().end();
    });
  }

  // Collects the keys that have a place above, drawn or not. The fields of all three bands go in,
  // although one band is on view; otherwise the others' parameters would show up as leftovers.
  std::set<std::string> handled{"ringCoupling"};
  for (std::uint64_t b : {1, 2, 3})
    for (const std::string& field : ringing_fields()) handled.insert(ringing_key(field, b));
  for (const BentCategory& category : bent_categories()) handled.insert(category.keys.begin(), category.keys.end());
  const auto& categories = c.state.categories;
  // Looked up by label, so the category list must hold an entry named exactly "Bent"; without one
  // the editor throws.
  const auto bent = std::find_if(categories.begin(), categories.end(), [](const auto& g) { return g.label == "Bent"; });
  if (bent == categories.end()) throw std::logic_error("Bent category");
  // Bent parameters that no list above names still get a plain control here, so a newly added one
  // stays reachable before it is given a section.
  std::vector<ParamId> remaining;
  for (const ParamId id : bent->params)
    if (!handled.contains(std::string(id.key()))) remaining.push_back(id);
  if (!remaining.empty()) control_grid(c.view, inner, "inspector/ringing/remaining", remaining, c.edit_group);
  inner.end();
}

}  // namespace ov_views::shell::inspector::editors
