// ringCarrier: a bent oscillator that redraws the picture as a carrier
// wave. Walking each line (or column), the carrier's phase runs at its own
// frequency, bent by the control picture's brightness (luma to frequency
// over its control bandwidth, luma to phase), with frequency noise; where
// its crests pass it draws thin lines of light (with a halo and grit, a
// floor of the wave itself), only inside a window of control levels. Free
// of the sync, it runs on from line to line, wobbles and drifts; a
// redrawing carrier replaces the picture by its lines, otherwise the
// picture shows through them.
// texture 0 inputPicture read
// texture 1 outputPicture write
// texture 7 blurred read
// texture 15 control read
// buffer 0 u CarrierUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_WALKER_THREADGROUP

// The walk loads its three pictures as images: a software device loads from
// an image about three times as cheaply as it fetches a texel through a
// sampler.
layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7, rgba32f) uniform readonly image2D blurred;
layout(set = 0, binding = 15, rgba32f) uniform readonly image2D control;
OV_RECORD(CarrierUniforms);

#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/wire.glsl"

const uint kDown = 1u;

float windowWeight(float level) {
  const float soft = max(u.windowSoftness, 1e-4);
  float inside = smoothstep(u.gate - soft, u.gate + soft, level) *
                 (1.0 - smoothstep(u.windowHigh - soft, u.windowHigh + soft, level));
  return u.windowInvert != 0u ? 1.0 - inside : inside;
}

void main() {
  OV_READ_RECORD();
  const uint walker = gl_GlobalInvocationID.x;
  const bool down = u.direction == kDown;
  if (walker >= (down ? u.gridWidth : u.lines)) return;
  const int n = down ? int(u.lines) : int(u.gridWidth);
  const uvec2 key = uvec2(walker, u.frameIndex);

  // Where the carrier starts this line: held by the sync, or running on
  // through the blanking from the line before; plus wobble, drift and noise.
  float phase = (1.0 - u.syncLock) * float(walker) * u.cyclesPerSample * float(n) * 1.21;
  phase += u.drift + 0.5 * u.wobble * sin(kTwoPi * (float(walker) / 40.0 + 0.7 * u.noiseTime));
  phase += 0.5 * u.noise * valueNoise(float(walker) + 3.0 * u.noiseTime, 3.0, uvec2(0x1f83d9abu, 0u));

  const float sharp = 0.25 * max(u.width, 0.02);
  float level = -1.0;
  for (int s = 0; s < n; ++s) {
    const ivec2 p = down ? ivec2(int(walker), s) : ivec2(s, int(walker));
    const float spread = imageLoad(blurred, p).r;
    level = level < 0.0 ? spread : level + u.controlAlpha * (spread - level);
    float frequency = u.cyclesPerSample * exp2(u.lumaFM * (level - 0.5));
    if (u.freqNoise > 0.0) frequency *= 1.0 + u.freqNoise * valueNoise(float(s), 8.0, key);
    phase += frequency;
    const float crest = phase + u.phaseDepth * level;
    const float d = crest - round(crest);
    float light = u.boost * exp(-0.5 * d * d / (sharp * sharp));
    light += u.halo * 0.5 * exp(-0.5 * d * d / (16.0 * sharp * sharp));
    light += u.level * (0.5 + 0.5 * cos(kTwoPi * crest));
    if (u.grit > 0.0) light *= 1.0 - u.grit + 2.0 * u.grit * hash01(uvec3(uint(s), walker, u.frameIndex));
    light *= windowWeight(imageLoad(control, p).r);

    const vec3 w = imageLoad(inputPicture, p).rgb;
    const float y = wireLuma(w);
    // Redrawn, the picture is the carrier's lines lit by the control;
    // otherwise it shows through them, dim between the crests.
    const float drawn = u.redraw != 0u ? light * max(level, 0.05) : y * (0.3 + 0.7 * light);
    imageStore(outputPicture, p, vec4(wireWithLuma(w, mix(y, drawn, u.amount)), 1.0));
  }
}
