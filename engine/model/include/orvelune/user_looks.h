// The folder of the user's look files, shared by the application and the
// editor plug-ins.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace orvelune {

// $XDG_DATA_HOME/Orvelune/Looks, else <home>/.local/share/Orvelune/Looks with
// the home from $HOME or the password database. Only absolute locations are
// used; with none the result is empty. The folder is neither created nor
// checked.
std::filesystem::path userLooksDirectory();

// The product's own data folder, the parent of the looks folder; empty when
// no absolute location is known.
std::filesystem::path productSupportDirectory();

// The folders and files the application checks at start-up, by name:
// "looks_core", the looks folder, and "plugin_refresh_lock", the lock file
// the editor plug-ins take while they refresh.
std::map<std::string, std::filesystem::path> engineSupportRoots();

}  // namespace orvelune
