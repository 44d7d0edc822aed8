// tubeComposite: the finished picture from the light leaving the glass and
// its glows. Light scattered in the faceplate (diffusion) and reflected
// inside it (halation) is taken from where it left and spread around it;
// the tight core of the diffusion stays in place, so only the wide haze
// moves (the glass passes hand over the scattered light summed, and the
// haze alone for the dust). Scattered light gathers towards the rim of the
// glass, and may keep the mask's texture. Dust on the glass catches the
// scattered light. Bloom adds the glow of what stands above its threshold
// (its tightest level left out, handed over summed), warmer when it runs
// hot. A camera's soft lens and its colour fringes (red and blue imaged a
// little larger and smaller than green) and its sensor's grain come next,
// then exposure, rolloff, the transfer, the grade and dither as in the
// tube. The emission's alpha is the face's cover of the pixel.
// texture 0 source sampled
// texture 1 destination write
// texture 3 diffusionGlow read
// texture 4 scatteredGlow read
// texture 9 bloomGlow read
// texture 13 emission read
// buffer 0 u TubeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/image_filter.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(set = 0, binding = 3, rgba32f) uniform readonly image2D diffusionGlow;
layout(set = 0, binding = 4, rgba32f) uniform readonly image2D scatteredGlow;
layout(set = 0, binding = 9, rgba32f) uniform readonly image2D bloomGlow;
layout(set = 0, binding = 13, rgba16f) uniform readonly image2D emission;
OV_RECORD(TubeUniforms);

#include "orvelune/tube_face.glsl"
#include "orvelune/tube_mask.glsl"
#include "orvelune/tube_finish.glsl"

OV_BILINEAR(emissionAt, emission)
OV_BILINEAR(hazeAt, diffusionGlow)
OV_BILINEAR(scatteredAt, scatteredGlow)
OV_BILINEAR(bloomAt, bloomGlow)

vec2 emissionSize;

vec4 emitted(vec2 at) { return emissionAt(at / emissionSize); }

// The bilinear weights of the four texels from one left of `x`'s own, for
// a read at `x` texels from it.
vec4 tent(float x) { return max(1.0 - abs(x - vec4(-1.0, 0.0, 1.0, 2.0)), 0.0); }

// Four texels of the emission's row `j` below `first`, from `first` across,
// weighed (clamped to the edges). Written out, as a software device's
// compiler unrolls no loop.
// A `centred` read leaves out the last, whose weight is nothing.
vec4 rowOfFour(ivec2 first, int j, vec4 weights, bool centred) {
  const ivec2 last = ivec2(emissionSize) - 1;
  const int y = clamp(first.y + j, 0, last.y);
  const vec4 three = weights.x * imageLoad(emission, ivec2(clamp(first.x, 0, last.x), y)) +
                     weights.y * imageLoad(emission, ivec2(clamp(first.x + 1, 0, last.x), y)) +
                     weights.z * imageLoad(emission, ivec2(clamp(first.x + 2, 0, last.x), y));
  if (centred) return three;
  return three + weights.w * imageLoad(emission, ivec2(clamp(first.x + 3, 0, last.x), y));
}

// The soft lens's disc where it reaches no further than a texel: every tap
// then reads among the same four by four texels, so the taps' bilinear
// weights are summed into one weight a texel and each texel is loaded once
// instead of once for each tap that reads it. The taps in rows of the same
// height share their weights down; those across add up first. A disc
// `centred` on a texel weighs nothing past the three by three around it.
vec4 softWithinATexel(vec2 at, float radius, bool centred) {
  const float c = 0.8660254;  // the cosine of a twelfth of a turn
  const float h = 0.5 * radius, r = radius;
  const vec2 q = at - 0.5;
  const vec2 base = floor(q);
  const vec2 f = centred ? vec2(0.0) : q - base;
  const vec4 across0 = 0.28 * tent(f.x) + 0.08 * (tent(f.x + h) + tent(f.x - h));
  const vec4 across1 = 0.08 * (tent(f.x + 0.5 * h) + tent(f.x - 0.5 * h));
  const vec4 across2 = 0.04 * (tent(f.x + c * r) + tent(f.x - c * r));
  const vec4 across3 = 0.04 * tent(f.x);
  const vec4 down0 = tent(f.y), down1 = tent(f.y + c * h) + tent(f.y - c * h);
  const vec4 down2 = tent(f.y + 0.5 * r) + tent(f.y - 0.5 * r), down3 = tent(f.y + r) + tent(f.y - r);
  const ivec2 first = ivec2(base) - 1;
  const vec4 w0 = down0.x * across0 + down1.x * across1 + down2.x * across2 + down3.x * across3;
  const vec4 w1 = down0.y * across0 + down1.y * across1 + down2.y * across2 + down3.y * across3;
  const vec4 w2 = down0.z * across0 + down1.z * across1 + down2.z * across2 + down3.z * across3;
  const vec4 rows = rowOfFour(first, 0, w0, centred) + rowOfFour(first, 1, w1, centred) +
                    rowOfFour(first, 2, w2, centred);
  if (centred) return rows;
  const vec4 w3 = down0.w * across0 + down1.w * across1 + down2.w * across2 + down3.w * across3;
  return rows + rowOfFour(first, 3, w3, centred);
}

// The bilinear weights of the six texels from two left of `x`'s own, for a
// read at `x` texels from it.
struct Six {
  vec4 lo;
  vec2 hi;
};

Six tentSix(float x) {
  return Six(max(1.0 - abs(x - vec4(-2.0, -1.0, 0.0, 1.0)), 0.0), max(1.0 - abs(x - vec2(2.0, 3.0)), 0.0));
}
Six plus(Six a, Six b) { return Six(a.lo + b.lo, a.hi + b.hi); }
Six times(float k, Six a) { return Six(k * a.lo, k * a.hi); }
Six reversed(Six a) { return Six(vec4(a.hi.y, a.hi.x, a.lo.w, a.lo.z), vec2(a.lo.y, a.lo.x)); }

// Six texels of the emission's row `j` below `first`, from `first` across,
// weighed (clamped to the edges), written out as rowOfFour.
// A `centred` read leaves out the last, whose weight is nothing.
vec4 rowOfSix(ivec2 first, int j, Six weights, bool centred) {
  const ivec2 last = ivec2(emissionSize) - 1;
  const int y = clamp(first.y + j, 0, last.y);
  const vec4 five = weights.lo.x * imageLoad(emission, ivec2(clamp(first.x, 0, last.x), y)) +
                    weights.lo.y * imageLoad(emission, ivec2(clamp(first.x + 1, 0, last.x), y)) +
                    weights.lo.z * imageLoad(emission, ivec2(clamp(first.x + 2, 0, last.x), y)) +
                    weights.lo.w * imageLoad(emission, ivec2(clamp(first.x + 3, 0, last.x), y)) +
                    weights.hi.x * imageLoad(emission, ivec2(clamp(first.x + 4, 0, last.x), y));
  if (centred) return five;
  return five + weights.hi.y * imageLoad(emission, ivec2(clamp(first.x + 5, 0, last.x), y));
}

// A row's weights across from its shares of the four heights of taps.
Six across(vec4 share, Six a0, Six a1, Six a2, Six a3) {
  return plus(plus(times(share.x, a0), times(share.y, a1)), plus(times(share.z, a2), times(share.w, a3)));
}

// The weights of the six rows of six texels from two left and two above a
// read's own, for a disc that reaches no further than a texel and a half
// from `f` into that texel: each row's weights across, from the four
// heights of taps weighed by how much of each the row takes.
struct NearWeights {
  Six row0, row1, row2, row3, row4, row5;
};

NearWeights nearWeights(vec2 f, float radius) {
  const float c = 0.8660254;  // the cosine of a twelfth of a turn
  const float h = 0.5 * radius, r = radius;
  const Six across0 = plus(times(0.28, tentSix(f.x)), times(0.08, plus(tentSix(f.x + h), tentSix(f.x - h))));
  const Six across1 = times(0.08, plus(tentSix(f.x + 0.5 * h), tentSix(f.x - 0.5 * h)));
  const Six across2 = times(0.04, plus(tentSix(f.x + c * r), tentSix(f.x - c * r)));
  const Six across3 = times(0.04, tentSix(f.x));
  const Six down0 = tentSix(f.y), down1 = plus(tentSix(f.y + c * h), tentSix(f.y - c * h));
  const Six down2 = plus(tentSix(f.y + 0.5 * r), tentSix(f.y - 0.5 * r));
  const Six down3 = plus(tentSix(f.y + r), tentSix(f.y - r));
  const mat4x2 ends = mat4x2(down0.hi, down1.hi, down2.hi, down3.hi);
  const mat4 starts = mat4(down0.lo, down1.lo, down2.lo, down3.lo);
  return NearWeights(across(transpose(starts)[0], across0, across1, across2, across3),
                     across(transpose(starts)[1], across0, across1, across2, across3),
                     across(transpose(starts)[2], across0, across1, across2, across3),
                     across(transpose(starts)[3], across0, across1, across2, across3),
                     across(transpose(ends)[0], across0, across1, across2, across3),
                     across(transpose(ends)[1], across0, across1, across2, across3));
}

// The disc where it reaches no further than a texel and a half, as
// softWithinATexel does it over the six by six texels its taps then share
// (five by five where `centred`).
vec4 softNear(vec2 at, float radius, bool centred) {
  const vec2 q = at - 0.5;
  const vec2 base = floor(q);
  const NearWeights w = nearWeights(centred ? vec2(0.0) : q - base, radius);
  const ivec2 first = ivec2(base) - 2;
  const vec4 rows = rowOfSix(first, 0, w.row0, centred) + rowOfSix(first, 1, w.row1, centred) +
                    rowOfSix(first, 2, w.row2, centred) + rowOfSix(first, 3, w.row3, centred) +
                    rowOfSix(first, 4, w.row4, centred);
  if (centred) return rows;
  return rows + rowOfSix(first, 5, w.row5, centred);
}

// The disc where it reaches no further than a texel and a half, for red
// `shift`ed from `at` (a texel's centre) and blue as far the other way: the
// disc is symmetric, so blue's weights are red's turned end for end about
// `at`, worked out once for both.
vec2 softNearApart(vec2 at, vec2 shift, float radius) {
  const vec2 q = at + shift - 0.5;
  const vec2 base = floor(q);
  const NearWeights w = nearWeights(q - base, radius);
  // Red's texel k from its first is blue's 5 - k from its first, about the
  // centre of the texel `at` lies in.
  const ivec2 first = ivec2(base) - 2;
  const ivec2 mirrored = 2 * ivec2(at - 0.5) - first - 5;
  const float red = rowOfSix(first, 0, w.row0, false).r + rowOfSix(first, 1, w.row1, false).r +
                    rowOfSix(first, 2, w.row2, false).r + rowOfSix(first, 3, w.row3, false).r +
                    rowOfSix(first, 4, w.row4, false).r + rowOfSix(first, 5, w.row5, false).r;
  const float blue =
      rowOfSix(mirrored, 0, reversed(w.row5), false).b + rowOfSix(mirrored, 1, reversed(w.row4), false).b +
      rowOfSix(mirrored, 2, reversed(w.row3), false).b + rowOfSix(mirrored, 3, reversed(w.row2), false).b +
      rowOfSix(mirrored, 4, reversed(w.row1), false).b + rowOfSix(mirrored, 5, reversed(w.row0), false).b;
  return vec2(red, blue);
}

// The emission texel at `at`, its centre.
vec4 emittedTexel(vec2 at) { return imageLoad(emission, clamp(ivec2(at), ivec2(0), ivec2(emissionSize) - 1)); }

// The emission through a slightly soft lens: a disc of lensSoftPx pixels
// (a centre and two rings of six, the outer turned by a twelfth). The rings
// are written out, as a software device's compiler would work out the sines
// of a loop for every pixel. A disc `centred` on a texel (as a pixel's own
// is) weighs its texels the same at every pixel and reads its centre
// without filtering.
vec4 soft(vec2 at, bool centred) {
  const float radius = u.lensSoftPx;
  const bool on = featureOn(kCompositeLensSoft) || featureOn(kCompositeLensSoftWithinATexel) ||
                  featureOn(kCompositeLensSoftNear);
  if (!on || radius < 0.25) return centred ? emittedTexel(at) : emitted(at);
  if (pathOn(kCompositeLensSoftWithinATexel, kCompositeLensSoft | kCompositeLensSoftNear, radius <= 1.0)) {
    return softWithinATexel(at, radius, centred);
  }
  if (pathOn(kCompositeLensSoftNear, kCompositeLensSoft, radius <= 1.5)) return softNear(at, radius, centred);
  const float c = 0.8660254;  // the cosine of a twelfth of a turn
  const float h = 0.5 * radius, r = radius;
  const vec4 inner = emitted(at + h * vec2(1.0, 0.0)) + emitted(at + h * vec2(0.5, c)) +
                     emitted(at + h * vec2(-0.5, c)) + emitted(at + h * vec2(-1.0, 0.0)) +
                     emitted(at + h * vec2(-0.5, -c)) + emitted(at + h * vec2(0.5, -c));
  const vec4 outer = emitted(at + r * vec2(c, 0.5)) + emitted(at + r * vec2(0.0, 1.0)) +
                     emitted(at + r * vec2(-c, 0.5)) + emitted(at + r * vec2(-c, -0.5)) +
                     emitted(at + r * vec2(0.0, -1.0)) + emitted(at + r * vec2(c, -0.5));
  return 0.28 * (centred ? emittedTexel(at) : emitted(at)) + 0.08 * inner + 0.04 * outer;
}

// The light reaching the camera at emission position `at`, a texel's centre:
// red and blue imaged apart from green, more towards the corners.
vec4 throughLens(vec2 at, vec2 fromCentre) {
  // Without a lens every pixel reads its own place; a pipeline built for no
  // lens leaves the lens's reads out, as a software device makes the reads
  // of both sides of a branch.
  if (!featureOn(kCompositeOptics) || u.opticsOn == 0u) return emittedTexel(at);
  if (!featureOn(kCompositeLensFringe) || u.lensFringe <= 0.0) return soft(at, true);
  const vec2 shift = fromCentre * u.lensFringe;
  const vec4 green = soft(at, true);
  const float radius = u.lensSoftPx;
  if (pathOn(kCompositeLensSoftNear, kCompositeLensSoft | kCompositeLensSoftWithinATexel,
             radius > 1.0 && radius <= 1.5)) {
    const vec2 apart = softNearApart(at, shift, radius);
    return vec4(apart.x, green.g, apart.y, green.a);
  }
  return vec4(soft(at + shift, false).r, green.g, soft(at - shift, false).b, green.a);
}

// How the glass's scattered light shows at a point of the face: only on
// the glass, gathered towards its rim, and textured by the mask when
// glowMask asks. The glows share the shape, worked out once a pixel: a
// software device would run the mask once for each glow.
struct GlowShape {
  float cover;   // the face's cover of the pixel
  float rim;     // the gathering towards the rim
  vec3 mask;     // the mask's texture
};

GlowShape glowShapeAt(FacePoint f) {
  const float r2 = radial2(f.q);
  GlowShape s = GlowShape(f.cover, 1.0 + 0.6 * u.edgeGlow * r2 * r2, vec3(1.0));
  if (featureOn(kCompositeGlowMask) && u.glowMask > 0.0) s.mask = mix(vec3(1.0), maskFactor(f.q, vec3(0.0)), u.glowMask);
  return s;
}

vec3 shaped(GlowShape s, vec3 glow) { return s.cover * glow * s.rim * s.mask; }

// Dust specks on the glass, a few in every patch of glassDustGridPH cells a
// picture height, far smaller than a pixel, lit by the light scattered in
// the glass and by the room.
vec3 dust(vec2 q, float pixelSize, vec3 scattered) {
  const vec2 grid = q * u.glassDustGridPH;
  const float cellPH = 1.0 / u.glassDustGridPH;
  const float density = 0.002 + 0.01 * u.glassDust;
  const float radius = max(u.glassDustRadiusPH, 0.35 * pixelSize);
  float caught = 0.0;
  const ivec2 base = ivec2(floor(grid));
  const int reach = clamp(int(ceil(pixelSize * u.glassDustGridPH)), 1, 2);
  for (int j = -reach; j <= reach; ++j) {
    for (int i = -reach; i <= reach; ++i) {
      const uvec2 key = noiseCell(base + ivec2(i, j));
      if (hash01(uvec3(key, 0xd0u)) >= density) continue;
      const vec2 at = (vec2(base + ivec2(i, j)) + vec2(hash01(uvec3(key, 0xd1u)), hash01(uvec3(key, 0xd2u)))) * cellPH;
      const float d = length(q - at);
      // A speck scatters in proportion to its area; drawn no smaller than
      // a third of a pixel so that it shows.
      const float area = sq(u.glassDustRadiusPH / pixelSize);
      const float size = 0.5 + hash01(uvec3(key, 0xd3u));
      caught += size * min(area * 400.0, 3.0) * exp(-sq(d / radius));
    }
  }
  return u.glassDust * caught * (scattered + 4.0 * u.ambient + 0.02);
}

// A grid of smoothNoise's cells and its blend across them, shared by the
// grain's fields, which differ only by their seeds.
struct NoiseCells {
  uvec2 first, next;  // the cells' keys below and beyond the point
  vec2 w;
};

NoiseCells noiseCellsAt(vec2 x) {
  const ivec2 i = ivec2(floor(x));
  const vec2 f = fract(x);
  return NoiseCells(noiseCell(i), noiseCell(i + 1), f * f * (3.0 - 2.0 * f));
}

// smoothNoise(x, seed) over the cells, the seed and each row hashed once for
// the cells that share them: a software device hashed them again for every
// cell and every field.
float smoothNoiseOf(NoiseCells c, uint seed) {
  const uint s = hashU(seed);
  const uint top = hashU(c.first.y ^ s), bottom = hashU(c.next.y ^ s);
  const float scale = 1.0 / 16777216.0;
  const float v0 = float(hashU(c.first.x ^ top) >> 8) * scale, v1 = float(hashU(c.next.x ^ top) >> 8) * scale;
  const float v2 = float(hashU(c.first.x ^ bottom) >> 8) * scale, v3 = float(hashU(c.next.x ^ bottom) >> 8) * scale;
  return mix(mix(v0, v1, c.w.x), mix(v2, v3, c.w.x), c.w.y);
}

// The camera sensor's grain in linear light, strongest in the tones the
// look asks: even, per-site noise rising with the square root of the light
// (digital), or clumped grain that varies the density (film).
vec3 grain(vec3 light, uvec2 pixel) {
  const float s =
      clamp(luma(encodeTransfer(clamp(light * u.exposureGain, 0.0, 1.0), fixedTransfer(u.transfer))), 0.0, 1.0);
  const float tone = u.grainShadows * sq(1.0 - s) + u.grainMidtones * 2.0 * s * (1.0 - s) +
                     u.grainHighlights * s * s;
  const float amount = u.sensorNoise * tone;
  if (amount <= 0.0) return light;
  const vec2 at = vec2(pixel) / u.sensorCell;
  const uint frame = u.ditherSeed * 8u;
  // Film's clumps add a second, finer octave to the noise of each site.
  const bool film = pathOn(kCompositeFilmGrain, kCompositeDigitalGrain, u.grainType != 0u);
  const NoiseCells sites = noiseCellsAt(at);
  const NoiseCells clumps = noiseCellsAt(2.0 * at + 7.0);
  vec3 n;
  for (int c = 0; c < 4; ++c) {
    const float site = smoothNoiseOf(sites, frame + uint(c)) - 0.5;
    const float v = film ? 1.2 * site + 0.8 * (smoothNoiseOf(clumps, frame + 4u + uint(c)) - 0.5) : 2.0 * site;
    if (c < 3) {
      n[c] = v;
    } else {
      n = mix(vec3(v), n, u.grainColor);
    }
  }
  if (film) return light * exp(0.35 * amount * n);
  return max(light + 0.1 * amount * n * (sqrt(max(light, 0.0)) + 0.02), 0.0);
}

void main() {
  OV_READ_RECORD();
#ifdef OV_FRAGMENT
  // Drawn over the pixels the threads store to, from where they start.
  const uvec2 t = OV_INVOCATION.xy - (u.viewport != 0u ? uvec2(0u) : uvec2(u.originX, u.originY));
#else
  const uvec2 t = gl_GlobalInvocationID.xy;
#endif
  if (t.x >= u.regionWidth || t.y >= u.regionHeight) OV_SKIP;
  const uvec2 pixel = uvec2(u.originX, u.originY) + t;
  const uvec2 at = u.viewport != 0u ? t : pixel;
  if (any(greaterThanEqual(at, uvec2(imageSize(destination))))) OV_SKIP;
  if (pixel.x >= u.outputWidth || pixel.y >= u.outputHeight) OV_SKIP;

  emissionSize = vec2(imageSize(emission));
  const vec2 e = vec2(t + uvec2(u.emissionOffsetX, u.emissionOffsetY)) + 0.5;
  const vec2 fromCentre = vec2(pixel) + 0.5 - 0.5 * outputSize();
  const vec4 face = throughLens(e, fromCentre);
  vec3 light = face.rgb;

  const FacePoint f = facePoint(vec2(pixel) + 0.5);
  const GlowShape shape = glowShapeAt(f);
  const vec2 g = e / emissionSize;
  const bool glow = featureOn(kCompositeGlow) && u.glowOn != 0u;
  const bool dusty = featureOn(kCompositeDust) && u.glassDust > 0.0;
  if (glow) {
    const float lost = u.diffusion * (1.0 - u.diffusionCoreWeight) + u.halation;
    light += shaped(shape, scatteredAt(g).rgb) - lost * face.rgb * face.a;
  }
  if (dusty) light += f.cover * dust(f.q, f.pixelSize, hazeAt(g).rgb);
  if (featureOn(kCompositeBloom) && u.bloomOn != 0u) {
    vec3 glow = max(bloomAt(g).rgb, 0.0);
    // Running hot: the glow turns warm and deep.
    const float l = luma(glow);
    glow = mix(glow, max(mix(vec3(l), glow, 1.6) * vec3(1.35, 0.95, 0.55), 0.0), u.bloomHeat);
    light += u.bloom * shaped(shape, glow);
  }
  if (featureOn(kCompositeGrain) && u.sensorNoise > 0.0) light = grain(light, pixel);
  OV_STORE(destination, ivec2(at), vec4(finish(light, pixel), 1.0));
}
