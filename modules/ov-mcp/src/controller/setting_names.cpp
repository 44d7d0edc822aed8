/*
 * Turns the text a caller gives for a setting into its ParamId, using tables built from a core's
 * descriptors. setting_names shares one set of tables and rebuilds it when the core or its
 * fingerprint changes. resolve goes from the strictest match to the loosest, and suggest words the
 * message for text that resolve could not place.
 */
#include "ov_mcp/controller/setting_names.h"

#include <cstdint>
#include <mutex>

#include "ov_mcp/ascii.h"
#include "ov_mcp/controller/readers.h"

namespace ov_mcp::controller {

using ov_host::core::ParamDesc;
using ov_host::core::ParamId;

namespace {

// What the tables were built from, to tell a core that reads otherwise.
std::uint64_t fingerprint(const ov_host::core::Core& core) {
  std::uint64_t hash = 1469598103934665603ull;
  const auto add = [&](std::string_view text) {
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // Closes each text with a byte that UTF-8 never contains, so "ab" then "c" feeds the hash
    // differently from "a" then "bc".
    hash = (hash ^ 0xff) * 1099511628211ull;
  };
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = core.descriptor(id);
    add(desc.key);
    add(desc.label);
    add(desc.group);
  }
  return hash;
}

}  // namespace

SettingNames::SettingNames(const ov_host::core::Core& core) {
  words_.reserve(ParamId::all().size());
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = core.descriptor(id);
    keys_.emplace(std::string(id.key()), id);
    folded_keys_.emplace(lower_ascii(id.key()), id);
    for (const std::string& name : {desc.label, desc.group + ": " + desc.label}) {
      const auto [found, fresh] = folded_labels_.emplace(lower_ascii(name), id);
      // A label shared by two settings is emptied but kept in the map, so a third setting with it
      // cannot claim it either. The "group: label" form still tells them apart when their groups
      // differ.
      if (!fresh && found->second != id) found->second.reset();
    }
    words_.push_back({desc.key, lower(desc.key), lower(desc.label)});
  }
}

std::optional<ParamId> SettingNames::resolve(std::string_view text) const {
  const std::string wanted = trim(text);
  if (const auto found = keys_.find(wanted); found != keys_.end()) return found->second;
  const std::string folded = lower_ascii(wanted);
  if (const auto found = folded_keys_.find(folded); found != folded_keys_.end()) return found->second;
  // For a shared label the stored value is itself empty, so the caller gets none, just as for an
  // unknown name.
  if (const auto found = folded_labels_.find(folded); found != folded_labels_.end()) return found->second;
  return std::nullopt;
}

std::string SettingNames::suggest(std::string_view text) const {
  const std::string wanted = lower(text);
  std::string message = "Unknown setting \"" + shown(text) + "\"";
  std::size_t found = 0;
  for (const Words& w : words_) {
    if (found == 6) break;
    if (w.lower_key.find(wanted) == std::string::npos && w.lower_label.find(wanted) == std::string::npos) continue;
    // The first match opens the parenthesis and later ones add commas; found also enforces the
    // limit of six.
    message += found++ ? ", " : " (did you mean ";
    message += w.key;
  }
  if (found) message += "?)";
  return message;
}

std::shared_ptr<const SettingNames> setting_names(const ov_host::core::Core& core) {
  static std::mutex lock;
  static const ov_host::core::Core* built_for = nullptr;
  static std::uint64_t built_from = 0;
  static std::shared_ptr<const SettingNames> names;
  // Hashed before the lock is taken, so callers wait on each other only for the comparison and a
  // rebuild.
  const std::uint64_t now = fingerprint(core);
  std::lock_guard guard(lock);
  if (!names || built_for != &core || built_from != now) {
    names = std::make_shared<const SettingNames>(core);
    built_for = &core;
    built_from = now;
  }
  // The caller shares ownership, so its tables outlive a rebuild made by a later call.
  return names;
}

}  // namespace ov_mcp::controller
