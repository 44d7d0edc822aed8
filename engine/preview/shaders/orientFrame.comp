// orientFrame: a live frame mirrored across its vertical axis and/or flipped
// upside down, one thread per destination pixel.
// texture 0 source sampled
// texture 1 destination write
// buffer 0 flags OrientFlags
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

// Non-zero: mirror (x), flip (y).
struct OrientFlags {
  uint mirror;
  uint flip;
};

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(std430, set = 0, binding = 32) readonly buffer Flags { OrientFlags flags; };

void main() {
  const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(destination);
  if (any(greaterThanEqual(pixel, size))) return;
  const ivec2 from = ivec2(flags.mirror != 0u ? size.x - 1 - pixel.x : pixel.x,
                           flags.flip != 0u ? size.y - 1 - pixel.y : pixel.y);
  imageStore(destination, pixel, texelFetch(sampler2D(source, nearestClamp), from, 0));
}
