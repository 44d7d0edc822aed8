// The three remote-control bridges, reachable by views that need them (the
// Setup pages, the MIDI learn banner, the performance view). The windowed
// start-up installs the record once, after it started the bridges.
#pragma once

#include <memory>

#include "ov_ui/global.h"

namespace ov_midi::bridge {
class MidiController;
}
namespace ov_osc::bridge {
class OscController;
}
namespace ov_mcp::bridge {
class McpController;
}

namespace ov_views::shell {

struct Services {
  std::shared_ptr<ov_midi::bridge::MidiController> midi;
  std::shared_ptr<ov_osc::bridge::OscController> osc;
  std::shared_ptr<ov_mcp::bridge::McpController> mcp;
};

ov_ui::Global<Services>& services_global();

}  // namespace ov_views::shell
