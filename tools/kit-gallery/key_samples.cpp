/*
 * Builds the samples of the kit's keys and panel buttons, each as a row or column of real controls
 * that differ in a few props. made() turns a set of props into a control, and key_row() or
 * key_column() places the controls and takes ownership of them through Qt's parent links. The
 * handlers do nothing, so a key's look comes from its props alone. A new state is shown by adding
 * one more made() call with an id of its own.
 */
#include "key_samples.h"

#include <QHBoxLayout>
#include <QWidget>

#include <QVBoxLayout>

#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/rack_keys.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/rack/panel_button.h"

namespace ov_gallery {
namespace {

using namespace ov_ui::deck::keys;

// The stretch at the end takes the spare width and keeps the keys together at the left.
QWidget* key_row(std::initializer_list<QWidget*> widgets, int spacing = 8) {
  auto* host = new QWidget;
  auto* layout = new QHBoxLayout(host);
  layout->setContentsMargins(2, 2, 2, 6);
  layout->setSpacing(spacing);
  for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout->addStretch();
  return host;
}

// K has to be named by the caller because it cannot be deduced from K::Props. In return, a call
// can pass a braced list with field names. C++ wants those names in the order the struct declares
// them, which is why `id` comes first for some kinds of key and later for others.
template <class K>
K* made(typename K::Props props) {
  auto* key = new K;
  key->set(std::move(props));
  return key;
}

// Widgets are added without an alignment, so each fills the column. The fixed width includes the 2
// px side margins: 320 leaves 316 px for a key.
QWidget* key_column(std::initializer_list<QWidget*> widgets, int width) {
  auto* host = new QWidget;
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(2, 2, 2, 6);
  layout->setSpacing(6);
  for (QWidget* widget : widgets) layout->addWidget(widget);
  host->setFixedWidth(width);
  return host;
}

using ov_ui::deck::glyph::GlyphKind;

}  // namespace

QWidget* key_sample() {
  const auto noop = [] {};
  // `lit` and `has_lamp` are separate: Loop sets both, Hold has a lamp that is off, and Rec is lit
  // with an accent but asks for no lamp. Fields left out keep the defaults of the struct.
  Key::Props plain{.id = "gallery/key", .label = "Tap", .on_click = noop};
  Key::Props lamp{.id = "gallery/lamp-key", .label = "Loop", .on_click = noop, .lit = true, .has_lamp = true};
  Key::Props unlit{.id = "gallery/unlit-key", .label = "Hold", .on_click = noop, .has_lamp = true};
  Key::Props icon{.id = "gallery/icon-key", .label = "Open", .on_click = noop, .icon = ov_ui::deck::glyph::GlyphKind::Plus};
  Key::Props accent{.id = "gallery/accent-key", .label = "Rec", .on_click = noop, .lit = true, .accent = true};
  Key::Props compact{.id = "gallery/compact-key", .label = "Straße", .on_click = noop, .compact = true};
  // The sign is text in the label here, whereas the Open key above gets its plus through `icon`,
  // so the two take different paths to a symbol.
  Key::Props symbol{.id = "gallery/close-key", .label = "\u2715", .on_click = noop};
  Key::Props disabled{.id = "gallery/disabled-key", .label = "Off", .on_click = noop, .disabled = true};
  return key_row({made<Key>(plain), made<Key>(lamp), made<Key>(unlit), made<Key>(icon), made<Key>(accent),
                  made<Key>(compact), made<Key>(symbol), made<Key>(disabled)});
}

QWidget* toggle_and_check_sample() {
  // These keys report a new state, so their handler takes a bool, unlike the plain click handlers
  // elsewhere.
  const auto noop = [](bool) {};
  return key_row({made<ToggleKey>({.id = "gallery/toggle-off", .label = "Mute", .on_change = noop}),
                  made<ToggleKey>({.id = "gallery/toggle-on", .label = "Solo", .on_change = noop, .on = true}),
                  made<CheckKey>({.on_change = noop, .label = "Follow look", .id = "gallery/check", .checked = true}),
                  made<CheckKey>({.on_change = noop, .label = "Loop", .id = "gallery/check-off"})},
                 12);
}

}  // namespace ov_gallery

namespace ov_gallery {

QWidget* selector_sample() {
  const std::vector<SelectorOption> options = {{.label = "Off"}, {.label = "Soft", .detail = QString("2 dB")},
                                               {.label = "Hard", .detail = QString("6 dB")}};
  // All three selectors share the options and the selection, so the look is the only visible
  // difference. The lambda captures the options by reference, which holds because it is called
  // only within this function.
  const auto row = [&](SelectorLook look, const char* id) {
    return made<SelectorKeys>({.selected = 1, .options = options, .id = id, .label = "Clip",
                               .on_select = [](std::size_t) {}, .look = look});
  };
  return key_row({row(SelectorLook::Lamp, "gallery/selector-lamp"), row(SelectorLook::Framed, "gallery/selector-framed"),
                  row(SelectorLook::SmallLamp, "gallery/selector-small")},
                 14);
}

QWidget* step_trigger_icon_sample() {
  const auto noop = [] {};
  // Keys come in pairs that differ in one respect: the step's direction, the trigger's lit state,
  // and the icon with or without a legend. The icon key with a legend names only a height and
  // leaves its width at the default.
  return key_row({made<StepKey>({.on_step = noop, .label = "Up", .id = "gallery/step-up", .glyph = GlyphKind::ChevronUp}),
                  made<StepKey>({.on_step = noop, .label = "Down", .id = "gallery/step-down",
                                 .glyph = GlyphKind::ChevronDown}),
                  made<TriggerKey>({.on_press = noop, .label = "Hit", .id = "gallery/trigger"}),
                  made<TriggerKey>({.on_press = noop, .label = "Hit", .id = "gallery/trigger-lit", .lit = true}),
                  made<IconKey>({.on_click = noop, .label = "Add", .id = "gallery/icon", .width = 26, .height = 24,
                                 .glyph_size = 10, .glyph = GlyphKind::Plus}),
                  made<IconKey>({.on_click = noop, .label = "Add look", .legend = "Add", .id = "gallery/icon-legend",
                                 .height = 24, .glyph_size = 9, .glyph = GlyphKind::Plus})},
                 10);
}

QWidget* rack_section_sample() {
  const auto noop = [] {};
  // The open section has a count of 7 and the closed one 0, so both a filled and an empty count
  // are drawn.
  return key_column({made<RackSectionKey>({.on_toggle = noop, .active = 7, .label = "Tape transport",
                                           .id = "gallery/section-open", .expanded = true, .show_action = true}),
                     made<RackSectionKey>({.on_toggle = noop, .active = 0, .label = "Signal path",
                                           .id = "gallery/section-closed", .green = true, .show_action = true})},
                    320);
}

QWidget* family_and_deck_key_sample() {
  const auto noop = [] {};
  // The two families form a column of their own, nested as a single item in the row, so the deck
  // keys stand beside the pair. The first is collapsed and lists its stages; the second is large
  // and leaves them out.
  auto* families = key_column(
      {made<FamilyKey>({.stages = {"Tape", "Beam", "Mask"}, .id = "gallery/family-closed", .label = "Screen",
                        .on_click = noop, .total = 5, .in_use = 2, .collapsed = true}),
       made<FamilyKey>({.id = "gallery/family-open", .label = "Camera", .on_click = noop, .total = 3, .in_use = 1,
                        .large = true})},
      220);
  return key_row({families, made<DeckKey>({.on_click = noop, .label = "Split", .id = "gallery/deck-key",
                                           .glyph = GlyphKind::Gear}),
                  made<DeckKey>({.on_click = noop, .label = "Split", .id = "gallery/deck-key-wide",
                                 .glyph = GlyphKind::Gear, .active = true, .wide = true})},
                 10);
}

QWidget* panel_button_sample() {
  const auto noop = [] {};
  // Reset leaves `on` at its default, while the two Link buttons state true and false. The
  // explicit false shows the off state on purpose, so check the default before dropping it as
  // redundant.
  return key_row({made<ov_ui::rack::PanelButton>({.on_click = noop, .label = "Reset", .id = "gallery/panel"}),
                  made<ov_ui::rack::PanelButton>({.on_click = noop, .label = "Link", .id = "gallery/panel-on",
                                                  .on = true}),
                  made<ov_ui::rack::PanelButton>({.on_click = noop, .label = "Link", .id = "gallery/panel-off",
                                                  .on = false}),
                  made<ov_ui::rack::PanelButton>({.on_click = noop, .label = "\u00d7", .id = "gallery/panel-close"}),
                  made<ov_ui::rack::PanelButton>({.on_click = noop, .label = "Bands", .id = "gallery/panel-disabled",
                                                  .disabled = true})});
}

}  // namespace ov_gallery
