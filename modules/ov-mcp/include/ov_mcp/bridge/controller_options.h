// The time limits of the agent bridge and its server.
#pragma once

#include <chrono>

#include "ov_mcp/bridge/mcp_controller.h"
#include "ov_mcp/server.h"

namespace ov_mcp::bridge {

struct McpController::Options {
  server::Options server;
  // Waits for a rendered picture and for a refreshed list of live sources end
  // after this long, as if the answer had been dropped.
  std::chrono::milliseconds picture_wait{30'000};
  std::chrono::milliseconds refresh_wait{30'000};
};

}  // namespace ov_mcp::bridge
