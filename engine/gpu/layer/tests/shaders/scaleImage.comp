// scaleImage: destination = source × factor + add, read through an image load.
// texture 0 source read
// texture 1 destination write
// buffer 0 u ScaleUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(8, 8, 1)

struct ScaleUniforms {
  vec4 add;
  float factor;
};

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(std430, set = 0, binding = 32) readonly buffer U { ScaleUniforms u; };

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(destination)))) return;
  imageStore(destination, p, imageLoad(source, p) * u.factor + u.add);
}
