// tube: the processed signal drawn on the face of a cathode-ray tube, as the
// viewer sees it. For each output pixel: the point of the curved glass
// behind it, the point of the raster behind that, and the light the beam
// left there. Every scan line is a stripe of light whose vertical profile is
// the beam spot (a generalised Gaussian of shape spotShape, of unit area, so
// a flat field keeps its brightness), which widens on bright parts
// (blooming); its strength is the signal raised to the tube gamma. The three
// guns may miss each other (convergence). The colour mask lets each gun's
// light through its own phosphor cells only; the phosphors turn it into
// their colours (matrix to linear Rec.709); the glass darkens towards the
// rim, picks up room light and shows mains hum. Exposure, rolloff, the
// output grade and the black level then give the finished picture in the
// source's transfer. With emitOnly the light goes to the emission picture
// instead, for the glow passes.
// kFullRaster adds the deflection's own errors (size, tilt, pincushion,
// linearity), the vertical roll and the power-off collapse; kSplatBeam takes
// the beam's light from the scan processor's picture.
// texture 0 source sampled
// texture 1 destination write
// texture 2 signal sampled
// texture 8 beamLight sampled
// texture 13 emission write
// buffer 0 u TubeUniforms
// buffer 1 r RasterUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

OV_THREADGROUP(8, 8, 1)

layout(constant_id = 0) const bool kFullRaster = false;
layout(constant_id = 1) const bool kSplatBeam = false;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(set = 0, binding = 2) uniform texture2D signal;
layout(set = 0, binding = 8) uniform texture2D beamLight;
layout(set = 0, binding = 13) uniform writeonly image2D emission;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { TubeUniforms u; };
layout(std430, set = 0, binding = 33) readonly buffer Raster { RasterUniforms r; };

const float kPi = 3.14159265;
const float kSinSixty = 0.8660254;

float sq(float x) { return x * x; }

vec2 outputSize() { return vec2(u.outputWidth, u.outputHeight); }

// ---- the raster ------------------------------------------------------------

// The beam's strength along one scan line (its centre at `v`, 0..1 down the
// raster) at `x` (0..1 across), averaged over the width of a pixel.
vec3 lineCurrent(float x, float v, int taps, float spread) {
  vec3 s = vec3(0.0);
  for (int i = 0; i < taps; ++i) {
    const float at = x + ((float(i) + 0.5) / float(taps) - 0.5) * spread;
    s += textureLod(sampler2D(signal, linearClamp), vec2(at, v), 0.0).rgb;
  }
  return pow(max(s / float(taps), 0.0), vec3(u.tubeGamma));
}

// The spot's vertical profile at distance d (in line spacings), of unit area.
float spotProfile(float d, float sigma) {
  const float t = abs(d) / sigma;
  return u.spotNormBase / sigma * exp(u.gaussianSpot != 0u ? -t * t : -pow(t, u.spotShape));
}

// Light of the beam at raster position rp (0..1 across and down). `line` is
// the position in scan lines, which the full raster may have rolled.
vec3 rasterLight(vec2 rp, float line) {
  const vec2 grid = vec2(textureSize(sampler2D(signal, nearestClamp), 0));
  const float lines = grid.y;
  // The active line ends in blanking: no light past its ends.
  const float blank = clamp((0.5 - abs(rp.x - 0.5)) * grid.x + 0.5, 0.0, 1.0);
  if (blank <= 0.0) return vec3(0.0);
  // A pixel spans this much of the raster's width and height.
  const float across = u.pixelPH / (u.aspect * u.overscanScale);
  const int taps = clamp(int(ceil(0.5 * across * grid.x)), 1, 8);

  if (u.denseRaster != 0u) {
    // Several lines fall on one pixel: the pixel shows their average.
    const float down = lines * u.pixelPH / u.overscanScale;
    const int rows = clamp(int(ceil(0.5 * down)), 1, 8);
    vec3 sum = vec3(0.0);
    for (int j = 0; j < rows; ++j) {
      const float at = line + ((float(j) + 0.5) / float(rows) - 0.5) * down;
      if (at < 0.0 || at >= lines) continue;
      sum += lineCurrent(rp.x, at / lines, taps, across);
    }
    return blank * sum / float(rows);
  }

  vec3 light = vec3(0.0);
  const int nearest = int(floor(line));
  for (int k = nearest - u.gatherRadius; k <= nearest + u.gatherRadius; ++k) {
    if (k < 0 || k >= int(lines)) continue;
    const float centre = float(k) + 0.5;
    const vec3 current = lineCurrent(rp.x, centre / lines, taps, across);
    const float sigma = u.spotSigma * (1.0 + u.blooming * clamp(luma(current), 0.0, 1.5));
    // The pixel's own height widens the profile it samples (line prefilter).
    light += current * spotProfile(line - centre, sqrt(sigma * sigma + u.linePrefilter));
  }
  return blank * light;
}

// The deflection's errors: which point of the ideal raster lands at `p`
// (picture heights from the centre). `gain` takes the brightening of a
// collapsing raster.
vec2 deflect(vec2 p, inout float gain) {
  if (r.geometryOn != 0u) {
    p /= vec2(max(r.hSize, 0.05), max(r.vSize, 0.05));
    p = mat2(r.tiltCos, -r.tiltSin, r.tiltSin, r.tiltCos) * p;
    const float a = 0.5 * u.aspect;
    // Pincushion bows each axis by the square of the other; linearity
    // stretches one side of the scan and squeezes the other.
    p.x /= 1.0 + r.pincushion * sq(2.0 * p.y);
    p.y /= 1.0 + r.pincushion * sq(p.x / a);
    p.x += r.linearity * (sq(p.x / a) - 1.0) * a * 0.25;
  }
  p /= vec2(max(r.collapseH, 1e-4), max(r.collapseV, 1e-4));
  gain *= r.collapseGain;
  return p;
}

// The beam's light at raster position rp, each gun with its own landing.
vec3 beamAt(vec2 rp, vec2 pixel) {
  if (kSplatBeam) return textureLod(sampler2D(beamLight, linearClamp), pixel / outputSize(), 0.0).rgb;
  const float lines = float(textureSize(sampler2D(signal, nearestClamp), 0).y);
  float line = rp.y * lines;
  if (kFullRaster && u.rollLines != 0.0) {
    // A rolling picture: the frame slides through a taller scan whose extra
    // lines are the black vertical blanking bar.
    line = mod(line - u.rollLines, max(u.totalLines, lines));
  }
  // Misconverged guns land apart: red to one side and blue to the other,
  // evenly and growing towards the rim. Converged, one landing serves all.
  const float across = u.convergenceUV / lines;
  const float radial = u.convergenceRadial / lines / (0.5 * length(vec2(u.aspect, 1.0)));
  const vec2 shift = vec2(across, 0.0) + (rp - 0.5) * radial;
  const int guns = u.convergenceOn != 0u ? 3 : 1;
  vec3 light = vec3(0.0);
  for (int gun = 0; gun < guns; ++gun) {
    const float side = guns == 1 ? 0.0 : float(1 - gun);
    const vec3 landed = rasterLight(rp + side * shift, line + side * shift.y * lines);
    if (guns == 1) {
      light = landed;
    } else {
      light[gun] = landed[gun];
    }
  }
  return light;
}

// ---- the mask and the phosphors ------------------------------------------

uvec2 cellKey(ivec2 cell) { return uvec2(cell + 0x40000); }

// Dots on a triangular lattice, each colour on its own sub-lattice, so that
// every three neighbours form a red, green and blue triad; same-colour dots
// lie one triad apart. `m` is in triads.
void shadowMask(vec2 m, float edge, out vec3 pattern, out vec3 average, out ivec2 cell) {
  const float s = 1.0 / sqrt(3.0);
  const float row = m.y / (s * kSinSixty);
  const ivec2 base = ivec2(floor(vec2(m.x / s - 0.5 * row, row)));
  const float radius = 0.5 * s * min(0.95 * u.maskFill * (1.0 + 0.5 * u.maskLens), 1.15);
  pattern = vec3(0.0);
  float nearest = 1e9;
  cell = base;
  for (int dr = -1; dr <= 2; ++dr) {
    for (int di = -1; di <= 2; ++di) {
      const ivec2 k = base + ivec2(di, dr);
      const vec2 centre = vec2(s * (float(k.x) + 0.5 * float(k.y)), s * kSinSixty * float(k.y));
      const float d = length(m - centre);
      const int colour = ((k.x - k.y) % 3 + 3) % 3;
      const float dot = 1.0 - smoothstep(radius - 0.5 * edge, radius + 0.5 * edge, d);
      pattern[colour] = max(pattern[colour], dot);
      if (d < nearest) {
        nearest = d;
        cell = k;
      }
    }
  }
  average = vec3(kPi * radius * radius / (3.0 * kSinSixty * s * s));
}

// How much of each gun's light the mask lets through at face position q
// (picture heights from the centre): the cells' pattern divided by its
// average, so that a field too fine to resolve keeps its brightness.
vec3 maskFactor(vec2 q, vec3 light) {
  if (u.maskType == 0u || u.maskStrength <= 0.0) return vec3(1.0);
  // Cells much smaller than a pixel cannot be drawn; they fade to their mean.
  const float strength = u.maskStrength * (1.0 - smoothstep(0.35, 0.9, u.maskFootprint));
  if (strength <= 0.0) return vec3(1.0);
  const vec2 m = q * u.triadsPerPH;
  const float triadsPerPixel = u.maskFootprint / 1.5;
  const float edge = sqrt(sq(u.phosphorEdge * (1.0 + u.maskLens)) + sq(triadsPerPixel));
  vec3 pattern, average;
  ivec2 cell;
  if (u.maskType == 3u) {
    shadowMask(m, edge, pattern, average, cell);
  } else {
    // Vertical phosphor stripes, red, green, blue in every triad.
    const float width = min(0.8 * u.maskFill * (1.0 + 0.5 * u.maskLens), 0.98) / 3.0;
    const float column = floor(m.x);
    cell = ivec2(column, 0);
    for (int c = 0; c < 3; ++c) {
      const float d = abs(fract(m.x - (float(c) + 0.5) / 3.0 + 0.5) - 0.5);
      pattern[c] = 1.0 - smoothstep(0.5 * (width - edge), 0.5 * (width + edge), d);
    }
    average = vec3(width);
    if (u.maskType == 2u) {
      // Slot mask: the stripes break into slots, staggered column by column.
      const float gap = clamp(0.18 * (2.0 - u.maskFill), 0.05, 0.4);
      const float shifted = m.y + 0.5 * mod(column, 2.0);
      const float d = abs(fract(shifted) - 0.5);
      const float open = 0.5 * (1.0 - gap);
      pattern *= 1.0 - smoothstep(open - 0.5 * edge, open + 0.5 * edge, 0.5 - d);
      pattern = min(pattern, vec3(1.0));
      average *= 1.0 - gap;
      cell.y = int(floor(shifted));
    }
  }
  if (u.maskGrain > 0.0 || u.cellIrregularity > 0.0) {
    // Coating grain and hand-made unevenness: each cell its own strength.
    const uvec2 key = cellKey(cell);
    const float grain = hash01(uvec3(key, 0x51u));
    const float uneven = hash01(uvec3(key, 0xa3u)) - 0.5;
    pattern *= (1.0 - 0.35 * u.maskGrain * grain) * (1.0 + 0.6 * u.cellIrregularity * uneven);
  }
  vec3 factor = mix(vec3(1.0), pattern / max(average, vec3(1e-3)), strength);
  // Bright cells swell into their neighbours: the texture fades in highlights.
  return mix(factor, vec3(1.0), u.cellBloom * clamp(light, 0.0, 1.0));
}

// Thin horizontal wires across an aperture grille, a third of the way from
// the top and from the bottom.
float damperShade(vec2 q) {
  if (u.damperWires == 0u || u.maskType != 1u) return 1.0;
  const float width = max(u.damperWidthPH, u.pixelPH);
  const float cover = u.damperWidthPH / width;
  float shade = 1.0;
  for (int i = 0; i < 2; ++i) {
    const float y = i == 0 ? -1.0 / 6.0 : 1.0 / 6.0;
    shade *= 1.0 - 0.8 * cover * exp(-sq((q.y - y) / (0.5 * width)));
  }
  return shade;
}

float valueNoise(vec2 x) {
  const ivec2 i = ivec2(floor(x));
  const vec2 f = fract(x);
  const vec2 w = f * f * (3.0 - 2.0 * f);
  float v[4];
  for (int k = 0; k < 4; ++k) v[k] = hash01(uvec3(cellKey(i + ivec2(k & 1, k >> 1)), 0x7fu));
  return mix(mix(v[0], v[1], w.x), mix(v[2], v[3], w.x), w.y);
}

// The phosphor coating's mottle, at the scale of its dots (two grains a
// triad), faded where the grains are finer than a pixel.
float coatingTexture(vec2 q) {
  if (u.phosphorTexture <= 0.0) return 1.0;
  const float cells = 2.0 * u.triadsPerPH;
  const float visible = 1.0 - smoothstep(0.25, 0.75, cells * u.pixelPH);
  if (visible <= 0.0) return 1.0;
  return 1.0 + 2.0 * u.phosphorTexture * visible * (valueNoise(q * cells) - 0.5);
}

mat3 phosphorMatrix() {
  return mat3(vec3(u.matrix[0], u.matrix[4], u.matrix[8]), vec3(u.matrix[1], u.matrix[5], u.matrix[9]),
              vec3(u.matrix[2], u.matrix[6], u.matrix[10]));
}

// Squared distance from the centre of the face, 1 at its corners.
float radial2(vec2 q) { return 0.5 * (sq(q.x / (0.5 * u.aspect)) + sq(2.0 * q.y)); }

// Linear Rec.709 light leaving the face at q.
vec3 faceLight(vec2 q, vec2 pixel) {
  vec2 p = q * u.overscanScale;
  float gain = 1.0;
  if (kFullRaster) p = deflect(p, gain);
  const vec2 rp = p / vec2(u.aspect, 1.0) + 0.5;
  vec3 beam = beamAt(rp, pixel) * gain;
  beam *= maskFactor(q, beam) * damperShade(q) * coatingTexture(q);
  beam *= vec3(u.ageRed, u.ageGreen, u.ageBlue);
  vec3 light = phosphorMatrix() * beam;

  const float rho2 = radial2(q);
  light *= 1.0 - u.vignette * rho2 * (0.55 + 0.45 * rho2);
  // Mains hum: a soft dark bar rolling slowly down the raster.
  light *= 1.0 - u.hum * sq(0.5 + 0.5 * cos(2.0 * kPi * (rp.y - u.humPhase)));
  // Room light on the glass, and the glass's own sheen.
  light += u.ambient + u.screenSurface * 0.015 * (1.0 - 0.5 * rho2);
  return light;
}

// Distance from the rounded rectangle of the face (negative inside).
float faceDistance(vec2 q, vec2 halfSize, float radius) {
  const vec2 d = abs(q) - halfSize + radius;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - radius;
}

vec2 mirrored(vec2 q, vec2 halfSize) {
  const vec2 m = mod(q + halfSize, 4.0 * halfSize);
  return mix(m, 4.0 * halfSize - m, step(2.0 * halfSize, m)) - halfSize;
}

// Light at output pixel centre `pixel`; `cover` is how much of it the face covers.
vec3 pictureLight(vec2 pixel, out float cover) {
  vec2 uv = pixel / outputSize();
  if (u.rowZeroIsBottom != 0u) uv.y = 1.0 - uv.y;
  const vec2 halfSize = vec2(0.5 * u.aspect, 0.5);
  const vec2 w = (uv - 0.5) * vec2(u.aspect, 1.0) / u.screenZoom;
  const float rho2 = radial2(w);
  // The bulging glass magnifies towards its rim.
  const vec2 q = w * (1.0 + u.curvature * rho2);
  const float pixelSize = u.pixelPH * (1.0 + 3.0 * u.curvature * rho2);
  cover = clamp(0.5 - faceDistance(q, halfSize, u.cornerRadius) / pixelSize, 0.0, 1.0);
  // The face where it covers the pixel, then the border where it does not:
  // Extend stretches the face's edge outwards, Mirror reflects the picture.
  const int first = cover > 0.0 ? 0 : 1;
  const int end = cover < 1.0 && u.screenBorder >= 2u ? 2 : 1;
  vec3 light = vec3(0.0);
  for (int part = first; part < end; ++part) {
    const vec2 at = part == 0               ? q
                    : u.screenBorder == 2u ? clamp(q, -halfSize, halfSize)
                                           : mirrored(q, halfSize);
    light += (part == 0 ? cover : (1.0 - cover) * u.edgeBrightness) * faceLight(at, pixel);
  }
  return light;
}

// ---- the finished picture --------------------------------------------------

// Highlights above `knee` ease towards 1 instead of clipping.
vec3 shoulder(vec3 c, float knee) {
  const vec3 over = max(c - knee, 0.0) / (1.0 - knee);
  return mix(c, knee + (1.0 - knee) * (1.0 - exp(-over)), step(knee, c));
}

vec3 grade(vec3 c) {
  c += u.outLift * (1.0 - c);
  c = pow(max(c, 0.0), vec3(u.outGammaInv)) * u.outGain;
  c = (c - 0.5) * u.outContrast + 0.5;
  c = mix(vec3(luma(c)), c, u.outSaturation);
  c *= vec3(1.0 + 0.12 * u.outTemperature - 0.05 * u.outTint, 1.0 + 0.1 * u.outTint,
            1.0 - 0.12 * u.outTemperature - 0.05 * u.outTint);
  if (u.outSoftClipHigh > 0.0) {
    const float knee = 1.0 - 0.5 * u.outSoftClipHigh;
    c = mix(c, knee + (1.0 - knee) * tanh((c - knee) / (1.0 - knee)), step(knee, c));
  }
  if (u.outSoftClipLow > 0.0) {
    // A toe instead of a hard clip at black.
    const float knee = 0.1 * u.outSoftClipLow;
    c = mix(knee * exp((c - knee) / knee), c, step(knee, c));
  }
  return c;
}

vec3 finish(vec3 light, uvec2 pixel) {
  vec3 c = max(light * u.exposureGain, 0.0);
  if (u.rolloff > 0.0) c = shoulder(c, 1.0 - 0.75 * u.rolloff);
  c = encodeTransfer(c, u.transfer);
  if (u.gradeOn != 0u) c = grade(c);
  c = c * (1.0 - u.blackLevel) + u.blackLevel;
  if (u.mixSource != 0u) {
    const vec2 centre = vec2(pixel) + 0.5;
    const vec3 original = textureLod(sampler2D(source, linearClamp), centre / outputSize(), 0.0).rgb;
    c = mix(original, c, u.intensity);
  }
  if (u.dither > 0.0) {
    // Triangular noise of one quantisation step keeps gradients from banding;
    // keyed by the output pixel, so tiles agree with the whole picture.
    const uvec3 key = uvec3(pixel, u.ditherSeed);
    c += u.dither * (hash01(key) + hash01(key + uvec3(0u, 0u, 0x10000u)) - 1.0);
  }
  return c;
}

void main() {
  const uvec2 t = gl_GlobalInvocationID.xy;
  uvec2 at;     // where the result is stored
  uvec2 pixel;  // the output pixel it shows
  if (u.emitOnly != 0u) {
    at = t + uvec2(u.emissionOffsetX, u.emissionOffsetY);
    if (any(greaterThanEqual(at, uvec2(imageSize(emission))))) return;
    pixel = uvec2(u.originX, u.originY) + at;
  } else {
    if (t.x >= u.regionWidth || t.y >= u.regionHeight) return;
    pixel = uvec2(u.originX, u.originY) + t;
    at = u.viewport != 0u ? t : pixel;
    if (any(greaterThanEqual(at, uvec2(imageSize(destination))))) return;
  }
  if (pixel.x >= u.outputWidth || pixel.y >= u.outputHeight) return;

  float cover;
  const vec3 light = pictureLight(vec2(pixel) + 0.5, cover);
  if (u.emitOnly != 0u) {
    imageStore(emission, ivec2(at), vec4(light, cover));
  } else {
    imageStore(destination, ivec2(at), vec4(finish(light, pixel), 1.0));
  }
}
