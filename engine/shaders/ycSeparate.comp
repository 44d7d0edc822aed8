// ycSeparate: the set's luma/chroma separator. A composite signal is split
// into luma and the modulated chroma by a notch (a band-pass around the
// subcarrier, sharp or wide), a comb that subtracts a neighbouring line of
// opposite subcarrier phase (two- or three-line, with or without the
// band-pass), or an adaptive comb that falls back to the notch where the
// lines differ. What the separator lets through shows as dot crawl in the
// luma (less of it with a deeper chroma trap) and as cross-colour rainbows
// on fine detail, which the cross-colour control lets through more.
// Other inputs pass unchanged: S-Video and component arrive separated.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
// buffer 2 lineMod float[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_RUN_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(AnalogUniforms);
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };

#include "orvelune/yc_separate.glsl"

void main() {
  OV_READ_RECORD();
  const int x0 = int(gl_GlobalInvocationID.x) * kSeparateRun, y = int(gl_GlobalInvocationID.y);
  if (x0 >= int(u.gridWidth) || y >= int(u.lines)) return;
  const int count = min(kSeparateRun, int(u.gridWidth) - x0);
  if (!wireIs(kWireComposite)) {
    for (int k = 0; k < count; ++k) {
      const ivec2 p = ivec2(x0 + k, y);
      imageStore(outputPicture, p, vec4(imageLoad(inputPicture, p).rgb, 1.0));
    }
    return;
  }
  vec2 separated[kSeparateRun];
  separatorWindow();
  separateRun(x0, y, separated);
  for (int k = 0; k < count; ++k) imageStore(outputPicture, ivec2(x0 + k, y), vec4(separated[k], 0.0, 1.0));
}
