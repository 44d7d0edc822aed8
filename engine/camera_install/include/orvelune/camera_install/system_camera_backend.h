// The camera process as this system runs it: the `orvelune-camera` helper
// shipped beside the program, activated as a service of the user's service
// manager where one runs, else as a child process the program keeps running.
// The outcome is remembered in the user defaults under "cameraInstalled",
// which the application reads as its preference of that name.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvelune/camera_install/camera_installer.h"
#include "orvelune/exec/queue.h"

namespace orvelune::camera_install {

inline constexpr const char* kHelperName = "orvelune-camera";

struct SystemCameraBackendOptions {
  // Where the helper is looked for, in order; the first executable file
  // wins.
  std::vector<std::filesystem::path> helperCandidates;
  // The user service's name and the folder its unit file goes into.
  std::string unitName;
  std::filesystem::path unitFolder;
  // Whether to try the user's service manager at all.
  bool serviceManager = true;
  std::function<bool()> readInstalled;
  std::function<void(bool)> writeInstalled;
  std::shared_ptr<exec::Queue> mainQueue;
};

// Beside the running program, then in ../libexec/orvelune below it.
std::vector<std::filesystem::path> helperCandidates();
// The first candidate that is an executable regular file.
std::optional<std::filesystem::path> findHelper(const std::vector<std::filesystem::path>& candidates);

// The options of this process: the candidates above, the camera's
// identifier as the unit's name, the user's systemd folder and the
// application's preference store.
SystemCameraBackendOptions systemCameraBackendOptions();
std::shared_ptr<CameraInstallBackend> makeSystemCameraBackend();
std::shared_ptr<CameraInstallBackend> makeSystemCameraBackend(SystemCameraBackendOptions options);

// The unit that runs `helper` as a user service, restarted when it fails.
std::string cameraUnitText(const std::filesystem::path& helper);

}  // namespace orvelune::camera_install
