// footageDegrade: what the recording camera's electronics do to the picture.
// Edge enhancement adds back the difference from the blurred picture on
// luma, cored below the threshold so the noise is not sharpened; the lens's
// remaining defocus softens it; the recorder keeps colour at a lower
// resolution than luma (chromaBlock samples by chromaRows rows, aligned to
// the picture's top-left); the sensor adds grain and slow colour blotches,
// both stronger in the shadows and amplified by any gain the capture stage
// applied (its meter); the converter quantises to `levels`. A look fixes
// the chroma block as kCount = across + 16 × down.
// texture 0 low
// texture 1 degraded write
// texture 2 blurred
// texture 3 meter
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/footage.glsl"
#include "orvelune/noise.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D low;
layout(set = 0, binding = 1) uniform writeonly image2D degraded;
layout(set = 0, binding = 2) uniform texture2D blurred;
layout(set = 0, binding = 3) uniform texture2D meter;
OV_RECORD(FootageUniforms);

vec3 lowAt(ivec2 q) { return texelFetch(sampler2D(low, nearestClamp), q, 0).rgb; }

// The source's transfer, which a look fixes.
uint transfer() { return fixedTransfer(u.transfer); }

vec2 texelChroma(ivec2 q) { return toYCbCr(toCameraVideo(lowAt(q), transfer())).yz; }

// With a fixed chroma block the group first codes each texel its blocks
// cover once, into a tile that starts at its first block's left edge and
// one block row above its own rows; every pixel then adds its block up from
// the tile in the order it would have read the texels. A twin's fragments
// share no group: each codes the texels of its block itself, in that order.
#ifndef OV_FRAGMENT
const int kTileTexels = 22 * 10;
shared vec2 tileChroma[kTileTexels];

int tileSpan(int across) {
  const int gx0 = int(gl_WorkGroupID.x * gl_WorkGroupSize.x);
  const int last = gx0 + int(gl_WorkGroupSize.x) - 1;
  return last - last % across + across - (gx0 - gx0 % across);
}

ivec2 tileOrigin(int across, int down) {
  const ivec2 g = ivec2(gl_WorkGroupID.xy * gl_WorkGroupSize.xy);
  return ivec2(g.x - g.x % across, g.y - (down - 1));
}

// Whether the group's blocks fit the tile (they do unless the pipeline's
// groups are wider or taller than eight).
bool tiled(int across, int down) {
  return kCount != kAnyCount && featureOn(kFootageChromaBlock) &&
         (int(gl_WorkGroupSize.x) + 2 * (across - 1)) * (int(gl_WorkGroupSize.y) + 2 * (down - 1)) <= kTileTexels;
}

void fillTile(int across, int down) {
  const int span = tileSpan(across);
  const int rows = int(gl_WorkGroupSize.y) + 2 * (down - 1);
  const ivec2 origin = tileOrigin(across, down);
  const int threads = int(gl_WorkGroupSize.x * gl_WorkGroupSize.y * gl_WorkGroupSize.z);
  for (int e = int(gl_LocalInvocationIndex); e < span * rows; e += threads) {
    const ivec2 q = origin + ivec2(e % span, e / span);
    if (q.x < int(u.lowWidth) && q.y >= 0 && q.y < int(u.lowHeight)) tileChroma[e] = texelChroma(q);
  }
}
#endif

// Colour of the chroma block the pixel belongs to.
vec2 blockChroma(ivec2 p, int row) {
  const bool counted = kCount != kAnyCount;
  const int across = counted ? kCount % 16 : int(clamp(u.chromaBlock, 1u, 8u));
  const int down = counted ? kCount / 16 : u.chromaBlock > 1u ? int(clamp(u.chromaRows, 1u, 2u)) : 1;
#ifdef OV_FRAGMENT
  const bool fromTile = false;
#else
  const bool fromTile = tiled(across, down);
  const int span = tileSpan(across);
  const ivec2 origin = tileOrigin(across, down);
#endif
  const int x0 = p.x - p.x % across;
  const int row0 = row - row % down;
  vec2 sum = vec2(0.0);
  int n = 0;
  for (int j = 0; j < down; ++j) {
    const int y = pictureRow(row0 + j, int(u.lowHeight), u.rowZeroIsBottom);
    if (y < 0 || y >= int(u.lowHeight)) continue;
    for (int i = 0; i < across && x0 + i < int(u.lowWidth); ++i) {
      const ivec2 q = ivec2(x0 + i, y);
#ifdef OV_FRAGMENT
      sum += texelChroma(q);
#else
      sum += fromTile ? tileChroma[(q.y - origin.y) * span + q.x - origin.x] : texelChroma(q);
#endif
      ++n;
    }
  }
  return sum / float(max(n, 1));
}

// `levels` codes (rounded to a whole number). Luma codes run from black to
// white; colour difference codes are centred on zero, which a code always
// represents (no tint on greys).
float codeSteps() { return max(round(u.levels) - 1.0, 1.0); }

float quantiseLuma(float v) {
  const float steps = codeSteps();
  return floor(clamp(v, 0.0, 1.0) * steps + 0.5) / steps;
}

float quantiseChroma(float v) {
  const float steps = codeSteps();
  return clamp(floor(v * steps + 0.5) / steps, -0.5, 0.5);
}

void main() {
  OV_READ_RECORD();
#ifndef OV_FRAGMENT
  if (kCount != kAnyCount && tiled(kCount % 16, kCount / 16)) {
    fillTile(kCount % 16, kCount / 16);
    barrier();
  }
#endif
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.lowWidth) || p.y >= int(u.lowHeight)) OV_SKIP;
  const int row = pictureRow(p.y, int(u.lowHeight), u.rowZeroIsBottom);

  vec3 c = featureOn(kFootageFocus) && u.focusPx > 0.0 ? defocus(low, p, u.focusPx) : lowAt(p);
  if (featureOn(kFootageSharpen) && u.sharpen > 0.0) {
    const float detail = luma(lowAt(p) - texelFetch(sampler2D(blurred, nearestClamp), p, 0).rgb);
    c += u.sharpen * sign(detail) * max(abs(detail) - u.sharpenThreshold, 0.0);
  }

  vec3 v = toYCbCr(toCameraVideo(c, transfer()));
  if (featureOn(kFootageChromaBlock) && u.chromaBlock > 1u) v.yz = blockChroma(p, row);

  // Gain the capture stage applied raises the noise floor with the picture.
  const float gain = featureOn(kFootageCapture) && u.captureEnabled != 0u
                         ? max(texelFetch(sampler2D(meter, nearestClamp), ivec2(0), 0).b, 0.25)
                         : 1.0;
  const float shadow = 1.0 - clamp(v.x, 0.0, 1.0);
  const uint frame = u.frameIndex;
  if (featureOn(kFootageGrain) && u.grain > 0.0) {
    v.x += u.grain * 0.045 * sqrt(gain) * (0.35 + 0.65 * shadow) *
           gaussianNoise(uvec3(noiseCell(ivec2(p.x, row)), frame * 2u));
  }
  if (featureOn(kFootageChromaNoise) && u.chromaNoise > 0.0) {
    const vec2 at = vec2(p.x, row) / max(u.chromaNoiseCell, 1.0);
    const vec2 blotch = vec2(smoothNoise(at, frame * 4u + 1u), smoothNoise(at, frame * 4u + 3u)) - 0.5;
    v.yz += u.chromaNoise * 0.12 * sqrt(gain) * (0.4 + 0.6 * shadow) * blotch;
  }
  if (featureOn(kFootageLevels) && u.levels >= 2.0) {
    v = vec3(quantiseLuma(v.x), quantiseChroma(v.y), quantiseChroma(v.z));
  }
  OV_STORE(degraded, p, vec4(fromCameraVideo(fromYCbCr(v), transfer()), 1.0));
}
