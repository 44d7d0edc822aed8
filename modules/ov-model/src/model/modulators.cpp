// Modulator slots in the two scopes: This Look (parameters of the working
// bank, saved with the look) and Every Look (the global bank, kept across
// looks). Adding, editing, moving and removing slots, and the read-outs the
// drawer and the inspector show.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_model/model/modulator_wave.h"

namespace ov_model::model {
namespace {

using ValueChanges = std::vector<std::pair<std::string, double>>;

// The Shape value that follows an audio reading. It has no case of its own in modulator_wave, so
// modulation_sweep must branch on it before asking for a wave.
constexpr double kShapeAudio = 6;
constexpr std::uint32_t kLastShape = 6;
// Wider than the 32-bit reading it is compared with, so a negative reading cast to unsigned keeps
// its large value and fails the limit.
constexpr std::int64_t kLastAudioReading = 7;

// A ready-made audio modulator. The destination is a key looked up in the schema when the starter
// is added; audio, depth and release go to the slot settings of the same names.
struct AudioStarter {
  const char* label;
  const char* destination;
  double audio;
  double depth;
  double release;
};
constexpr AudioStarter kAudioStarters[] = {
    {"Glow on bass", "bloom", 1, 0.15, 0.18},
    {"Ringing on hits", "enhance", 6, 0.22, 0.25},
    {"Color on highs", "saturation", 3, 0.12, 0.18},
};
// Index into kAudioStarters, so it must follow its entry if the table is reordered.
constexpr std::uint8_t kRingingOnHits = 1;

// Slots count from 0 in code and from 1 in keys: slot 0 with the suffix "Depth" gives "mod1Depth".
std::string slot_prefix(ModulatorSlot slot) { return "mod" + std::to_string(std::uint64_t{slot} + 1); }
std::string slot_key(ModulatorSlot slot, std::string_view suffix) { return slot_prefix(slot) + std::string(suffix); }

// Position of `key` in the destination list; none for an unknown key.
std::optional<std::size_t> destination_of(const SchemaInfo& schema, std::string_view key) {
  const auto& keys = schema.modulation_destination_keys;
  const auto found = std::find(keys.begin(), keys.end(), key);
  if (found == keys.end()) return std::nullopt;
  return static_cast<std::size_t>(found - keys.begin());
}

// The destination a rounded Target value names, when it names a parameter.
std::optional<ParamId> destination_param(const SchemaInfo& schema, double target) {
  const double position = std::round(target);
  const auto& keys = schema.modulation_destination_keys;
  // The negated test sends NaN to the empty result as well, before the cast could meet a value it
  // cannot represent.
  if (!(position >= 0 && position < static_cast<double>(keys.size()))) return std::nullopt;
  return ParamId::from_key(keys[static_cast<std::size_t>(position)]);
}

}  // namespace

// A slot counts as in use when it has a destination, has depth, or is in the kept set of its
// scope. The kept set holds a newly added slot in the list while its Target and Depth are both 0.
bool Model::modulator_visible(ModulatorSlot slot, bool global) const {
  if (slot >= core->schema().modulator_count) return false;
  const std::set<ModulatorSlot>& kept = global ? state.kept_global_modulators : state.kept_look_modulators;
  return modulation_value(slot_key(slot, "Target"), global) != 0 ||
         modulation_value(slot_key(slot, "Depth"), global) != 0 || kept.contains(slot);
}

bool Model::modulator_enabled(ModulatorSlot slot, bool global) const {
  return slot < core->schema().modulator_count && modulation_value(slot_key(slot, "Enabled"), global) != 0;
}

// An unknown key reads as 0, which the callers here take as switched off, without depth or without
// destination.
double Model::modulation_value(std::string_view key, bool global) const {
  const auto id = param(key);
  if (!id) return 0;
  return (global ? state.global_values : values)[index(*id)];
}

// Returns the lowest slot that is not visible in the scope. The Enabled setting plays no part, so
// an enabled slot without target, depth or kept mark is still free.
std::optional<ModulatorSlot> Model::free_modulator_slot(bool global) const {
  const auto count = core->schema().modulator_count;
  for (ModulatorSlot slot = 0; slot < count; ++slot)
    if (!modulator_visible(slot, global)) return slot;
  return std::nullopt;
}

// An empty slot clears the focus while the panel is still revealed.
void Model::open_modulation_drawer(std::optional<ModulatorSlot> slot) {
  reveal_perform_panel();
  state.focus_modulator = slot;
  raise(changes::INTERFACE);
}

void Model::set_modulator(ModulatorSlot slot, std::string_view suffix, double x) {
  // Infinity and NaN are refused here, since the clamp below would let NaN through and would turn
  // infinity into a limit.
  if (!std::isfinite(x) || slot >= core->schema().modulator_count) return;
  const std::string key = slot_key(slot, suffix);
  const auto id = param(key);
  if (!id) return;
  // The scope chooses the bank. The global path hands over the raw value because global_changes
  // does its own clamping, and the key doubles as the undo suffix.
  if (state.global_scope) {
    global_changes({{key, x}}, key);
    return;
  }
  const ParamDesc& desc = core->descriptor(*id);
  edit_parameter(*id, std::min(std::max(x, desc.minimum), desc.maximum));
}

// Writes a list of settings to the global bank as one undo step and one push to the host. Pairs
// are applied in order, so a later pair for the same key overrides an earlier one.
void Model::global_changes(const ValueChanges& changes, const std::string& undo_suffix) {
  const auto holds = [&](const std::pair<std::string, double>& change) {
    const auto id = param(change.first);
    // A key without a parameter holds only a change to 0, the value modulation_value would read
    // for it.
    return id ? state.global_values[index(*id)] == change.second : change.second == 0;
  };
  if (std::all_of(changes.begin(), changes.end(), holds)) return;
  // Runs after the check for real differences, so repeating the same values adds no step, and
  // before the first write, so the step can take the old bank.
  record_undo("global-mod:" + undo_suffix);

  const SchemaInfo& schema = core->schema();
  for (const auto& [key, x] : changes) {
    const auto id = param(key);
    if (!id || !std::isfinite(x)) continue;
    const ParamDesc& desc = core->descriptor(*id);
    // This bank takes modulation settings only; a change to a parameter of another group is
    // dropped while the rest of the list goes on.
    if (desc.group != "Modulation") continue;
    const double clamped = std::min(std::max(x, desc.minimum), desc.maximum);
    // A global modulator may not drive another modulator's setting.
    if (key.ends_with("Target"))
      if (const auto target = destination_param(schema, clamped);
          target && core->descriptor(*target).group == "Modulation")
        continue;
    state.global_values[index(*id)] = clamped;
  }
  // A refused push is reported, but the edited values stay in state.global_values.
  if (auto pushed = try_push_global(); !pushed) set_problem(pushed.error().message);
}

ov_host::HostResult<void> Model::try_push_global() {
  // The result is kept until the end, so the inactive flags, the autosave and the change notice
  // follow the edited bank even when the host returns an error.
  auto pushed = host->set_global_modulation_values(state.global_values);
  core->inactive_flags(values, &state.global_values, inactive);
  schedule_session_autosave();
  raise(changes::PARAMETERS);
  return pushed;
}

void Model::add_modulator(const std::optional<std::string>& destination) {
  // Adding from a destination works on This Look, whichever scope was shown before. The scope must
  // be set before the free slot is sought, because set_modulator later writes to the same scope.
  if (destination) state.global_scope = false;
  const bool global = state.global_scope;
  const auto slot = free_modulator_slot(global);
  if (!slot) return;
  std::optional<std::size_t> target;
  if (destination) {
    target = destination_of(core->schema(), *destination);
    // Position 0 stands for no destination, as a zero Target does in modulator_visible, so it is
    // refused like an unknown key.
    if (!target || *target == 0) return;
  }
  (global ? state.kept_global_modulators : state.kept_look_modulators).insert(*slot);

  if (target) {
    // Each edit records its own step.
    set_modulator(*slot, "Enabled", 1);
    set_modulator(*slot, "AudioMode", 1);
    set_modulator(*slot, "Target", static_cast<double>(*target));
    set_modulator(*slot, "Depth", 0.25);
  } else {
    // Groups the three edits under one key. No Target is set here, so the slot stays without a
    // destination until one is chosen.
    begin_step_group(global ? "global-mod:add" : "mod-add");
    set_modulator(*slot, "Enabled", 1);
    set_modulator(*slot, "AudioMode", 1);
    set_modulator(*slot, "Depth", 0.25);
    end_step_group();
  }
  open_modulation_drawer(*slot);
}

// Puts every setting of the slot back to its descriptor default, then forgets the kept mark. Both
// are needed: with the mark left in place, modulator_visible would go on reporting the slot.
void Model::remove_modulator(ModulatorSlot slot, bool global) {
  if (slot >= core->schema().modulator_count) return;
  const std::string prefix = slot_prefix(slot);
  const std::string number = std::to_string(slot);
  ValueChanges defaults;
  for (ParamId id : ParamId::all())
    if (id.key().starts_with(prefix)) defaults.emplace_back(id.key(), core->descriptor(id).default_value);

  begin_step_group((global ? "global-mod:remove:" : "mod-remove:") + number);
  if (global) {
    // The suffix makes the undo key inside global_changes equal the group key opened above, for
    // example "global-mod:remove:2".
    global_changes(defaults, "remove:" + number);
    state.kept_global_modulators.erase(slot);
  } else {
    for (const auto& [key, x] : defaults) edit_parameter(*param(key), x);
    state.kept_look_modulators.erase(slot);
  }
  end_step_group();
  raise(changes::INTERFACE);
}

// Moves a slot to the first free slot of the other scope, which may have a different number. All
// refusals come before the first edit, so a move that cannot finish removes nothing.
void Model::move_modulator(ModulatorSlot slot) {
  const SchemaInfo& schema = core->schema();
  if (slot >= schema.modulator_count) return;
  const bool from_global = state.global_scope;
  const auto receiving = free_modulator_slot(!from_global);
  if (!receiving) return;
  // global_changes skips a Target that names another modulator's setting, so such a modulator
  // would arrive without its destination. The move is refused instead.
  if (!from_global)
    if (const auto target = destination_param(schema, modulation_value(slot_key(slot, "Target"), false));
        target && core->descriptor(*target).group == "Modulation")
      return;

  // The settings must be copied out before remove_modulator resets them to defaults.
  const auto settings = slot_parameters(ParamId::all(), slot_prefix(slot), from_global ? state.global_values : values);
  // The outer group spans the removal, which opens and closes a group of its own, and the writes
  // to the receiving slot.
  begin_step_group("mod-transfer:" + std::to_string(slot));
  remove_modulator(slot, from_global);
  // set_modulator writes to the bank named by global_scope, so the scope has to flip between the
  // removal and the writes.
  state.global_scope = !from_global;
  for (const auto& [suffix, x] : settings) set_modulator(*receiving, suffix, x);
  end_step_group();
  open_modulation_drawer(*receiving);
  status.status = std::string("Modulator moved to the ") + (state.global_scope ? "Every Look" : "This Look") + " bank.";
}

// Fills a free slot from a recipe. The Every Look path ends in global_changes; the This Look path
// builds a whole bank, so that all settings arrive in one call and under one undo step.
void Model::add_audio_starter(std::uint8_t kind) {
  if (kind >= std::size(kAudioStarters)) return;
  const AudioStarter& recipe = kAudioStarters[kind];
  const bool global = state.global_scope;
  const auto slot = free_modulator_slot(global);
  if (!slot) {
    status.status = "All modulator slots are in use. Remove one before adding an audio starter.";
    return;
  }
  const auto target = destination_of(core->schema(), recipe.destination);
  if (!target) return;

  const std::string prefix = slot_prefix(*slot);
  // Defaults for the whole slot go in first and the recipe values after them. As the list is
  // applied in order, the recipe wins and nothing left over from earlier use of the slot survives.
  ValueChanges changes;
  for (ParamId id : ParamId::all())
    if (id.key().starts_with(prefix)) changes.emplace_back(id.key(), core->descriptor(id).default_value);
  for (const auto& [suffix, x] : std::initializer_list<std::pair<const char*, double>>{
           {"Target", static_cast<double>(*target)},
           {"Shape", kShapeAudio},
           {"Audio", recipe.audio},
           {"Depth", recipe.depth},
           {"AudioMode", 1},
           {"Auto", 1},
           {"Attack", 0.02},
           {"Hold", 0.04},
           {"Release", recipe.release}})
    changes.emplace_back(prefix + suffix, x);
  const std::string hint = state.session.audio_source == "off" ? " Choose a sound source in Session Audio." : "";
  const std::string number = std::to_string(*slot);

  if (global) {
    global_changes(changes, "starter:" + number);
    status.status = std::string(recipe.label) + " added to Every Look. It keeps running when looks change." + hint;
    open_modulation_drawer(*slot);
    return;
  }
  // The global branch has already returned, so only a look gets this extra setting.
  if (kind == kRingingOnHits) changes.emplace_back("ring1Enabled", 1);
  record_undo("audio-starter:" + number);
  begin_pass_if_recording();
  // A copy, so that values still holds the old bank for the comparison that picks which parameters
  // to record.
  Bank next = values;
  for (const auto& [key, x] : changes)
    if (const auto id = param(key)) next[index(*id)] = x;
  for (std::size_t i = 0; i < kParameterCount; ++i)
    if (next[i] != values[i]) record_parameter(param_at(i), std::nullopt, next[i]);
  // The complete new bank becomes the base and the macros go to zero, so the base and the values
  // being set agree.
  base_values = next;
  macros.fill(0);
  if (auto set = try_set_values(next); !set) set_problem(set.error().message);
  status.status = std::string(recipe.label) + " added." + hint;
  reveal_perform_panel();
  state.focus_modulator = *slot;
  raise(changes::INTERFACE);
}

// Sets the shape and, if given, the audio reading as one change with one undo step. Without a
// reading the slot's Audio setting stays as it was.
void Model::set_modulator_source(ModulatorSlot slot, std::uint32_t shape, std::optional<std::int32_t> reading) {
  // A negative reading is refused as a very large one.
  if (shape > kLastShape || slot >= core->schema().modulator_count ||
      (reading && static_cast<std::uint32_t>(*reading) > kLastAudioReading))
    return;
  ValueChanges changes{{slot_key(slot, "Shape"), static_cast<double>(shape)}};
  if (reading) changes.emplace_back(slot_key(slot, "Audio"), static_cast<double>(*reading));

  if (state.global_scope) {
    global_changes(changes, "source:" + std::to_string(slot));
    return;
  }
  // When the bank already holds these values, nothing is recorded, and the base and macros are
  // left alone.
  const bool holds = std::all_of(changes.begin(), changes.end(), [&](const auto& change) {
    return modulation_value(change.first, false) == change.second;
  });
  if (holds) return;
  record_undo(slot_key(slot, "Source"));
  begin_pass_if_recording();
  Bank next = values;
  for (const auto& [key, x] : changes)
    if (const auto id = param(key)) {
      next[index(*id)] = x;
      record_parameter(*id, std::nullopt, x);
    }
  base_values = next;
  macros.fill(0);
  if (auto set = try_set_values(next); !set) set_problem(set.error().message);
}

void Model::set_modulator_enabled(ModulatorSlot slot, bool on) {
  if (slot >= core->schema().modulator_count) return;
  const std::string key = slot_key(slot, "Enabled");
  const double x = on ? 1 : 0;
  if (state.global_scope) {
    global_changes({{key, x}}, "enable:" + std::to_string(slot));
    return;
  }
  if (const auto id = param(key)) set_base_parameter(*id, "mod-enable:" + std::to_string(slot), x);
}

// Switches the visible slots of the current scope inside one group. Visibility does not depend on
// Enabled, so the edits do not change which slots the loop visits.
void Model::set_all_modulators_enabled(bool on) {
  const bool global = state.global_scope;
  begin_step_group(global ? "global-mod:enable-all" : "mod-enable-all");
  const auto count = core->schema().modulator_count;
  for (ModulatorSlot slot = 0; slot < count; ++slot)
    if (modulator_visible(slot, global)) set_modulator_enabled(slot, on);
  end_step_group();
}

void Model::set_modulation_scope(bool global) {
  if (state.global_scope == global) return;
  state.global_scope = global;
  raise(changes::INTERFACE);
}

void Model::show_modulation(std::optional<ModulatorSlot> slot, std::optional<bool> global) {
  if (global) state.global_scope = *global;
  open_modulation_drawer(slot);
}

// Looks at the look's bank only, and lists a slot by its Target even when it is disabled or has no
// depth.
std::vector<ModulatorSlot> Model::modulators_for(std::string_view destination) const {
  const SchemaInfo& schema = core->schema();
  const auto target = destination_of(schema, destination);
  if (!target || *target == 0) return {};
  std::vector<ModulatorSlot> slots;
  for (ModulatorSlot slot = 0; slot < schema.modulator_count; ++slot)
    if (std::round(modulation_value(slot_key(slot, "Target"), false)) == static_cast<double>(*target))
      slots.push_back(slot);
  return slots;
}

// Returns the lowest, highest and present value that the enabled modulators of both scopes give a
// parameter, or nothing when none drives it. Contributions are added to the base value.
std::optional<std::array<double, 3>> Model::modulation_sweep(ParamId id) {
  const SchemaInfo& schema = core->schema();
  const auto target = destination_of(schema, id.key());
  if (!target || *target == 0) return std::nullopt;
  const ParamDesc& desc = core->descriptor(id);
  // Flicker's full range would hide how little of it a modulator moves.
  const double span = id.key() == "flicker" ? 0.3 : desc.maximum - desc.minimum;
  const double base = values[index(id)];
  double low = base, high = base, current = base;
  const auto clock_seconds = host->clock_seconds();
  // Without a clock reading the waves are evaluated at time 0; low and high do not depend on it.
  const double t = clock_seconds ? *clock_seconds : 0;
  const std::vector<double>& readings = perform.audio_state.slots;

  bool contributed = false;
  for (const bool global : {false, true}) {
    for (ModulatorSlot j = 0; j < schema.modulator_count; ++j) {
      const double depth = modulation_value(slot_key(j, "Depth"), global);
      if (modulation_value(slot_key(j, "Enabled"), global) == 0 || depth == 0 ||
          std::round(modulation_value(slot_key(j, "Target"), global)) != static_cast<double>(*target))
        continue;
      contributed = true;
      const double shape = std::round(modulation_value(slot_key(j, "Shape"), global));
      // Audio pushes one way from the base. With span 1, base 0.5 and depth 0.4 the sweep is 0.5
      // to 0.9, and a reading of 0.5 gives 0.7; a depth of -0.4 sweeps down to 0.1 instead.
      if (shape == kShapeAudio) {
        // A slot beyond the end of the readings counts as silent.
        const double reading = j < readings.size() ? readings[j] : 0;
        low += std::min(span * depth, 0.0);
        high += std::max(span * depth, 0.0);
        current += span * depth * reading;
      } else {
        // A wave runs from -1 to 1, so half the span is used on each side: span 1, base 0.5 and
        // depth 0.4 sweep from 0.3 to 0.7.
        const double a = span * 0.5 * depth;
        // Shapes outside the table sweep like the drift.
        const std::uint32_t wave = shape >= 0 && shape <= 5 ? static_cast<std::uint32_t>(shape) : 5;
        low -= std::abs(a);
        high += std::abs(a);
        // The seed differs from slot to slot, so two slots with the same random shape and rate do
        // not move together.
        current += a * modulator_wave(wave, 81 + 86 * j, modulation_value(slot_key(j, "Rate"), global), t);
      }
    }
  }
  if (!contributed) return std::nullopt;
  // Limits are applied after all contributions are summed, so a push past the range by one
  // modulator can be cancelled by another.
  const auto clamped = [&](double x) { return std::clamp(x, desc.minimum, desc.maximum); };
  return std::array<double, 3>{clamped(low), clamped(high), clamped(current)};
}

// Counts from the saved cue, not the live bank. An unknown id gives an empty text.
std::string Model::saved_look_modulation_summary(const session::Id& id) const {
  const session::Cue* cue = find_cue(id);
  if (!cue) return {};
  std::size_t assigned = 0, enabled = 0;
  for (const auto& [key, destination] : cue->modulation_targets) {
    if (destination.empty() || destination == "none") continue;
    ++assigned;
    std::string enabled_key = key;
    // Replaces the six letters of "Target", so "mod2Target" leads to "mod2Enabled".
    if (enabled_key.ends_with("Target")) enabled_key.replace(enabled_key.size() - 6, 6, "Enabled");
    const auto found = cue->parameters.find(enabled_key);
    // A cue with no stored Enabled value counts the modulator as on.
    if (found == cue->parameters.end() || found->second != 0) ++enabled;
  }
  if (assigned == 0) return "Effects + macros · no modulators assigned";
  return "Effects + macros · " + std::to_string(enabled) + "/" + std::to_string(assigned) + " modulators enabled";
}

}  // namespace ov_model::model
