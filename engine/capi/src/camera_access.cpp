#include "camera_access.h"

#include "orvelune/live/live_sources.h"

namespace orvelune::capi {
namespace {

class DevicePermissions final : public CameraAccess {
 public:
  std::vector<live::OVLLiveSourceInfo> cameras() override { return live::OVLLiveSources::cameras(); }
  CameraAuthorization authorization() override { return CameraAuthorization::Authorized; }
  void request(std::function<void(bool)> answer) override { answer(true); }
};

}  // namespace

std::shared_ptr<CameraAccess>& cameraAccess() {
  static std::shared_ptr<CameraAccess> access = std::make_shared<DevicePermissions>();
  return access;
}

}  // namespace orvelune::capi
