// rasterLineMeans: the beam load of each scan line, for the raster
// statistics: the mean of the line's luma raised to a tube's power law (the
// beam current follows the drive roughly so), stored in the line's a.
// texture 0 grid
// texture 6 lineInfo readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/colour.glsl"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D grid;
layout(set = 0, binding = 6, rgba32f) uniform image2D lineInfo;

void main() {
  const int line = int(gl_GlobalInvocationID.x);
  const ivec2 size = textureSize(sampler2D(grid, nearestClamp), 0);
  if (line >= size.y || line >= imageSize(lineInfo).x - 1) return;
  float sum = 0.0;
  for (int x = 0; x < size.x; ++x) {
    const vec3 c = texelFetch(sampler2D(grid, nearestClamp), ivec2(x, line), 0).rgb;
    sum += pow(clamp(luma(c), 0.0, 1.5), 2.4);
  }
  vec4 info = imageLoad(lineInfo, ivec2(line, 0));
  info.a = sum / float(max(size.x, 1));
  imageStore(lineInfo, ivec2(line, 0), info);
}
