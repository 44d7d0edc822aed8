// The live output's frame-sharing server: the output picture offered to
// other programs through this program's own frame-sharing server.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "orvelune/gpu/device.h"
#include "orvelune/output/frame_server.h"

namespace orvelune::live {

// A server announced as `name` in `folder` (the user's frame-share folder
// when empty) publishing the BGRA8 textures it is given; none, with the
// reason in `error`, when it cannot be announced.
std::unique_ptr<output::OVLFrameServer> makeFrameShareServer(const std::string& name,
                                                             std::shared_ptr<gpu::Device> device,
                                                             std::string* error = nullptr,
                                                             std::filesystem::path folder = {});

// Makes the live output share its picture through such servers from now on.
void installFrameShareServer();

}  // namespace orvelune::live
