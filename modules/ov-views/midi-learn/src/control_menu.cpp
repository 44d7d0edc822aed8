/*
 * Builds the context menu of a mappable control and carries out the item chosen from it. The two
 * halves meet only in the item ids: `control_menu_items` writes them and `run_control_action`
 * parses them, so an id has to change in both. Parameter and modulator actions go to the model
 * host as intents, while learning and unmapping go to the MIDI side, found through the global
 * services. Targets that are not known parameters get just the MIDI and OSC items.
 */
#include "ov_views/shell/midi_ui/control_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "ov_midi_bridge/midi_controller.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_schema/param_id.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "ov_views/shell/services.h"

namespace ov_views::shell::midi_ui {
namespace {

namespace target = ov_midi::binding::target;
namespace general = ov_model::intent::general;
using ov_ui::menu::Header;
using ov_ui::menu::Item;
using ov_ui::menu::MenuItem;
using ov_ui::menu::Separator;
using ov_schema::ParamId;

Item item(std::string id, const std::string& label, bool destructive = false) {
  Item made;
  made.id = std::move(id);
  made.label = QString::fromStdString(label);
  made.destructive = destructive;
  return made;
}

// A parameter target whose key is in the parameter table.
std::optional<ParamId> known_parameter(const Target& t) {
  const auto* parameter = t.get_if<target::Parameter>();
  return parameter ? ParamId::from_key(parameter->key) : std::nullopt;
}

// A layout without the entry, or with one that is not a string list, counts as nothing pinned.
bool is_pinned(const ov_model::model::Model& model, std::string_view key) {
  const auto found = model.state.layout.find(ov_prefs::Key::pinnedControls);
  if (found == model.state.layout.end()) return false;
  const auto* list = found->second.get_if<ov_prefs::StringArray>();
  return list && std::find(list->begin(), list->end(), key) != list->end();
}

// A borrowed pointer, null when there are no services or no MIDI service; callers test it and
// don't keep it.
ov_midi::bridge::MidiController* midi_bridge() {
  const Services* services = services_global().try_get();
  return services ? services->midi.get() : nullptr;
}

// "+05" and "5" are slot 5; a sign, a letter or an empty text is nothing.
std::optional<std::uint64_t> slot_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // Parsing into an unsigned type rejects "-5", and a second plus sign fails too. "5x" parses as 5
  // but stops before the end, so the end check refuses it, and a number too large for 64 bits
  // comes back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void dispatch(model_host::ModelHost& host, ov_model::Intent intent) {
  ov_ui::update([&] { host.dispatch_system(std::move(intent)); });
}

void dispatch_general(model_host::ModelHost& host, ov_model::ExtensionIntent intent) {
  dispatch(host, ov_model::intent::General{std::move(intent)});
}

}  // namespace

std::string target_address(const Target& t) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, target::Parameter>) {
          return "/orvelune/param/" + v.key;
        } else if constexpr (std::is_same_v<T, target::Macro>) {
          return "/orvelune/macro/" + v.key;
        } else if constexpr (std::is_same_v<T, target::Trigger>) {
          // These three keys have an address that differs from their name; other trigger keys are
          // appended unchanged.
          if (v.key == "degaussAt") return "/orvelune/trigger/degauss";
          if (v.key == "syncKickAt") return "/orvelune/trigger/synckick";
          if (v.key == "powerOffAt") return "/orvelune/trigger/poweroff";
          return "/orvelune/trigger/" + v.key;
        } else if constexpr (std::is_same_v<T, target::GlitchHold>) {
          return "/orvelune/glitch";
        } else {
          // Takes the remaining kinds of target, which must have an `action` text; a new kind
          // without one won't compile. Pads become address and argument, so "pad3" gives
          // "/orvelune/pad 3", and unlisted actions fall through to the perform address.
          if (v.action == "tap") return "/orvelune/clock/tap";
          if (v.action == "next") return "/orvelune/pad/next";
          if (v.action == "previous") return "/orvelune/pad/prev";
          if (v.action == "restartBar") return "/orvelune/clock/restart";
          // The pad number travels as the message's argument.
          if (v.action.starts_with("pad")) return "/orvelune/pad " + v.action.substr(3);
          return "/orvelune/perform/" + v.action;
        }
      },
      t.value);
}

const ov_midi::binding::Binding* binding_of(const ov_midi::controller::Controller& controller, const Target& t) {
  // The result points into the controller's own list, so it is good only until the bindings
  // change.
  const auto found = std::find_if(controller.bindings.begin(), controller.bindings.end(),
                                  [&](const ov_midi::binding::Binding& b) { return b.target == t; });
  return found == controller.bindings.end() ? nullptr : &*found;
}

std::vector<MenuItem> control_menu_items(const model_host::ModelHost& host, const Target& t) {
  const auto& model = host.model();
  std::vector<MenuItem> items;
  // Pinning, look value, neutral value and modulators need an entry in the parameter table;
  // macros, triggers and the like skip this whole block.
  if (const auto param = known_parameter(t)) {
    const std::string key(param->key());
    items.push_back(item("pin", is_pinned(model, key) ? "Unpin Control" : "Pin Control"));
    items.push_back(item("restore", "Restore Look Value"));
    items.push_back(item("reset", "Reset to Neutral"));
    items.push_back(Separator{});
    const auto& schema = model.core->schema();
    const auto& destinations = schema.modulation_destination_keys;
    const auto at = std::find(destinations.begin(), destinations.end(), key);
    // The first destination stands for "none".
    if (at != destinations.end() && at != destinations.begin()) {
      const auto count = static_cast<ov_model::ModulatorSlot>(schema.modulator_count);
      bool free_slot = false;
      // Ends at the first slot that isn't visible, since one free slot is enough to allow adding.
      for (ov_model::ModulatorSlot slot = 0; slot < count && !free_slot; ++slot)
        free_slot = !model.modulator_visible(slot, false);
      Item add = item("add", "Add Modulator");
      // With no free slot the item stays in the menu but disabled, and the header added below
      // gives the reason.
      add.enabled = free_slot;
      items.push_back(std::move(add));
      for (const auto slot : model.modulators_for(key)) {
        // Ids count slots from 0 and labels from 1: slot 2 has the id "show/2" and reads "Show
        // Modulator 3". The id's number is what `run_control_action` passes on.
        items.push_back(item("show/" + std::to_string(slot), "Show Modulator " + std::to_string(slot + 1)));
        items.push_back(item("remove/" + std::to_string(slot), "Remove Modulator " + std::to_string(slot + 1), true));
      }
      if (!free_slot)
        items.push_back(Header{QString::fromStdString("All " + std::to_string(count) + " This Look modulators are in use")});
      items.push_back(Separator{});
    }
  }
  if (auto* midi = midi_bridge()) {
    items.push_back(item("learn", "Learn MIDI"));
    if (const auto* b = binding_of(midi->state().controller, t))
      items.push_back(item("unmap", "Remove MIDI Mapping  " + b->control.name(), true));
    items.push_back(Separator{});
  }
  items.push_back(item("copy", "Copy OSC Address  " + target_address(t)));
  return items;
}

void run_control_action(model_host::ModelHost& host, std::string_view action, const Target& t) {
  // Copy, learn and unmap are handled before the parameter check, because they apply to any kind
  // of target.
  if (action == "copy") {
    QGuiApplication::clipboard()->setText(QString::fromStdString(target_address(t)));
    return;
  }
  if (action == "learn") return learnable::learn_only(t);
  if (action == "unmap") return remove_mapping(t);
  const auto param = known_parameter(t);
  // From here on the actions need a parameter, so for other targets they are ignored.
  if (!param) return;
  const std::string key(param->key());
  if (action == "restore") {
    const auto& model = host.model();
    // Restoring is an ordinary edit whose new value is the one stored in the current look, found
    // by the parameter's index.
    dispatch(host, ov_model::intent::EditParameter{model.current_look().values[param->value()], *param});
  } else if (action == "reset") {
    dispatch(host, ov_model::intent::ResetParameter{*param});
  } else if (action == "pin") {
    dispatch_general(host, general::TogglePinnedControl{key});
  } else if (action == "add") {
    dispatch_general(host, general::AddModulator{key});
  } else if (const auto slash = action.find('/'); slash != std::string_view::npos) {
    // Splits ids such as "remove/2" into the verb "remove" and slot 2. A missing or malformed
    // number ends the action, and an unknown verb matches neither branch below.
    const auto number = slot_number(action.substr(slash + 1));
    const auto verb = action.substr(0, slash);
    // Slots beyond the model's range name no modulator.
    if (!number || *number > std::numeric_limits<ov_model::ModulatorSlot>::max()) return;
    // The check above keeps this cast from wrapping a large number round to some other, real slot.
    // It tests the range of the type, not the schema's modulator count.
    const auto slot = static_cast<ov_model::ModulatorSlot>(*number);
    if (verb == "show") dispatch_general(host, general::ShowModulation{slot, std::nullopt});
    else if (verb == "remove") dispatch_general(host, general::RemoveModulator{slot, false});
  }
}

void remove_mapping(const Target& t) {
  auto* midi = midi_bridge();
  if (midi == nullptr) return;
  const auto* b = binding_of(midi->state().controller, t);
  if (b == nullptr) return;
  // Copied before the removal, because `b` points into the list that `remove` changes.
  const auto id = b->id;
  ov_ui::update([&] {
    if (auto removed = midi->remove(id); !removed)
      std::fprintf(stderr, "orvelune: remove MIDI mapping: %s\n", removed.error().text().c_str());
  });
}

}  // namespace ov_views::shell::midi_ui
