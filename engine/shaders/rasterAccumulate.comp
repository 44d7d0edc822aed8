// rasterAccumulate: one thread walks the lines top to bottom. The frame's
// mean load goes into the frame texel's a; each line's a, its own load,
// becomes the load the high voltage carries when the line is drawn: the
// line loads smoothed with the supply's time constant (a quarter of a
// frame), starting from the frame's mean as the supply has settled to it
// over the frames before.
// texture 6 lineInfo readwrite
// buffer 0 lines uint
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(1, 1, 1)

layout(set = 0, binding = 6, rgba32f) uniform image2D lineInfo;
layout(std430, set = 0, binding = 32) readonly buffer Lines { uint lines; };

void main() {
  if (gl_GlobalInvocationID.x != 0u) return;
  const int count = min(int(lines), imageSize(lineInfo).x - 1);
  if (count <= 0) return;
  float total = 0.0;
  for (int y = 0; y < count; ++y) total += imageLoad(lineInfo, ivec2(y, 0)).a;
  const float mean = total / float(count);
  const float follow = 1.0 - exp(-4.0 / float(count));
  float load = mean;
  for (int y = 0; y < count; ++y) {
    vec4 info = imageLoad(lineInfo, ivec2(y, 0));
    load += (info.a - load) * follow;
    info.a = load;
    imageStore(lineInfo, ivec2(y, 0), info);
  }
  vec4 frame = imageLoad(lineInfo, ivec2(count, 0));
  frame.a = mean;
  imageStore(lineInfo, ivec2(count, 0), frame);
}
