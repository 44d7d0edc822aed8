// The contract between the live output, which renders one output picture per
// frame, and the outputs that consume it (display, network video, virtual
// camera). Every call comes from the main thread.
#pragma once

#include <cstdint>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/handles.h"

namespace orvelune::output {

class OVLOutputSink {
 public:
  virtual ~OVLOutputSink() = default;

  // The height in pixels at which the sink would like the shared output
  // picture of that aspect (width / height); 0: no wish.
  virtual std::uint64_t pictureHeightForAspect(double pictureAspect) = 0;
  // Encodes the sink's conversion of the output picture into the command
  // buffer, which the live output commits afterwards. The sink never commits
  // it; it may add completed handlers and must finish its own work there.
  virtual void encodePicture(gpu::TextureHandle picture, gpu::CommandBuffer& commandBuffer) = 0;
  // Whether the sink is on and able to use a frame now; asked before every
  // frame, and only sinks answering yes are fed. A sink may use the question
  // to look for its consumer again.
  virtual bool wantsFrames() = 0;
};

}  // namespace orvelune::output
