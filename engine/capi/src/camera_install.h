// The install-state document of the virtual camera.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orvelune/camera_install/camera_installer.h"

namespace orvelune::capi {

// The state name as a JSON string, or for "Failed" the object
// {"Failed": problem}, "Camera installation failed" standing in for a
// missing problem.
std::string cameraInstallStateDocument(std::string_view state, const std::optional<std::string>& problem);

}  // namespace orvelune::capi
