// Between the signal and the tube: per-line statistics of the raster and
// the scan processor that draws the beam's path.
#include "frame_passes.h"

namespace orvelune::gpu {

TextureHandle encodeRasterAndBeam(Frame&, FrameContext&, TextureHandle current) { return current; }

}  // namespace orvelune::gpu
