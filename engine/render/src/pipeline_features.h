// Which paths of a kernel a frame's records can take, as the feature bits of
// features.glsl.h that pick a specialised pipeline. A bit is cleared only
// where the record itself rules the path out, so the specialised pipeline
// draws what the kernel's own would.
#pragma once

#include <cstdint>

#include "orvelune/features.glsl.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu {

// The tube pass drawing `tube` (its emission or its finished picture).
std::uint32_t tubeFeatures(const TubeUniforms& tube, const RasterUniforms& raster);

// The tube composite putting `tube`'s picture together.
std::uint32_t tubeCompositeFeatures(const TubeUniforms& tube);

}  // namespace orvelune::gpu
