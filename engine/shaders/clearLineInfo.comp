// clearLineInfo: every texel of the line-info back to zero (no timing error
// on any line), for a frame whose fields share it.
// texture 6 lineInfo write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(64, 1, 1)

layout(set = 0, binding = 6) uniform writeonly image2D lineInfo;

void main() {
  const int x = int(gl_GlobalInvocationID.x);
  if (x >= imageSize(lineInfo).x) return;
  imageStore(lineInfo, ivec2(x, 0), vec4(0.0));
}
