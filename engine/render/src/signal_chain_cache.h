// Side pictures of the signal chain that live for a whole frame: the loop
// trips and past frames of one frame reuse them instead of taking new ones
// from the pool (a texture of another size replaces its slot).
#pragma once

#include <vector>

#include "orvelune/gpu/handles.h"

namespace orvelune::gpu {

struct SignalChainCache {
  // The recording camera, at its own low resolution.
  TextureHandle footageLow, footageMeter, footageColumns, footageCaptured, footageFocused;
  TextureHandle footageBlurH, footageDegraded, footageUp;
  // The picture as it left the source, for the clarity key, and colourised.
  TextureHandle clean, cleanColorized;
  // Source B on the signal grid, made once per frame.
  TextureHandle sourceB;
  bool sourceBResampled = false;
  // The ring carrier's control picture and its spread.
  TextureHandle control, controlBlurH, controlBlurV;
  // Coupled ring passes: the previous band's ring and this band's.
  TextureHandle ringDriver, ringResponse;
  // The pre-glow pyramid, down levels then up levels.
  std::vector<TextureHandle> preGlowDown, preGlowUp;
  // A past frame's own line timing.
  TextureHandle retimedLineInfo;
};

}  // namespace orvelune::gpu
