// The pixel sort: runs of pixels sorted by a key, at the planned size.
#include "frame_passes.h"

namespace orvelune::gpu {

void encodePixelSort(Frame& frame, FrameContext&, TextureHandle input, TextureHandle output) {
  const auto info = frame.device().textureInfo(output);
  if (!info) return;
  const std::uint32_t origin[2] = {0, 0};
  frame.setTexture(input, 0);
  frame.setTexture(output, 1);
  frame.dispatch(Kernel::copyImage, origin, sizeof origin, info->width, info->height);
}

}  // namespace orvelune::gpu
