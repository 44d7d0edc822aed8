// bloomCombine: the widening glow levels summed with their weights. A level
// on a grid a whole factor smaller is read between its texels.
// texture 1 outputPicture write
// texture 10 a
// texture 11 b
// texture 12 c
// texture 14 d
// buffer 0 u BloomUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 10) uniform texture2D a;
layout(set = 0, binding = 11) uniform texture2D b;
layout(set = 0, binding = 12) uniform texture2D c;
layout(set = 0, binding = 14) uniform texture2D d;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { BloomUniforms u; };

vec3 level(texture2D t, ivec2 p, vec2 outSize) {
  const vec2 size = vec2(textureSize(sampler2D(t, nearestClamp), 0));
  if (size == outSize) return texelFetch(sampler2D(t, nearestClamp), p, 0).rgb;
  const vec2 factor = round(outSize / size);
  return textureLod(sampler2D(t, linearClamp), (vec2(p) + 0.5) / (factor * size), 0.0).rgb;
}

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 outSize = imageSize(outputPicture);
  if (any(greaterThanEqual(p, outSize))) return;
  const vec2 s = vec2(outSize);
  const vec3 sum = u.weightA * level(a, p, s) + u.weightB * level(b, p, s) + u.weightC * level(c, p, s) +
                   u.weightD * level(d, p, s);
  imageStore(outputPicture, p, vec4(sum, 1.0));
}
