/*
 * Keeps action factories by name and builds actions from a name and JSON arguments. Names are
 * checked once, when a factory is added, so a lookup needs only an exact match. Refusals and
 * unknown names come back as error text that quotes the name.
 */
#include "ov_ui/keys/action.h"

#include <nlohmann/json.hpp>

namespace ov_ui {
namespace {

bool is_identifier(std::string_view part) {
  if (part.empty() || (part[0] >= '0' && part[0] <= '9')) return false;
  for (char c : part)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

// Needs two or more identifiers joined by "::". "deck::Play" passes; "Play" has one part and
// "deck::" ends in an empty one, so both fail.
bool ActionRegistry::is_action_name(std::string_view name) {
  int parts = 0;
  for (;;) {
    const auto separator = name.find("::");
    if (!is_identifier(name.substr(0, separator))) return false;
    ++parts;
    if (separator == std::string_view::npos) break;
    name.remove_prefix(separator + 2);
  }
  return parts >= 2;
}

ov_core::Result<void, std::string> ActionRegistry::add(std::string_view name, ActionFactory factory) {
  if (!is_action_name(name)) return ov_core::err("action name \"" + std::string(name) + "\" is not namespace::Type");
  if (!factory) return ov_core::err("action \"" + std::string(name) + "\" has no factory");
  // emplace leaves an existing entry alone, so the first registration stays in force and the
  // second gets the error.
  if (!factories_.emplace(std::string(name), std::move(factory)).second)
    return ov_core::err("action \"" + std::string(name) + "\" is registered already");
  return {};
}

ov_core::Result<std::unique_ptr<Action>, std::string> ActionRegistry::build(std::string_view name,
                                                                            const nlohmann::json& arguments) const {
  const auto found = factories_.find(std::string(name));
  if (found == factories_.end()) return ov_core::err("unknown action \"" + std::string(name) + "\"");
  auto built = found->second(arguments);
  if (!built) return ov_core::err("action \"" + std::string(name) + "\": " + built.error());
  return std::move(*built);
}

bool ActionRegistry::contains(std::string_view name) const { return factories_.contains(std::string(name)); }

}  // namespace ov_ui
