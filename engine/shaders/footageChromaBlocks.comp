// footageChromaBlocks: the colour of each of the recorder's chroma blocks,
// worked out once for the pixels that share it.
// texture 0 low
// texture 1 blocks write
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/footage.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D low;
layout(set = 0, binding = 1, rgba32f) uniform writeonly image2D blocks;
OV_RECORD(FootageUniforms);

uint transfer() { return fixedTransfer(u.transfer); }

#include "orvelune/footage_chroma.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 b = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(b, imageSize(blocks)))) return;
  imageStore(blocks, b, vec4(blockChroma(b), 0.0, 1.0));
}
