// The user's look files, shared by the application and every editor plug-in
// (one look JSON file per look in the user looks folder), and the two look
// menus the plug-ins offer: the full menu (user looks, then the built-in
// presets) and the Halden menu (user looks, then the Halden looks).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/plugin/halden.h"
#include "orvelune/status.h"

namespace orvelune {

struct LookEntry {
  std::string name;
  std::string category;  // "My Looks" for user looks
  std::string summary;
  bool user = false;
  CRTParameters parameters;
};

// The file of a look name in `directory`: ':', '/' and '\' become '-', leading
// dots and spaces go, an empty result is "Look"; then ".json".
std::filesystem::path userLookPath(const std::filesystem::path& directory, std::string_view name);

// The readable look files of `directory` (not its subfolders), sorted by name
// byte for byte. Files that do not read as looks are skipped and, when
// `problems` is given, listed there by path.
std::vector<LookEntry> readUserLooks(const std::filesystem::path& directory,
                                     std::vector<std::string>* problems = nullptr);

// Built once per process from the user looks folder as it was then.
const std::vector<LookEntry>& lookMenu();
const std::vector<LookEntry>& haldenLookMenu();

// Index of the first entry named `name`, or −1.
std::int32_t indexOf(const std::vector<LookEntry>& entries, std::string_view name);

// Where in the Halden menu the look of `controls` is; −1 for a saved look
// that is not among this computer's user looks.
std::int32_t haldenLookMenuIndex(const HaldenControls& controls);

// The look JSON a project keeps of a user look; empty for built-in entries.
std::string haldenLookSettings(const LookEntry& entry);

// Writes the look file of `name` in `directory`, replacing a look of that
// name. Readers in other processes see the old file or the new one, never a
// part of either. An empty directory (no home folder is known) saves nothing.
Status saveUserLook(const std::filesystem::path& directory, std::string_view name,
                    const CRTParameters& look);

}  // namespace orvelune
