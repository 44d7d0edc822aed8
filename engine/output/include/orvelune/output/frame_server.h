// A frame-sharing server as the live output sees it: it says whether other
// programs are watching and publishes a texture on a command buffer. The
// frame-sharing layer installs the factory that makes real ones.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"

namespace orvelune::output {

class OVLFrameServer {
 public:
  virtual ~OVLFrameServer() = default;
  virtual bool hasClients() const = 0;
  // Publishes region (x, y, width, height) of the BGRA8 texture once the
  // command buffer has run. `flipped` is set for a texture whose row zero is
  // the top row, as the GPU layer draws them; without it row zero is the
  // bottom row.
  virtual void publishFrameTexture(gpu::TextureHandle texture, gpu::CommandBuffer& commandBuffer,
                                   gpu::Origin origin, gpu::Size size, bool flipped) = 0;
  virtual void stop() = 0;
};

// Null when the server cannot be made.
using OVLFrameServerFactory =
    std::function<std::unique_ptr<OVLFrameServer>(const std::string& name, std::shared_ptr<gpu::Device> device)>;

// The process's factory; none until the frame-sharing layer sets one, and
// then no server can be made.
void setFrameServerFactory(OVLFrameServerFactory factory);
const OVLFrameServerFactory& frameServerFactory();

}  // namespace orvelune::output
