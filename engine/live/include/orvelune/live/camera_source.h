// A live source reading a camera: frames arrive on the camera's own thread,
// are converted to BGRA and handed on as video (not sRGB) pictures.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "orvelune/live/camera_device.h"
#include "orvelune/live/live_source.h"

namespace orvelune::live {

class OVLCameraSource final : public OVLLiveSource {
 public:
  // Starts capturing from `device`. None with the reason in `error`.
  static std::shared_ptr<OVLCameraSource> create(std::unique_ptr<OVLCameraDevice> device, std::string name,
                                                 std::shared_ptr<media::OVLTextureCache> cache, OVLLiveError* error);
  ~OVLCameraSource() override;

  void stop() override;
  const OVLCameraFormat& captureFormat() const { return format_; }

 private:
  OVLCameraSource() = default;
  void run();

  std::unique_ptr<OVLCameraDevice> device_;
  std::shared_ptr<media::OVLTextureCache> cache_;
  OVLCameraFormat format_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Kind 0: finds the camera by the info's identifier among the cameras
// connected now.
std::shared_ptr<OVLLiveSource> OVLMakeCameraSource(const OVLLiveSourceInfo& info,
                                                   std::shared_ptr<media::OVLTextureCache> cache, OVLLiveError* error);

}  // namespace orvelune::live
