// cameraColumnSmear: CCD smear. While a CCD shifts its charge down to the
// readout, every column keeps collecting light, so each column gains a
// faint veil in proportion to all the light that falls on it; overexposed
// highlights hold far more charge than the picture shows and draw the
// familiar vertical streak. One value per column of the recording, in
// linear light, already scaled by `smear`. A look fixes the source's
// transfer.
// texture 0 source sampled
// texture 1 columns write
// texture 3 meter
// buffer 0 u CameraCaptureUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/features.glsl.h"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D columns;
layout(set = 0, binding = 3) uniform texture2D meter;
OV_RECORD(CameraCaptureUniforms);

void main() {
  OV_READ_RECORD();
  const int x = int(gl_GlobalInvocationID.x);
  if (x >= int(u.lowWidth) || gl_GlobalInvocationID.y > 0u) return;
  const float exposure = texelFetch(sampler2D(meter, nearestClamp), ivec2(0), 0).b;
  const int rows = int(clamp(u.sourceHeight, 1u, 240u));
  const float column = 1.0 / float(max(u.lowWidth, 1u));
  // Enough reads across the column to see every source pixel under it.
  const int taps = clamp(int(ceil(float(u.sourceWidth) * column)), 1, 8);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < rows; ++j) {
    const float v = (float(j) + 0.5) / float(rows);
    for (int i = 0; i < taps; ++i) {
      const float at = (float(x) + (float(i) + 0.5) / float(taps)) * column;
      const vec3 light = max(decodeTransfer(textureLod(sampler2D(source, linearClamp), vec2(at, v), 0.0).rgb,
                                            fixedTransfer(u.transfer)), 0.0) * exposure;
      // The charge of what the sensor clips, which the picture cannot show.
      const vec3 over = max(light - 0.6, 0.0);
      sum += light + 30.0 * over * over;
    }
  }
  imageStore(columns, ivec2(x, 0), vec4(0.5 * u.smear * sum / float(taps * rows), 1.0));
}
