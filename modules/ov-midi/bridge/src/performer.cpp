/*
 * Looks up parameters and macros in the host by text key, giving 0 or an empty optional for a key
 * the schema lacks, and sends intents to the host while remembering the last glitch hold it
 * accepted.
 */
#include "ov_midi_bridge/performer.h"

#include "ov_model/model/intent.h"

namespace ov_midi::model {

double Performer::base_value(std::string_view key) const {
  const auto id = ov_schema::ParamId::from_key(key);
  return id ? host_.base_value(*id) : 0;
}

std::optional<ov_host::core::ParamDesc> Performer::descriptor(std::string_view key) const {
  const auto id = ov_schema::ParamId::from_key(key);
  if (!id) return std::nullopt;
  return host_.core().descriptor(*id).clone();
}

std::optional<std::size_t> Performer::macro_index(std::string_view key) const {
  for (const auto& macro : host_.core().schema().macros) {
    if (macro.key == key) return static_cast<std::size_t>(macro.index);
  }
  return std::nullopt;
}

}  // namespace ov_midi::model

namespace ov_midi::bridge {

void UiExecutor::dispatch(ov_model::Intent intent) {
  std::optional<bool> hold;
  if (const auto* general = std::get_if<ov_model::intent::General>(&intent.value)) {
    if (const auto* glitch = std::get_if<ov_model::intent::general::SetGlitchHold>(&general->intent)) hold = glitch->on;
  }
  // The hold is copied out beforehand because the intent is moved away here. A refused dispatch
  // leaves glitch_held_ as it was.
  if (host_.dispatch_external(std::move(intent)) && hold) glitch_held_ = *hold;
}

}  // namespace ov_midi::bridge
