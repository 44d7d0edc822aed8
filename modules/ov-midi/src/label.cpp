/*
 * Builds the readable name of a binding's target. Parameter and trigger names come from the core's
 * descriptors, macro names from its schema and perform actions from a fixed table. A parameter,
 * trigger or macro key that is not found is returned unchanged.
 */
#include "ov_midi/label.h"

#include <array>
#include <utility>

#include "ov_host/core.h"

namespace ov_midi::model {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kActionLabels = {{
    {"tap", "Perform: Tap tempo"},
    {"gap", "Perform: Minimum hit gap"},
    {"next", "Perform: Next pad"},
    {"hold", "Perform: Hold"},
    {"glide", "Perform: Transition length"},
    {"resume", "Perform: Resume"},
    {"record", "Perform: Record set"},
    {"previous", "Perform: Previous pad"},
    {"restartBar", "Perform: Restart bar"},
    {"recordMoves", "Perform: Record moves"},
    {"sensitivity", "Perform: Hit sensitivity"},
}};

std::string perform_label(const std::string& action) {
  for (const auto& [name, text] : kActionLabels) {
    if (name == action) return std::string(text);
  }
  // "pad3" is pad 3: the first three characters are dropped, whatever they are.
  std::size_t at = 0;
  // Counts UTF-8 characters, not bytes: continuation bytes go with their lead byte, so the rest
  // never starts inside a character. "pad12" gives "Perform: Pad 12", and an action of three
  // characters or fewer leaves the number blank.
  for (int dropped = 0; dropped < 3 && at < action.size(); ++dropped) {
    ++at;
    while (at < action.size() && (static_cast<unsigned char>(action[at]) & 0xC0) == 0x80) ++at;
  }
  return "Perform: Pad " + action.substr(at);
}

}  // namespace

std::string label(const ov_host::core::Core& core, const binding::Target& target) {
  using namespace binding::target;
  if (const auto* p = target.get_if<Parameter>()) {
    const auto id = ov_schema::ParamId::from_key(p->key);
    if (!id) return p->key;
    const auto& desc = core.descriptor(*id);
    return desc.group + ": " + desc.label;
  }
  if (const auto* t = target.get_if<Trigger>()) {
    const auto id = ov_schema::ParamId::from_key(t->key);
    return id ? core.descriptor(*id).label : t->key;
  }
  if (const auto* m = target.get_if<Macro>()) {
    for (const auto& macro : core.schema().macros) {
      if (macro.key == m->key) return "Shape: " + macro.label;
    }
    return m->key;
  }
  if (target.get_if<GlitchHold>()) return "Glitch hold";
  // std::get throws for any other alternative, so a new kind of target needs its own branch above
  // this line.
  return perform_label(std::get<Perform>(target.value).action);
}

}  // namespace ov_midi::model
