// glowSource: the signal picture brought onto a glow grid by one sample at
// the centre of each glow texel.
// texture 0 signal sampled
// texture 1 glow write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D signal;
layout(set = 0, binding = 1) uniform writeonly image2D glow;

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(glow);
  if (any(greaterThanEqual(p, size))) return;
  const vec2 at = (vec2(p) + 0.5) / vec2(size);
  imageStore(glow, p, vec4(textureLod(sampler2D(signal, linearClamp), at, 0.0).rgb, 1.0));
}
