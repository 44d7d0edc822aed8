// clearLineInfo: not written yet; a stand-in that reports no timing error on any
// line (zero line-info), so the passes that read line-info see valid data.
// texture 6 lineInfo write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(64, 1, 1)

layout(set = 0, binding = 6) uniform writeonly image2D lineInfo;

void main() {
  const int width = imageSize(lineInfo).x;
  for (int x = int(gl_GlobalInvocationID.x); x < width; x += int(gl_NumWorkGroups.x * gl_WorkGroupSize.x)) {
    imageStore(lineInfo, ivec2(x, 0), vec4(0.0));
  }
}
