// sensorMosaic: the camera's sensor sites, each the mean of the picture over
// its cell (3 × 3 samples), and in alpha the one channel its colour filter
// passes: red where both site coordinates are even, blue where both are
// odd, green elsewhere.
// texture 0 picture sampled
// texture 1 sites write
// buffer 0 u SensorUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D sites;
OV_RECORD(SensorUniforms);

void main() {
  OV_READ_RECORD();
  const uvec2 t = OV_INVOCATION.xy;
  if (t.x >= u.sitesW || t.y >= u.sitesH || any(greaterThanEqual(ivec2(t), imageSize(sites)))) OV_SKIP;
  const ivec2 s = ivec2(u.siteX0, u.siteY0) + ivec2(t);
  const vec2 origin = vec2(u.originX, u.originY);
  const vec2 region = vec2(u.regionWidth, u.regionHeight);
  vec3 m = vec3(0.0);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const vec2 at = ((vec2(s) + (vec2(i, j) + 0.5) / 3.0) * u.cell - origin) / region;
      m += texture(sampler2D(picture, linearClamp), at).rgb;
    }
  }
  m /= 9.0;
  const int passed = (s.x & 1) == 0 && (s.y & 1) == 0 ? 0 : (s.x & 1) == 1 && (s.y & 1) == 1 ? 2 : 1;
  OV_STORE(sites, ivec2(t), vec4(m, m[passed]));
}
