// The plug-ins' own remembered lists (favourite and recent looks, recent
// modulation targets), shared by every host that loads a plug-in: one JSON
// file, $XDG_CONFIG_HOME/Orvelune/plugin.json, changed under a file lock and
// replaced whole so that no reader sees half of it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvelune::plugin {

inline constexpr const char* kFavoriteLooks = "favoriteLooks";
inline constexpr const char* kRecentLooks = "recentLooks";
inline constexpr const char* kRecentModulationTargets = "recentModulationTargets";

// $XDG_CONFIG_HOME/Orvelune/plugin.json, else under ~/.config with the home
// from $HOME or the password database; empty when no absolute place is known.
std::filesystem::path pluginDefaultsPath();

// The texts stored under `key`; anything else there, a missing key or an
// unreadable file reads as an empty list.
std::vector<std::string> savedKeys(const std::string& key);

// Reads the list under `key`, lets `change` edit it and stores the result,
// all under the file lock. False when the file could not be written (no
// home folder, or a file-system error).
bool updateSavedKeys(const std::string& key, const std::function<void(std::vector<std::string>&)>& change);

// Moves `value` to the front of `list`, keeping at most `limit` entries.
void putFirst(std::vector<std::string>& list, const std::string& value, std::size_t limit);

}  // namespace orvelune::plugin
