// sensorDemosaic: each site's missing colours from its neighbours'
// filtered values (bilinear demosaicing), mixed with the site's true colour
// by how much the mosaic shows. The sites are loaded as an image, which a
// software device loads more cheaply than it fetches texels.
// texture 0 sites read
// texture 1 developed write
// buffer 0 u SensorUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D sites;
layout(set = 0, binding = 1) uniform writeonly image2D developed;
OV_RECORD(SensorUniforms);

ivec2 size;
ivec2 here;

float v(int dx, int dy) {
  return imageLoad(sites, clamp(here + ivec2(dx, dy), ivec2(0), size - 1)).a;
}

void main() {
  OV_READ_RECORD();
  here = ivec2(OV_INVOCATION.xy);
  size = imageSize(sites);
  if (here.x >= int(u.sitesW) || here.y >= int(u.sitesH) || any(greaterThanEqual(here, size)) ||
      any(greaterThanEqual(here, imageSize(developed)))) {
    OV_SKIP;
  }
  const ivec2 s = ivec2(u.siteX0, u.siteY0) + here;
  const float centre = v(0, 0);
  const float edges = 0.25 * (v(-1, 0) + v(1, 0) + v(0, -1) + v(0, 1));
  const float corners = 0.25 * (v(-1, -1) + v(1, -1) + v(-1, 1) + v(1, 1));
  const float across = 0.5 * (v(-1, 0) + v(1, 0));
  const float down = 0.5 * (v(0, -1) + v(0, 1));
  const bool evenX = (s.x & 1) == 0, evenY = (s.y & 1) == 0;
  vec3 c;
  if (evenX && evenY) {
    c = vec3(centre, edges, corners);
  } else if (!evenX && !evenY) {
    c = vec3(corners, edges, centre);
  } else if (evenY) {
    c = vec3(across, centre, down);
  } else {
    c = vec3(down, centre, across);
  }
  const vec3 own = imageLoad(sites, here).rgb;
  OV_STORE(developed, here, vec4(mix(own, c, u.mosaic), 1.0));
}
