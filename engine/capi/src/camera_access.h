// The cameras there are, whether the program may use them, and asking for it. Linux grants
// cameras by device permissions rather than by asking, so the system's answer
// is always that access is given; the question and its later answer stay
// for systems (and tests) that ask.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "orvelune/live/live_source_info.h"

namespace orvelune::capi {

enum class CameraAuthorization { Authorized, Denied, NotDetermined };

class CameraAccess {
 public:
  virtual ~CameraAccess() = default;
  virtual std::vector<live::OVLLiveSourceInfo> cameras() = 0;
  virtual CameraAuthorization authorization() = 0;
  // `answer` may be called on any thread.
  virtual void request(std::function<void(bool granted)> answer) = 0;
};

// The process's; tests put their own in.
std::shared_ptr<CameraAccess>& cameraAccess();

}  // namespace orvelune::capi
