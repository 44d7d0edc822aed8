// The bridge's task that takes the server's events on the UI thread. The
// server's thread only marks it scheduled and posts one run; a task that was
// replaced or cancelled is no longer the bridge's and its runs do nothing.
#pragma once

#include <atomic>
#include <optional>

#include "ov_osc/bridge.h"

namespace ov_osc::bridge {

struct OscController::EventTask {
  std::atomic<bool> scheduled{false};
  std::optional<Receiver<server::Event>> events;
};

}  // namespace ov_osc::bridge
