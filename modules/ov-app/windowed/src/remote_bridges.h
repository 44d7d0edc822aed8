// The remote controls (MIDI, OSC, the agent server) as the start-up keeps
// them: started on the model host, published to the views through the
// shell's services record, and withdrawn from it before they stop.
#pragma once

#include <memory>

#include "ov_app/windowed/startup.h"
#include "ov_views/model_host/remote_controls.h"

namespace ov_app {

// Ends the bridges when the last owner lets go; before the model host.
std::shared_ptr<void> start_remote_bridges(ModelHost& host, const BridgeLaunch& launch,
                                           ov_views::model_host::RemoteServices services = {});

}  // namespace ov_app
