/*
 * Builds the settings for how a sequence advances, in what order it plays and which transition new
 * steps get. SettingsPanel::render() reads the model, shows the rows that the current advance
 * driver calls for and hands the controls fresh props on each call. A control changes no setting
 * itself: it dispatches an intent to the host, and the new value appears at a later render. Choice
 * is the drop-down used throughout, a key whose menu is open for as long as an anchor is stored.
 * Widgets are found again by id or by position in their layout, so building order and lookup order
 * must agree.
 */
#include "ov_views/perform/settings_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <utility>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/clock_rules.h"
#include "ov_views/shell/modulation/units.h"
#include "perform_keys.h"

namespace ov_views::shell::perform::clock {

namespace pi = ov_model::perform_controller::intent;
using ov_model::perform_controller::AdvanceDriver;
using ov_model::perform_controller::SequenceOrder;
using ov_model::perform_controller::Transition;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
namespace keys = ov_ui::deck::keys;

namespace {
// The panel's rows stand this far inside its edges.
constexpr int kPanelPadding = 14;
}  // namespace

// Values under 4 are counted in beats and the rest in bars of four, both cut to a whole number: 2
// gives "2 Beats", 4 gives "1 Bar" and 32 gives "8 Bars". NaN and infinity count as 0 and read "0
// Beats".
std::string cadence_label(double beats) {
  const double b = std::isfinite(beats) ? beats : 0;
  if (b < 4) {
    const auto n = static_cast<long long>(std::trunc(b));
    return std::to_string(n) + (b == 1 ? " Beat" : " Beats");
  }
  // The cap has to come before the cast, since converting a double too large for long long is
  // undefined. With it the count stops at 250,000,000,000 bars.
  const auto n = static_cast<long long>(std::trunc(std::min(b, 1e12) / 4));
  return std::to_string(n) + (b == 4 ? " Bar" : " Bars");
}

std::string glide_label(double beats) {
  char text[32];
  // The shortest text that reads back as the same double fits well within 32 characters, so the
  // error code isn't looked at. to_chars writes no terminator, which is why the string is built
  // from the start and end pointers.
  const auto end = std::to_chars(text, text + sizeof text, std::isfinite(beats) ? beats : 0.0).ptr;
  return std::string(text, end) + " Beat(s)";
}

std::string sensitivity_text(double value) {
  return modulation::units::fixed(value, 2) + "\u00d7";
}

// The model holds the gap in seconds and only the text is in milliseconds, so 0.15 reads "150 ms".
std::string gap_text(double seconds) {
  return modulation::units::fixed(seconds * 1000, 0) + " ms";
}

// The labels come from cadence_label, so a picked row and the key's current value read alike. The
// six rows run from "1 Beat" and "2 Beats" through "1 Bar" up to "8 Bars".
std::vector<ChoiceOption> cadence_options() {
  std::vector<ChoiceOption> options;
  for (double beats : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0})
    options.push_back({qtext(cadence_label(beats)), pi::SetAdvanceBeats{beats}});
  return options;
}

// ---------------------------------------------------------------------------

Choice::Choice(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)) {
  // Only the key is put in the row. The menu scope gets the widget but not the layout, unlike the
  // scopes in SettingsPanel, which are given a column for their children.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  key_ = new keys::Key(this);
  row->addWidget(key_);
  menu_ = std::make_unique<ov_ui::ElementScope>(this);
}

Choice::~Choice() = default;

// Takes the whole state anew. An open menu stays open across calls, because the anchor isn't part
// of the props, and the menu is drawn again at the end so that its rows match the new options.
void Choice::set(Props props) {
  props_ = std::move(props);
  // A choice that becomes disabled drops its anchor, so the render below closes a menu that was
  // open at that moment.
  if (!props_.enabled) anchor_.reset();
  keys::Key::Props key;
  key.id = props_.id;
  key.label = props_.current + QString::fromUtf8(" \u25be");
  key.compact = true;
  key.disabled = !props_.enabled;
  key.on_click = [this] { press(); };
  key.on_feedback = key_feedback(host_);
  key_->set(std::move(key));
  render_menu();
}

bool Choice::is_open() const { return anchor_.has_value(); }

// Opens the menu, or moves the anchor of one already open. Closing is left to chose().
void Choice::press() {
  if (!props_.enabled) return;
  // The key's corner is mapped to window coordinates and the rectangle takes the key's size, so
  // the menu is placed against the key wherever the panel stands in its window.
  anchor_ = QRectF(QPointF(key_->mapTo(key_->window(), QPoint(0, 0))), QSizeF(key_->size()));
  render_menu();
}

// Every way out of the menu ends here. A row number dispatches that option's intent, while no row
// just closes the menu.
void Choice::chose(std::optional<std::size_t> row) {
  // The bound is checked against the present options, which set() may have replaced with a shorter
  // list since the menu was drawn. The intent is cloned because the option stays in props_ and can
  // be picked again.
  if (row && *row < props_.options.size()) dispatch(*host_, props_.options[*row].intent.clone());
  anchor_.reset();
  render_menu();
}

// Runs a full begin and end pass even when the menu is closed. Without an anchor no menu is
// declared in that pass, and this is how chose() and set() take it away.
void Choice::render_menu() {
  menu_->begin();
  if (anchor_) {
    auto items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>();
    for (std::size_t i = 0; i < props_.options.size(); ++i) {
      ov_ui::menu::Item item;
      // The id is the option's index as text, "0" for the first. The event handler below turns it
      // back into an index, so the two must keep the same form.
      item.id = std::to_string(i);
      item.label = props_.options[i].label;
      items->emplace_back(std::move(item));
    }
    ov_ui::menu::ContextMenu::Props menu;
    menu.items = std::move(items);
    menu.id = props_.id + "/menu";
    menu.label = props_.current;
    ov_ui::popover::PopoverAnchor anchor;
    anchor.bounds = {anchor_->x(), anchor_->y(), anchor_->width(), anchor_->height()};
    menu.anchor = anchor;
    menu.on_event = [this](const ov_ui::menu::ContextMenuEvent& event) {
      // An event of another kind than Selected counts as leaving without a choice.
      if (event.kind != ov_ui::menu::ContextMenuEvent::Kind::Selected) return chose(std::nullopt);
      std::size_t row = 0;
      const auto [_, ec] = std::from_chars(event.id.data(), event.id.data() + event.id.size(), row);
      // An id that doesn't parse as a number, or is too large for size_t, closes the menu without
      // dispatching.
      chose(ec == std::errc() ? std::optional(row) : std::nullopt);
    };
    menu_->child<ov_ui::menu::ContextMenu>(props_.id + "/menu").set(std::move(menu));
  }
  menu_->end();
}

// ---------------------------------------------------------------------------

namespace settings_parts {

// One tunable of the "Every hit" mode. The limits and the reset value are in the model's own unit,
// seconds for the gap and a plain factor for the sensitivity. The gap flag decides which model
// field is read, which intent is sent and how the number is written.
struct HitRow {
  const char* id;
  const char* legend;
  double low, high, reset;
  bool gap;
};
constexpr HitRow kHitRows[] = {
    {"perform/sensitivity", "SENSITIVITY", 0.25, 4, 1.0, false},
    {"perform/hit-gap", "MINIMUM GAP", 0.03, 10, 0.15, true},
};

QHBoxLayout* row_of(QBoxLayout* parent, int gap) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(gap);
  parent->addLayout(row);
  return row;
}

}  // namespace settings_parts

SettingsPanel::SettingsPanel(std::shared_ptr<model_host::ModelHost> host,
                             std::shared_ptr<ov_ui::deck::EditGroup> edit_group, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), edit_group_(std::move(edit_group)) {
  setObjectName("perform/settings");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // The selector and the rows below it live in separate widgets with separate scopes, so render()
  // can change the lower panel's padding without moving the selector.
  auto* advance = new QWidget(this);
  auto* advance_column = new QVBoxLayout(advance);
  // In line with the panel's rows under it, which sit inside its padding.
  advance_column->setContentsMargins(kPanelPadding, 0, kPanelPadding, 0);
  advance_column->setSpacing(5);
  column->addWidget(advance);
  advance_ = std::make_unique<ov_ui::ElementScope>(advance, advance_column);
  panel_widget_ = new QWidget(this);
  panel_widget_->setObjectName("perform/settings-panel");
  ov_ui::deck::deck_font(*panel_widget_, DeckFont{11, 400, 100, false});
  auto* panel_column = new QVBoxLayout(panel_widget_);
  panel_column->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
  panel_column->setSpacing(6);
  column->addWidget(panel_widget_);
  panel_ = std::make_unique<ov_ui::ElementScope>(panel_widget_, panel_column);
  // The first pass fills both scopes. Its result is dropped here, but it leaves rows_ set for
  // later calls to compare with.
  render();
}

SettingsPanel::~SettingsPanel() = default;

// Returns true when the set of visible rows differs from the one at the last call, and false when
// only values changed.
bool SettingsPanel::render() {
  const auto& model = host_->model();
  const auto& perform = model.perform;
  const bool enabled = controls_enabled(model);
  // The number serves as the selected option's index, as the test for which rows to show and as
  // part of the row count at the end. A driver that is neither Hand nor Hits counts as 2.
  const int mode = perform.driver == AdvanceDriver::Hand ? 0 : perform.driver == AdvanceDriver::Hits ? 1 : 2;
  // The selector, knob and entry callbacks hold the host weakly and lock it when they fire. They
  // do nothing once it is gone and don't keep it alive themselves.
  const std::weak_ptr<model_host::ModelHost> weak = host_;

  advance_->begin();
  advance_->child<DeckText>("perform/advance-legend").set(printed_legend("AUTO-ADVANCE"));
  keys::SelectorKeys::Props advance;
  advance.id = "perform/advance";
  advance.label = "Auto-advance";
  advance.selected = std::size_t(mode);
  // The order must match both the mode numbers above and the drivers array in on_select: option 1
  // is "Every hit", mode 1 and AdvanceDriver::Hits.
  advance.options = {
      {"Off", std::nullopt, std::nullopt, "Nothing advances by itself; the pads launch looks by hand"},
      {"Every hit", std::nullopt, std::nullopt, "Each hit advances the sequence"},
      {"Every N beats", std::nullopt, std::nullopt, "The sequence advances on its own after a number of beats"},
  };
  advance.disabled = !enabled;
  advance.on_select = [weak](std::size_t option) {
    static constexpr AdvanceDriver drivers[] = {AdvanceDriver::Hand, AdvanceDriver::Hits, AdvanceDriver::Beats};
    // The bound protects the array, which has three entries.
    if (auto host = weak.lock(); host && option < 3) dispatch(*host, pi::SetDriver{drivers[option]});
  };
  advance.on_feedback = key_feedback(host_);
  advance_->child<keys::SelectorKeys>("perform/advance").set(std::move(advance));
  if (mode == 2) {
    auto& beats = advance_->child<Choice>("perform/advance-beats", host_);
    beats.set({"perform/advance-beats", qtext(cadence_label(perform.advance_beats)), cadence_options(), enabled});
    // A key as wide as its label, at the column's start like the keys above.
    beats.parentWidget()->layout()->setAlignment(&beats, Qt::AlignLeft);
  }
  advance_->end();

  // Off has no settings of its own: the padding above would stand as an
  // empty row over the order choice.
  panel_widget_->layout()->setContentsMargins(kPanelPadding, mode == 0 ? 0 : kPanelPadding, kPanelPadding, kPanelPadding);
  panel_->begin();
  if (mode == 2) {
    auto& every = panel_->child<QWidget>("perform/every");
    // The child is looked up by id on each render, and a layout shows that it was filled earlier.
    // Without this test every render would add another set of widgets.
    if (!every.layout()) {
      auto* row = new QHBoxLayout(&every);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(6);
      row->addWidget(new DeckText(&every));
      row->addWidget(new Choice(host_, &every));
      row->addWidget(new DeckText(&every));
      row->addWidget(new keys::Key(&every));
      row->addStretch(1);
    }
    // Positions 0 to 3 are the legend, the cadence choice, the tempo and the tap key, as added
    // above. The casts aren't checked at run time, so a widget put in between needs the numbers
    // and types here changed too.
    auto* row = every.layout();
    static_cast<DeckText*>(row->itemAt(0)->widget())->set(printed_legend("EVERY"));
    static_cast<Choice*>(row->itemAt(1)->widget())
        ->set({"perform/cadence", qtext(cadence_label(perform.advance_beats)), cadence_options(), enabled});
    DeckText::Props tempo;
    tempo.text = qtext(tempo_text(perform.bpm) + " BPM");
    tempo.font = DeckFont{11, 400, 100, false};
    tempo.color = panel_ink();
    static_cast<DeckText*>(row->itemAt(2)->widget())->set(std::move(tempo));
    auto* tap = static_cast<keys::Key*>(row->itemAt(3)->widget());
    tap->set(key_sized(host_, "perform/settings-tap", "Tap", pi::TapTempo{}, enabled, true));
    make_learnable(tap, *host_, pi::TapTempo{});
  }
  if (mode == 1) {
    auto& tuning = panel_->child<QWidget>("perform/hit-tuning");
    // Built once, like the row above. Each of the two groups holds a knob at 0 and a nested column
    // at 1, with the legend over the number entry.
    if (!tuning.layout()) {
      auto* row = new QHBoxLayout(&tuning);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(14);
      for (std::size_t i = 0; i < 2; ++i) {
        auto* group = new QHBoxLayout;
        group->setSpacing(5);
        group->addWidget(new ov_ui::deck::Knob(&tuning));
        auto* labels = new QVBoxLayout;
        labels->setSpacing(4);
        labels->addWidget(new DeckText(&tuning));
        labels->addWidget(new ov_ui::numeric_entry::NumericEntry(&tuning));
        group->addLayout(labels);
        row->addLayout(group);
      }
      row->addStretch(1);
    }
    auto* row = static_cast<QHBoxLayout*>(tuning.layout());
    // The index picks both the group and its entry in kHitRows, so the first group is the
    // sensitivity and the second the gap.
    for (std::size_t i = 0; i < 2; ++i) {
      const auto& spec = settings_parts::kHitRows[i];
      auto* group = static_cast<QHBoxLayout*>(row->itemAt(int(i))->layout());
      auto* knob = static_cast<ov_ui::deck::Knob*>(group->itemAt(0)->widget());
      auto* labels = static_cast<QVBoxLayout*>(group->itemAt(1)->layout());
      auto* legend = static_cast<DeckText*>(labels->itemAt(0)->widget());
      auto* entry = static_cast<ov_ui::numeric_entry::NumericEntry*>(labels->itemAt(1)->widget());
      const double value = spec.gap ? perform.hit_gap : perform.hit_sensitivity;
      // The knob and the number entry share this, so both send the same intent for a row. The flag
      // is captured by value, as the callbacks run long after this loop.
      const auto make = [gap = spec.gap](double v) {
        return gap ? PerformIntent::set_hit_gap(v) : PerformIntent::set_hit_sensitivity(v);
      };
      ov_ui::deck::Knob::Props k;
      k.id = std::string(spec.id) + "/knob";
      k.label = spec.legend;
      k.value = value;
      k.default_value = spec.reset;
      k.min = spec.low;
      k.max = spec.high;
      k.value_text = spec.gap ? gap_text(value) : sensitivity_text(value);
      k.accent = ov_ui::deck::paint::hsla(0.0947, 1.0, 0.56);
      k.size = 28;
      k.disabled = !enabled;
      if (edit_group_) k.edit_group = *edit_group_;
      k.on_change = std::make_shared<ov_ui::deck::KnobCallback>([weak, make](const ov_ui::deck::KnobEvent& event) {
        // Other knob events carry nothing to store and are left out.
        if (event.kind != ov_ui::deck::KnobEvent::Kind::Change) return;
        if (auto host = weak.lock()) dispatch(*host, make(event.value));
      });
      knob->set(std::move(k));
      make_learnable(knob, *host_, std::string(spec.gap ? "gap" : "sensitivity"));
      legend->set(printed_legend(spec.legend));
      ov_ui::numeric_entry::NumericEntry::Props e;
      e.id = spec.id;
      e.label = spec.legend;
      e.range = {spec.low, spec.high};
      e.value = value;
      // The value, the range and the committed number stay in seconds, with the scale applying to
      // what is shown and typed: 0.15 appears as 150, within 30 to 10000.
      e.scale = spec.gap ? 1000 : 1;
      e.unit = spec.gap ? "ms" : "\u00d7";
      e.display_text = qtext(spec.gap ? gap_text(value) : sensitivity_text(value));
      e.width = spec.gap ? 108 : 68;
      e.height = 22;
      e.font_size = 11;
      e.disabled = !enabled;
      if (edit_group_) e.edit_group = *edit_group_;
      e.on_event = [weak, make](const ov_ui::numeric_entry::NumericEntryEvent& event) {
        // Text still being typed doesn't reach the model, only a committed number.
        if (event.kind != ov_ui::numeric_entry::NumericEntryEvent::Kind::Committed) return;
        if (auto host = weak.lock()) dispatch(*host, make(event.value));
      };
      entry->set(std::move(e));
    }
  }
  static constexpr const char* kOrders[] = {"In Order", "Random", "Back & Forth"};
  std::vector<ChoiceOption> orders;
  // The index is cast straight to SequenceOrder, so the names must stand in the order of the
  // enum's values.
  for (std::size_t i = 0; i < 3; ++i) orders.push_back({kOrders[i], pi::SetOrder{SequenceOrder(i)}});
  auto& order = panel_->child<Choice>("perform/order", host_);
  // An order value past the third name is held at index 2, which keeps the read inside the array.
  order.set({"perform/order", kOrders[std::min<std::size_t>(std::size_t(perform.order), 2)], std::move(orders), enabled});
  panel_widget_->layout()->setAlignment(&order, Qt::AlignLeft);
  // The popover's heading and note are heard as they read, as the clock
  // panel's are.
  const auto heard = [](QWidget& text, const char* id, ov_ui::a11y::Role role, std::string label) {
    ov_ui::a11y::render_anew(text);
    ov_ui::a11y::A11yNode node;
    node.role = role;
    node.label = std::move(label);
    node.apply(text, id);
  };
  auto& transition_legend = panel_->child<DeckText>("perform/transition-legend");
  transition_legend.set(printed_legend("NEW STEP / CHANGE TRANSITION"));
  heard(transition_legend, "perform/transition-legend", ov_ui::a11y::Role::Heading, "New step / change transition");
  auto& transitions = panel_->child<QWidget>("perform/transitions");
  // Four keys and then the glide choice, built once and in this order. The loops below find them
  // by the same positions.
  if (!transitions.layout()) {
    auto* row = new QHBoxLayout(&transitions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    for (int i = 0; i < 4; ++i) row->addWidget(new keys::Key(&transitions));
    row->addWidget(new Choice(host_, &transitions));
    row->addStretch(1);
  }
  static constexpr const char* kTransitions[] = {"Cut", "Glide", "Sync Kick", "Glitch"};
  // One index stands for the position in the row, the name and the Transition value, so all three
  // have to keep the same order.
  for (int i = 0; i < 4; ++i) {
    auto key = key_sized(host_, std::string("perform/transition-") + kTransitions[i], kTransitions[i],
                         pi::SetTransition{Transition(i)}, enabled, true);
    key.has_lamp = true;
    key.lit = perform.transition == Transition(i);
    static_cast<keys::Key*>(transitions.layout()->itemAt(i)->widget())->set(std::move(key));
  }
  auto* glide = static_cast<Choice*>(transitions.layout()->itemAt(4)->widget());
  // The choice is hidden rather than removed when another transition is set, so position 4 in the
  // row is always filled.
  glide->setVisible(perform.transition == Transition::Glide);
  std::vector<ChoiceOption> glides;
  const struct {
    const char* label;
    double beats;
  } kGlides[] = {{"\u00bc Beat", 0.25}, {"\u00bd Beat", 0.5}, {"1 Beat", 1}, {"2 Beats", 2}, {"4 Beats", 4}};
  for (const auto& g : kGlides) glides.push_back({QString::fromUtf8(g.label), pi::SetGlideBeats{g.beats}});
  // The key writes the stored value through glide_label, which can also show a length that isn't
  // in the list. A half beat therefore reads "0.5 Beat(s)" on the key and "½ Beat" in the menu.
  glide->set({"perform/glide", qtext(glide_label(perform.glide_beats)), std::move(glides), enabled});
  DeckText::Props note;
  note.text = "New steps and pad presses use these defaults. Existing steps keep their own transitions.";
  note.font = DeckFont{10, 400, 100, false};
  note.color = panel_ink();
  auto& settings_note = panel_->child<DeckText>("perform/settings-note");
  settings_note.set(std::move(note));
  heard(settings_note, "perform/settings-note", ov_ui::a11y::Role::StaticText,
        "New steps and pad presses use these defaults. Existing steps keep their own transitions.");
  panel_->end();
  // Doubling the mode leaves the lowest bit for the glide choice, so each mix of rows has its own
  // number: "Every hit" without glide is 2, with glide 3, and "Every N beats" with glide 5.
  const int rows = mode * 2 + (perform.transition == Transition::Glide ? 1 : 0);
  return std::exchange(rows_, rows) != rows;
}

}  // namespace ov_views::shell::perform::clock
