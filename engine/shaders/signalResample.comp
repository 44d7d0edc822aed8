// signalResample: scans the picture onto the signal grid (gridWidth samples
// by lines), as a camera tube would: each grid sample averages the picture
// over its footprint in linear light, then travels as a video signal
// (light^(1/tubeGamma), so that the tube's own gamma gives the light back).
// The input grade applies on the way: the pre-grade of the picture, the
// slicer, then the set's tint, colour, contrast and brightness. Test signals
// (colour bars, crosshatch, no signal) replace the picture when chosen. A
// look fixes the samples a cell averages as kCount = across + 8 × down.
// texture 0 source sampled
// texture 1 grid write
// buffer 0 u SignalUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D grid;
OV_RECORD(SignalUniforms);

// Crisp sampling keeps hard pixel edges: one nearest sample per grid cell.
bool crisp() { return pathOn(kSignalCrisp, kSignalSmooth, u.rasterSampling == 1u); }

// Linear light of the picture at a position in source pixels, measured from
// the picture's top-left corner whatever the row order in memory.
vec3 pictureLight(vec2 at) {
  const vec2 size = vec2(max(u.sourceWidth, 1u), max(u.sourceHeight, 1u));
  if (u.rowZeroIsBottom != 0u) at.y = size.y - at.y;
  const vec2 uv = at / size;
  const vec3 c = crisp() ? texture(sampler2D(source, nearestClamp), uv).rgb
                         : texture(sampler2D(source, linearClamp), uv).rgb;
  return decodeTransfer(c, fixedTransfer(u.transfer));
}

vec3 scanPicture(ivec2 p) {
  const float fx = float(u.sourceWidth) / float(max(u.gridWidth, 1u));
  const float fy = u.sourceRowPitch;
  const vec2 centre = vec2((float(p.x) + 0.5) * fx, u.sourceRowOrigin + (float(p.y) + 0.5) * fy);
  const bool counted = kCount != kAnyCount;
  const int nx = crisp() ? 1 : counted ? kCount % 8 : clamp(int(ceil(fx)), 1, 6);
  const int ny = crisp() ? 1 : counted ? kCount / 8 : clamp(int(ceil(fy)), 1, 6);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const vec2 offset = (vec2(i, j) + 0.5) / vec2(nx, ny) - 0.5;
      sum += pictureLight(centre + offset * vec2(fx, fy));
    }
  }
  const vec3 light = max(sum / float(nx * ny), 0.0);
  vec3 s = pow(light, vec3(1.0 / max(u.tubeGamma, 0.1)));

  if (featureOn(kSignalPreGrade) && u.preOn != 0u) {
    s *= vec3(u.preGainR, u.preGainG, u.preGainB);
    s += u.preLift * (1.0 - s);
    s = pow(max(s, 0.0), vec3(u.preGammaInv));
    s = (s - 0.5) * u.preContrast + 0.5;
    s = mix(vec3(luma(s)), s, u.preSaturation);
  }
  if (featureOn(kSignalSlice) && u.slice > 0.0) {
    // The slicer keys luma against a level: a hard two-tone silhouette.
    s = mix(s, vec3(step(u.sliceLevel, luma(s))), u.slice);
  }
  return s;
}

// Test signals, already at signal level.
vec3 testSignal(ivec2 p) {
  const float x = (float(p.x) + 0.5) / float(u.gridWidth);
  if (u.source == 1u) {
    // 75% colour bars: white, yellow, cyan, green, magenta, red, blue.
    const int bar = min(int(x * 7.0), 6);
    const vec3 bars[7] = vec3[7](vec3(1, 1, 1), vec3(1, 1, 0), vec3(0, 1, 1), vec3(0, 1, 0),
                                 vec3(1, 0, 1), vec3(1, 0, 0), vec3(0, 0, 1));
    return 0.75 * bars[bar];
  }
  if (u.source == 2u) {
    // White crosshatch on black: 16 columns, 12 rows, lines one cell thick.
    const float cellX = float(u.gridWidth) / 16.0;
    const float cellY = float(u.gridHeight) / 12.0;
    const float thickX = max(1.0, float(u.gridWidth) / 320.0);
    const float thickY = max(1.0, float(u.gridHeight) / 240.0);
    const float px = mod(float(p.x) + 0.5 * thickX, cellX);
    const float py = mod(float(p.y) + 0.5 * thickY, cellY);
    return vec3(px < thickX || py < thickY ? 1.0 : 0.0);
  }
  return vec3(0.0);  // no signal: black; the noise and lost sync come later
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.gridHeight)) return;
  vec3 s = pathOn(kSignalPicture, kSignalTestCard, u.source == 0u) ? scanPicture(p) : testSignal(p);

  // The set's controls: tint turns the chroma, colour scales it, contrast is
  // the video gain and brightness the black level.
  if (featureOn(kSignalTint) && (u.saturation != 1.0 || u.hueSin != 0.0)) {
    vec3 yiq = toYIQ(s);
    yiq.yz = mat2(u.hueCos, u.hueSin, -u.hueSin, u.hueCos) * yiq.yz * u.saturation;
    s = fromYIQ(yiq);
  }
  s = s * u.contrast + u.brightness;
  imageStore(grid, p, vec4(s, 1.0));
}
