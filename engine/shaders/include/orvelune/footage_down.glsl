// The picture as the recording camera's sensor sees it, at the camera's own
// resolution, shared by the kernel that reduces the picture (footageDown)
// and the capture pass that reduces it as it reads it (cameraCapture). Each
// low pixel is the mean of a grid of point samples over its footprint (at
// most 16 × 16); `grid` is the grid a look fixes (across + 32 × down) or
// kAnyCount. Include after kernel.glsl.
#ifndef ORVELUNE_FOOTAGE_DOWN_GLSL
#define ORVELUNE_FOOTAGE_DOWN_GLSL

const int kMaxFootprintSamples = 16;

vec3 footprintMean(texture2D picture, ivec2 p, uvec2 sourceSize, uvec2 lowSize, int grid) {
  const vec2 ratio = vec2(sourceSize) / vec2(lowSize);
  // The grid's fractions come from the picture's sizes even where the look
  // fixes its count, so that every sample lands where it always has.
  const ivec2 n = clamp(ivec2(ceil(ratio)), 1, kMaxFootprintSamples);
  const ivec2 count = grid != kAnyCount ? ivec2(grid % 32, grid / 32) : n;
  const ivec2 last = ivec2(textureSize(sampler2D(picture, nearestClamp), 0)) - 1;
  // The grid's columns and rows, worked out once rather than per sample.
  int xs[kMaxFootprintSamples], ys[kMaxFootprintSamples];
  for (int i = 0; i < count.x; ++i) {
    xs[i] = clamp(int(floor((float(p.x) + (float(i) + 0.5) / float(n.x)) * ratio.x)), 0, last.x);
  }
  for (int j = 0; j < count.y; ++j) {
    ys[j] = clamp(int(floor((float(p.y) + (float(j) + 0.5) / float(n.y)) * ratio.y)), 0, last.y);
  }
  vec3 sum = vec3(0.0);
  for (int j = 0; j < count.y; ++j) {
    for (int i = 0; i < count.x; ++i) {
      sum += texelFetch(sampler2D(picture, nearestClamp), ivec2(xs[i], ys[j]), 0).rgb;
    }
  }
  return sum / float(n.x * n.y);
}

#endif
