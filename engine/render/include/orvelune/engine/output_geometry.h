// The geometry of the engine's output encodings: where a tube of fixed
// shape sits in a wider or taller frame, and how a view into a frame too
// large to render whole is rendered smaller and magnified.
#pragma once

#include <cstdint>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/gpu_image.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu {

// The tube's box inside a frame, centred: `tubeShape` 1 is 4:3, 2 is 16:9;
// `pixelAspect` is the source's (sanitised as frame planning does).
Region tubeBox(std::uint32_t frameWidth, std::uint32_t frameHeight, std::int32_t tubeShape,
               float pixelAspect);

struct MagnificationPlan {
  Viewport viewport;  // of the smaller rendering
  Size size;          // of the smaller rendering's intermediate
  MagnifyUniforms magnify{};
};

// A `width` × `height` view at `viewport` into a frame scaled so that its
// longer side is `limit`, with a margin of a pixel around the view.
MagnificationPlan planMagnification(const Viewport& viewport, std::uint32_t width,
                                    std::uint32_t height, std::uint32_t limit);

}  // namespace orvelune::gpu
