// fitPicture: a picture brought to the tube's shape. The rectangle (offset,
// then scale, in fractions of the output) is where the picture lands; what
// lies outside it is black.
// texture 0 source sampled
// texture 1 fitted write
// buffer 0 rect vec4
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D fitted;
layout(std430, set = 0, binding = 32) readonly buffer Rect { vec4 rect; };

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(fitted);
  if (any(greaterThanEqual(p, size))) return;
  const vec2 at = ((vec2(p) + 0.5) / vec2(size) - rect.xy) / rect.zw;
  vec4 c = vec4(0.0, 0.0, 0.0, 1.0);
  if (all(greaterThanEqual(at, vec2(0.0))) && all(lessThanEqual(at, vec2(1.0)))) {
    c = texture(sampler2D(source, linearClamp), at);
  }
  imageStore(fitted, p, c);
}
