// The fakes' virtual tables and their members are emitted here, once, instead
// of in every test file that includes them.
#include "fakes.h"

#include "engine_core.h"
#include "orvelune/labels.h"

namespace ov_model::testing {

FakeClock::~FakeClock() = default;
FakeCameraInstaller::~FakeCameraInstaller() = default;
// Marks the shared record just before e_ lets go of it. FakeHost::exports holds the same
// FakeExport, so a test can still read `released` after the session is gone.
FakeExportSession::~FakeExportSession() { e_->released = true; }
FakeHost::~FakeHost() = default;
FakePrefs::~FakePrefs() = default;

// Copies the engine's tables into owned strings and lists, so later use needs no further engine
// calls. An empty `drop` keeps all presets; otherwise a preset is left out when `drop` returns
// true for its name.
EngineCore::EngineCore(const std::function<bool(std::string_view)>& drop) {
  for (const auto& d : orvelune::parameterDescriptors()) {
    ParamDesc desc;
    // The result is dereferenced unchecked, so from_index must know each index the engine hands
    // out.
    desc.id = *ParamId::from_index(orvelune::index(d.id));
    desc.key = std::string(d.key);
    desc.label = std::string(d.label);
    desc.group = std::string(d.group);
    desc.hint = std::string(d.hint);
    desc.control_label = orvelune::controlLabel(d);
    desc.target_label = orvelune::modulationTargetLabel(d);
    desc.activation_hint = std::string(orvelune::activationHint(d.id));
    // Converts by numeric value, not by name: ParamKind and the engine's ParamType have to keep
    // matching values.
    desc.kind = static_cast<ParamKind>(d.type);
    desc.default_value = d.defaultValue;
    desc.minimum = d.minimum;
    desc.maximum = d.maximum;
    if (d.type == orvelune::ParamType::Choice) desc.options = split_list(d.options);
    descriptors_.push_back(std::move(desc));
  }
  for (const auto& m : orvelune::macroDescriptors())
    schema_.macros.push_back(
        {static_cast<std::uint64_t>(m.index), std::string(m.key), std::string(m.label), std::string(m.hint)});
  schema_.modulator_count = orvelune::kModulatorCount;
  // A destination without a parameter still adds an empty key, so position i in the list stays
  // destination i; skipping it would shift the ones after it.
  for (const auto& destination : orvelune::modulationDestinations())
    schema_.modulation_destination_keys.push_back(
        destination ? std::string(orvelune::descriptor(*destination).key) : std::string());
  // One pass fills two lists: each family gets its stage names, while the layouts of all families
  // go into the single flat schema_.stages, in family order.
  for (const auto& family : orvelune::stageFamilies()) {
    StageFamily f;
    f.identifier = std::string(family.identifier);
    f.title = std::string(family.title);
    f.collapsed_by_default = family.collapsedByDefault;
    for (const std::string_view stage : family.stages) {
      f.stages.emplace_back(stage);
      // The layouts as the engine's schema document lists them.
      const orvelune::StageControls controls = orvelune::stageControls(stage);
      ov_host::core::StageLayout layout;
      layout.stage = std::string(stage);
      for (const auto* control : controls.essentials) layout.essentials.emplace_back(control->key);
      for (const auto& section : controls.sections) {
        ov_host::core::ControlSection& out = layout.sections.emplace_back();
        out.title = std::string(section.title);
        for (const auto* control : section.controls) out.keys.emplace_back(control->key);
      }
      schema_.stages.push_back(std::move(layout));
    }
    schema_.families.push_back(std::move(f));
  }
  // Filters a copy, so what one instance drops stays in the shared list for the next.
  for (const auto& p : all_presets())
    if (!drop || !drop(p.name)) presets_.push_back(p);
}

EngineCore::~EngineCore() = default;

// Built on the first call and kept in a function static, so the conversion runs once and the
// returned reference stays valid between calls.
const std::vector<Preset>& EngineCore::all_presets() {
  static const std::vector<Preset> presets = [] {
    std::vector<Preset> list;
    for (const auto& p : orvelune::displayPresets()) {
      const orvelune::PresetInfo info = orvelune::presetInfo(p.name);
      Preset preset;
      preset.name = std::string(p.name);
      preset.category = std::string(p.category);
      preset.summary = std::string(p.summary);
      preset.values = bank_of(orvelune::parametersFor(p));
      preset.family = std::string(info.family);
      preset.variant = std::string(info.variant);
      preset.character = split_list(info.character);
      preset.uses = split_list(info.uses);
      preset.emulation_order = static_cast<std::uint32_t>(orvelune::emulationOrder(p.name));
      preset.featured = static_cast<std::uint32_t>(info.featured);
      preset.aliases = split_list(info.aliases);
      list.push_back(std::move(preset));
    }
    return list;
  }();
  return presets;
}

}  // namespace ov_model::testing
