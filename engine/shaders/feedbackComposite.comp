// feedbackComposite: the keyed display of the loop. The clean picture with
// the loop lightened over it (the brighter of the two, channel by channel),
// so the loop shows wherever it outshines the picture.
// texture 0 source read
// texture 1 composite write
// texture 7 loop read
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D composite;
layout(set = 0, binding = 7) uniform texture2D loop;

vec3 at(texture2D t, ivec2 p) {
  const ivec2 size = textureSize(sampler2D(t, nearestClamp), 0);
  return texelFetch(sampler2D(t, nearestClamp), min(p, size - 1), 0).rgb;
}

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(composite)))) return;
  imageStore(composite, p, vec4(max(at(source, p), at(loop, p)), 1.0));
}
