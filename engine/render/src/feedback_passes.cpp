// Feedback: earlier pictures re-entering the current one, as a camera
// pointed at its own monitor.
#include "frame_passes.h"

namespace orvelune::gpu {

TextureHandle encodeChainFeedback(Frame&, FrameContext&, TextureHandle current, TextureHandle,
                                  TextureHandle&) {
  return current;
}

}  // namespace orvelune::gpu
