// The body of enhanceAxis and enhanceAxisCoupled (which defines
// OV_COUPLED): one ringing band walked along each line (right, left or both
// ways) or down each column (down or up). The first band of a run writes
// the picture with its ring; later bands add their rings to it. Coupled
// bands are also driven by the previous band's ring (texture 17) and leave
// their own for the next (texture 18), so that one band's ringing sets off
// the next.
// Expects inputPicture (0), outputPicture (1, read-write) and u to be
// declared, and with OV_COUPLED driver (17) and response (18); the walk
// loads its pictures as rgba32f images, as a software device loads from an
// image about three times as cheaply as it fetches a texel through a
// sampler.
#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/wire.glsl"
#include "orvelune/subcarrier.glsl"
#include "orvelune/ringing.glsl"

const uint kLeft = 1u, kBoth = 2u, kDown = 3u, kUp = 4u;

void walk(uint walker, bool columns, bool forward, bool firstOfTwo) {
  const int n = columns ? int(u.lines) : int(u.gridWidth);
  const vec3 coefficients = columns ? vec3(u.ringA1V, u.ringA2V, u.enhanceGainV)
                                    : vec3(u.ringA1, u.ringA2, u.enhanceGain);
  const float wander = ringWander(walker);
  // The first band (and the first of two directions) starts from the input.
  const bool fresh = u.ringAccumulate == 0u && firstOfTwo;
#ifdef OV_COUPLED
  const float coupling = u.ringAccumulate != 0u ? u.ringCoupling : 0.0;
#endif
  Resonator r;
  for (int s = 0; s < n; ++s) {
    const int at = forward ? s : n - 1 - s;
    const ivec2 p = columns ? ivec2(int(walker), at) : ivec2(at, int(walker));
    const vec3 source = imageLoad(inputPicture, p).rgb;
    const float level = wireLuma(source);
    if (s == 0) r = restingResonator(level);
    float extra = 0.0;
#ifdef OV_COUPLED
    if (coupling > 0.0) extra = coupling * imageLoad(driver, p).r;
#endif
    const float ring = ringStep(r, level, extra, coefficients, wander,
                                uvec3(uint(p.x), uint(p.y), u.frameIndex));
    const vec3 base = fresh ? source : imageLoad(outputPicture, p).rgb;
    imageStore(outputPicture, p, vec4(addRing(base, ring, subcarrierTurns(float(p.x), p.y), vSwitch(p.y)), 1.0));
#ifdef OV_COUPLED
    const float before = firstOfTwo ? 0.0 : imageLoad(response, p).r;
    imageStore(response, p, vec4(before + ring, 0.0, 0.0, 1.0));
#endif
  }
}

void main() {
  OV_READ_RECORD();
  const uint walker = gl_GlobalInvocationID.x;
  const bool columns = u.enhanceDir >= kDown;
  if (walker >= (columns ? u.gridWidth : u.lines)) return;
  const bool forward = u.enhanceDir != kLeft && u.enhanceDir != kUp;
  walk(walker, columns, forward, true);
  if (u.enhanceDir == kBoth) walk(walker, columns, false, false);
}
