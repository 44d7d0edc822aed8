// What the user can pick a live picture from, built fresh on every call:
// cameras, other programs' frame-share servers, whole displays and single
// windows.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "orvelune/live/live_error.h"
#include "orvelune/live/live_source_info.h"

namespace orvelune::live {

class OVLLiveSources {
 public:
  OVLLiveSources() = delete;

  // Starts watching for frame-share servers.
  static void startDiscovery();
  // Kind 0, on the caller's thread.
  static std::vector<OVLLiveSourceInfo> cameras();
  // Kind 3, on the caller's thread; this program's own servers are left out.
  static std::vector<OVLLiveSourceInfo> syphonServers();
  // Displays (kind 1) then windows (kind 2), handed to `completion` later on
  // the main queue; on failure an empty list and the error.
  using ScreenSourcesCompletion = std::function<void(std::vector<OVLLiveSourceInfo>, std::optional<OVLLiveError>)>;
  static void fetchScreenSourcesWithCompletion(ScreenSourcesCompletion completion);
};

}  // namespace orvelune::live
