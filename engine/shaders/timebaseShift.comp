// timebaseShift: the tape's own timing errors applied to the signal: each
// line moves by its tape shift from line-info (head switching skew at the
// bottom of the field, a mistracking band), before the decoder sees it.
// What moves off the line is blanked.
// texture 0 inputPicture read
// texture 1 outputPicture write
// texture 6 lineInfo
// buffer 0 u AnalogUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/line_info.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 6) uniform texture2D lineInfo;
OV_RECORD(AnalogUniforms);

vec3 at(int x, int y) {
  if (x < 0 || x >= int(u.gridWidth)) return vec3(0.0);
  return imageLoad(inputPicture, ivec2(x, y)).rgb;
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) OV_SKIP;
  const float from = float(p.x) - tapeShift(lineInfo, p.y) * float(u.gridWidth);
  const float i = floor(from);
  const vec3 c = mix(at(int(i), p.y), at(int(i) + 1, p.y), from - i);
  OV_STORE(outputPicture, p, vec4(c, 1.0));
}
