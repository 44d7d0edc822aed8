// tapeDeck: a consumer video recorder recording the picture and playing it
// back. Luma goes through the FM channel's narrow bandwidth and comes back
// peaked by the playback sharpening; chroma is recorded "under" at a far
// narrower bandwidth and arrives late, optionally blended with the line
// before (the deck's chroma comb), faded by colour loss. The tape adds its
// noise (streaky in luma, blotchy in colour), dropouts (white streaks where
// the oxide is gone; shorter on 8 mm metal tape), a noise bar where the
// heads mistrack and the head-switching band at the bottom of the field.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/walks.glsl"
#include "orvelune/features.glsl.h"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { AnalogUniforms u; };

const uint kVideo8 = 3u, kHi8 = 4u;

vec3 yiqAt(int x, int y) {
  const ivec2 last = ivec2(u.gridWidth, u.lines) - 1;
  return toYIQ(imageLoad(inputPicture, clamp(ivec2(x, y), ivec2(0), last)).rgb);
}

// Chroma of line y low-passed around the fractional position `centre`.
vec2 recordedChroma(int y, float centre) {
  const float sigma = max(u.tapeChromaSigma, 0.5);
  const int reach = int(max(u.tapeChromaRadius, 1u));
  const int mid = int(floor(centre + 0.5));
  vec2 sum = vec2(0.0);
  float weights = 0.0;
  for (int dir = 1; dir >= -1; dir -= 2) {
    int j = dir > 0 ? mid : mid - 1;
    GaussianWalk g = gaussianWalk(float(j) - centre, sigma, float(dir));
    for (int n = 0; n <= reach; ++n, j += dir) {
      const float w = nextWeight(g);
      sum += w * yiqAt(j, y).yz;
      weights += w;
    }
  }
  return sum / weights;
}

// 0 … 1: how far sample x of line y lies inside one of the line's dropouts.
float dropout(int x, int y) {
  if (!featureOn(kTapeDropouts) || u.dropouts <= 0.0) return 0.0;
  const float width = float(u.gridWidth);
  const float scale = u.tape == kVideo8 || u.tape == kHi8 ? 0.5 : 1.0;
  float inside = 0.0;
  for (uint k = 0u; k < 3u; ++k) {
    const uvec3 key = uvec3(uint(y), u.frameIndex, 0x1b873593u + k);
    if (hash01(key) >= 0.08 * u.dropouts) continue;
    const float start = hash01(key + 1u) * width;
    const float r = hash01(key + 2u);
    const float span = width * scale * (0.01 + 0.12 * r * r);
    const float t = (float(x) - start) / span;
    // A sharp start and a tail where the playback recovers.
    if (t >= 0.0 && t <= 1.0) inside = max(inside, smoothstep(0.0, 0.03, t) * (1.0 - t * t));
  }
  return inside;
}

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) return;
  const float lines = float(u.lines);

  // Luma: the FM bandwidth, then the playback peaking against a wider blur.
  const float sigma = max(u.tapeLumaSigma, 0.3), wide = 3.5 * sigma;
  const int reach = min(int(ceil(3.0 * wide)), 48);
  float narrowSum = 0.0, wideSum = 0.0, narrowWeight = 0.0, wideWeight = 0.0;
  for (int dir = 1; dir >= -1; dir -= 2) {
    int k = dir > 0 ? 0 : -1;
    GaussianWalk narrowWalk = gaussianWalk(float(k), sigma, float(dir));
    GaussianWalk wideWalk = gaussianWalk(float(k), wide, float(dir));
    for (int n = 0; n < reach + (dir > 0 ? 1 : 0); ++n, k += dir) {
      const float y = yiqAt(p.x + k, p.y).x;
      const float wn = nextWeight(narrowWalk), ww = nextWeight(wideWalk);
      narrowSum += wn * y;
      narrowWeight += wn;
      wideSum += ww * y;
      wideWeight += ww;
    }
  }
  const float narrow = narrowSum / narrowWeight;
  float y = narrow + u.tapeSharpen * (narrow - wideSum / wideWeight);

  // Chroma: narrow and late, and blended with the line before.
  const float centre = float(p.x) - u.tapeChromaDelay;
  vec2 iq = recordedChroma(p.y, centre);
  if (featureOn(kTapeChromaBlend) && u.tapeChromaBlend != 0u && p.y > 0) iq = 0.5 * (iq + recordedChroma(p.y - 1, centre));
  if (featureOn(kTapeChromaLoss) && u.chromaLoss > 0.0) {
    // The colour fades and flickers from line to line; some lines lose it.
    const float r = hash01(uvec3(uint(p.y), u.frameIndex, 0x85ebca6bu));
    iq *= r < 0.25 * u.chromaLoss ? 0.0 : 1.0 - u.chromaLoss * (0.6 + 0.4 * r);
  }

  // Tape noise: FM noise in streaks a few luma bandwidths long, colour
  // noise in blotches of the chroma's bandwidth.
  const uvec2 line = uvec2(uint(p.y), u.frameIndex);
  if (featureOn(kTapeNoise) && u.tapeNoise > 0.0) {
    y += 0.035 * u.tapeNoise * valueNoise(float(p.x), 3.0 * sigma + 2.0, line);
    const float blotch = 3.0 * max(u.tapeChromaSigma, 0.5);
    iq += 0.06 * u.tapeNoise * vec2(valueNoise(float(p.x), blotch, line ^ uvec2(0u, 0x27d4eb2fu)),
                                     valueNoise(float(p.x), blotch, line ^ uvec2(0u, 0x165667b1u)));
  }

  // The noise bar of mistracking heads, drifting through the field: the
  // picture drowns in noise and the lost RF leaves white streaks.
  if (featureOn(kTapeTracking) && u.tracking > 0.0) {
    const float v = (float(p.y) + 0.5) / lines;
    float d = abs(v - u.trackingPos);
    d = min(d, 1.0 - d);
    const float halfWidth = 0.02 + 0.12 * u.tracking;
    if (d < halfWidth) {
      const float s = 1.0 - d / halfWidth;
      const float hit = min(s * s * (0.4 + 2.0 * u.tracking), 1.0);
      const float n = gaussianNoise(uvec3(uint(p.x) / 2u, uint(p.y), u.frameIndex ^ 0x94d049bbu));
      const float streak = step(1.0 - 0.35 * hit, hash01(uvec3(uint(p.x) / 12u, uint(p.y), u.frameIndex)));
      y = mix(y, 0.5 * y + 0.3 * n, 0.7 * hit) + 0.8 * streak;
      iq *= 1.0 - hit;
    }
  }

  // Head switching: the last lines of the field come from the other head,
  // noisy and without colour.
  if (featureOn(kTapeHeadSwitch) && u.headSwitchLines > 0.0) {
    const float s = (float(p.y) + 1.0 - (lines - u.headSwitchLines)) / u.headSwitchLines;
    if (s > 0.0) {
      const float n = gaussianNoise(uvec3(uint(p.x) / 3u, uint(p.y), u.frameIndex ^ 0xc2b2ae35u));
      y += min(s, 1.0) * 0.2 * n;
      iq *= 1.0 - 0.6 * min(s, 1.0);
      // The switch itself: a bright streak on the first switched line.
      if (s * u.headSwitchLines < 1.0) {
        y = mix(y, 1.0, 0.6 * hash01(uvec3(uint(p.x) / 9u, u.frameIndex, 0x27220a95u)));
      }
    }
  }

  const float gone = dropout(p.x, p.y);
  if (gone > 0.0) {
    const float n = gaussianNoise(uvec3(uint(p.x), uint(p.y), u.frameIndex ^ 0x7feb352du));
    y = mix(y, 0.9 + 0.1 * n, gone);
    iq *= 1.0 - gone;
  }
  imageStore(outputPicture, p, vec4(fromYIQ(vec3(y, iq)), 1.0));
}
