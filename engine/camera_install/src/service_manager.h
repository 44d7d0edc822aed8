// The user's systemd instance over its bus: installing, enabling and
// starting a user service, and taking it away again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvelune::camera_install {

// Whether a user service manager answers on the user's bus.
bool userServiceManagerRuns();

// Writes the unit file, reloads, enables the unit and (re)starts it. The
// failure's description, or none.
std::optional<std::string> installUserService(const std::string& unitName, const std::filesystem::path& unitFolder,
                                              const std::string& unitText);
// Stops and disables the unit, removes its file and reloads.
std::optional<std::string> removeUserService(const std::string& unitName, const std::filesystem::path& unitFolder);

}  // namespace orvelune::camera_install
