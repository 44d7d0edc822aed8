// The virtual camera's installation across the interface.
#include "camera_install.h"

#include "boundary.h"
#include "json_text.h"

namespace orvelune::capi {

std::string cameraInstallStateDocument(std::string_view state, const std::optional<std::string>& problem) {
  std::string out;
  if (state != camera_install::kFailed) {
    appendJsonString(out, state);
    return out;
  }
  out.push_back('{');
  appendJsonString(out, camera_install::kFailed);
  out.push_back(':');
  appendJsonString(out, problem ? *problem : "Camera installation failed");
  out.push_back('}');
  return out;
}

}  // namespace orvelune::capi

extern "C" {

OV_CAPI_EXPORT ov_status ov_camera_install(bool remove) {
  using namespace orvelune::capi;
  return guarded([&]() -> ov_status {
    // Whether the request is taken is the installer's own decision; the
    // outcome shows in the state document.
    orvelune::camera_install::sharedCameraInstaller().submit(remove);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_string ov_camera_install_state_json(void) {
  using namespace orvelune::capi;
  return guardedString([]() {
    const auto& installer = orvelune::camera_install::sharedCameraInstaller();
    return ownedString(cameraInstallStateDocument(installer.state(), installer.problem()));
  });
}

}  // extern "C"
