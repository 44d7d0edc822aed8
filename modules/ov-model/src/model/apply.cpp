// Applying one intent. Arms not handled here change nothing.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"
#include "overloaded.h"

namespace ov_model::model {

void Model::apply(Intent intent) {
  std::visit(Overloaded{
                 [&](intent::BeginGesture& i) {
                   record_undo(i.key);
                   ++undo.gesture_depth;
                 },
                 [&](intent::EndGesture&) {
                   if (undo.gesture_depth > 0) --undo.gesture_depth;
                   undo.last_key.clear();
                 },
                 [&](intent::SetBaseParameter& i) { set_base_parameter(i.param, i.key, i.value); },
                 [&](intent::ReplaceValues& i) { apply_values(i.name, *i.values); },
                 [&](intent::ResetParameter& i) { edit_parameter(i.param, neutral_values[index(i.param)]); },
                 [&](intent::ChooseLook& i) { apply_named_look(i.name, true); },
                 [&](intent::ApplyLookJson& i) { apply_look_json(i.json, i.name); },
                 [&](intent::Undo&) { undo_or_redo(false); },
                 [&](intent::Redo&) { undo_or_redo(true); },
                 [&](intent::EndRecordedPass& i) { close_pass(i.pass, i.time); },
                 [&](intent::SetMacro& i) { set_macro(i.index, i.value, i.key); },
                 [&](intent::FinishLaunch&) { launch_finished = true; },
                 [&](intent::EditParameter& i) { edit_parameter(i.param, i.value); },
                 [&](intent::PickLook& i) { apply_named_look(i.name, false); },
                 [&](intent::ResetToDefaultLook&) {
                   apply_named_look("Orvelune", false);
                   undo = undo::UndoHistory{};  // a fresh start: nothing to undo into
                 },
                 [&](intent::General& i) { apply_s1(i.intent); },
                 [&](intent::Inspector& i) { apply_inspector(i.intent); },
                 [&](intent::Interface& i) { apply_interface(i.intent); },
                 [](auto&) {},
             },
             intent.value);
}

void Model::set_macro(std::uint32_t index, double value, const std::optional<std::string>& key) {
  // Remote controls build these from numbers they received.
  if (!std::isfinite(value) || index >= kMacroCount) return;
  perform.glide.reset();
  prepare_live_tuning();
  record_undo(key ? *key : "m:" + std::to_string(index));
  begin_pass_if_recording();
  macros[index] = std::clamp(value, -1.0, 1.0);
  if (auto applied = try_apply_macros(); !applied) set_problem(applied.error().message);
  record_macro(index, std::nullopt, macros[index]);
}

void Model::apply_values(const std::string& name, const Bank& bank) {
  if (!std::all_of(bank.begin(), bank.end(), [](double v) { return std::isfinite(v); })) {
    set_problem("Could not apply " + name + ": every value must be finite");
    return;
  }
  Bank normalised{};
  core->apply_macros_into(MacroAmounts{}, bank, normalised);
  ++edit_serial;
  replace_values(normalised, "values:" + std::to_string(edit_serial), name);
}

}  // namespace ov_model::model
