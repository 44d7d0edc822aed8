// footageDegrade: what the recording camera's electronics do to the picture.
// Edge enhancement adds back the difference from the blurred picture on
// luma, cored below the threshold so the noise is not sharpened; the lens's
// remaining defocus softens it; the recorder keeps colour at a lower
// resolution than luma (chromaBlock samples by chromaRows rows, aligned to
// the picture's top-left); the sensor adds grain and slow colour blotches,
// both stronger in the shadows and amplified by any gain the capture stage
// applied (its meter); the converter quantises to `levels`. A look fixes
// the chroma block as kCount = across + 16 × down. Where footageChromaBlocks
// has worked the blocks out (a picture of blocks wider than one), each
// pixel reads its own there. The sharpening's blur down runs here, over the
// blur across (footageSharpenBlur), as nothing else reads it.
// texture 0 low
// texture 1 degraded write
// texture 2 blurredAcross read
// texture 3 meter
// texture 4 blocks read
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/footage.glsl"
#include "orvelune/noise.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D low;
layout(set = 0, binding = 1) uniform writeonly image2D degraded;
layout(set = 0, binding = 2, rgba32f) uniform readonly image2D blurredAcross;
layout(set = 0, binding = 3) uniform texture2D meter;
layout(set = 0, binding = 4, rgba32f) uniform readonly image2D blocks;
OV_RECORD(FootageUniforms);

vec3 lowAt(ivec2 q) { return texelFetch(sampler2D(low, nearestClamp), q, 0).rgb; }

// The source's transfer, which a look fixes.
uint transfer() { return fixedTransfer(u.transfer); }

#include "orvelune/footage_chroma.glsl"

// The Gaussian blur down the column of p, with footageSharpenBlur's weights
// and arithmetic, so that it comes out as that pass would have written it.
vec3 blurredAt(ivec2 p) {
  const float sigma = max(u.sharpenRadius, 1e-3);
  const int radius = int(ceil(3.0 * u.sharpenRadius));
  const int last = imageSize(blurredAcross).y - 1;
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int k = -radius; k <= radius; ++k) {
    const float w = exp(-0.5 * float(k * k) / (sigma * sigma));
    sum += w * imageLoad(blurredAcross, ivec2(p.x, clamp(p.y + k, 0, last))).rgb;
    total += w;
  }
  return sum / total;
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
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.lowWidth) || p.y >= int(u.lowHeight)) OV_SKIP;
  const int row = pictureRow(p.y, int(u.lowHeight), u.rowZeroIsBottom);

  vec3 c = featureOn(kFootageFocus) && u.focusPx > 0.0 ? defocus(low, p, u.focusPx) : lowAt(p);
  if (featureOn(kFootageSharpen) && u.sharpen > 0.0) {
    const float detail = luma(lowAt(p) - blurredAt(p));
    c += u.sharpen * sign(detail) * max(abs(detail) - u.sharpenThreshold, 0.0);
  }

  vec3 v = toYCbCr(toCameraVideo(c, transfer()));
  if (u.chromaBlock > 1u) {
    // A pipeline built for the blocks' picture has the blocks' own work
    // folded away.
    const ivec2 block = ivec2(p.x, row) / chromaBlockSize();
    if (featureOn(kFootageChromaBlocks) && imageSize(blocks).x > 1) {
      v.yz = imageLoad(blocks, block).xy;
    } else if (featureOn(kFootageChromaBlock)) {
      v.yz = blockChroma(block);
    }
  }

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
