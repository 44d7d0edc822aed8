// selectConstant: fills the destination with kValue when kUseValue is set,
// else with -1; the two function constants pick the code.
// texture 0 destination write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(8, 8, 1)

layout(constant_id = 0) const bool kUseValue = false;
layout(constant_id = 1) const float kValue = 1.0;

layout(set = 0, binding = 0) uniform writeonly image2D destination;

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(destination)))) return;
  imageStore(destination, p, vec4(kUseValue ? kValue : -1.0));
}
