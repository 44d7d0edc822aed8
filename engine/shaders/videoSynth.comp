// videoSynth: a video synthesiser and a keyer on the picture. Oscillators
// locked to the scan draw a pattern (bars, grid, rings, diamonds, plasma or
// checker) whose phase runs with time and, as on an analog synthesiser fed
// with camera video, is pushed around by the picture's luma (lumaFM); a
// wave shaper and a wave folder give its profile; a colouriser maps its
// level to colour. It blends with the picture, then the keyer cuts a hole
// (by luma, colour, a wipe, the pattern or Source B) and fills it, with an
// optional border at the key's edge.
// texture 0 inputPicture
// texture 1 outputPicture write
// texture 15 sourceB
// buffer 0 u SynthUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/gradient.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 15) uniform texture2D sourceB;
OV_RECORD(SynthUniforms);

const float kTau = 6.28318531;

// One cycle of the chosen wave at phase s (cycles), 0 … 1. `cyclesPerSample`
// softens the square's edges to a sample.
float wave(float s, float cyclesPerSample) {
  const float f = fract(s);
  if (featureOn(kSynthTriangle) && u.wave == 1u) return 1.0 - abs(2.0 * f - 1.0);
  if (featureOn(kSynthSaw) && u.wave == 2u) return f;
  if (featureOn(kSynthSquare) && u.wave == 3u) {
    return clamp(0.5 + sin(kTau * f) / (kTau * max(cyclesPerSample, 0.02)), 0.0, 1.0);
  }
  return featureOn(kSynthSine) ? 0.5 - 0.5 * cos(kTau * f) : 0.0;
}

// The pattern's level at centred position q (picture widths), 0 … 1.
float pattern(vec2 q, float push) {
  const vec2 r = vec2(u.rotCos * q.x - u.rotSin * q.y, u.rotSin * q.x + u.rotCos * q.y);
  const float f = u.freq;
  const float edge = f / float(max(u.gridWidth, 1u));
  const float along = f * r.x + u.phase + push, down = f * r.y + u.phase + push;
  if (featureOn(kSynthGrid) && u.shape == 1u) return max(wave(along, edge), wave(down, edge));
  if (featureOn(kSynthRings) && u.shape == 2u) return wave(f * length(r) - u.phase + push, edge);
  if (featureOn(kSynthDiamonds) && u.shape == 3u) return wave(f * (abs(r.x) + abs(r.y)) - u.phase + push, edge);
  if (featureOn(kSynthPlasma) && u.shape == 4u) {
    // Four detuned oscillators summed: the classic plasma.
    const vec2 p = kTau * f * r;
    const float t = kTau * u.phase;
    const float v = sin(p.x + t) + sin(0.87 * p.y - t) + sin(0.61 * (p.x + p.y) + t) +
                    sin(0.93 * length(p) - t);
    return wave(0.375 * v + push, edge);
  }
  if (featureOn(kSynthChecker) && u.shape == 5u) {
    const float a = 2.0 * wave(along, edge) - 1.0, b = 2.0 * wave(down, edge) - 1.0;
    return 0.5 + 0.5 * a * b;
  }
  return featureOn(kSynthBars) ? wave(along, edge) : 0.0;
}

float fold(float v) {
  const float x = v * (1.0 + 4.0 * u.fold);
  return 1.0 - abs(1.0 - mod(x, 2.0));
}

vec3 colourOf(float v) {
  const vec3 palette = pathOn(kSynthGradient, kSynthHsv, u.palette == 1u)
                           ? gradientColour(u.gradient, v)
                           : hsvToRgb(vec3(u.hue + 0.75 * v, u.saturation, u.value * (0.25 + 0.75 * v)));
  return mix(vec3(v), palette, u.color);
}

vec3 blend(vec3 picture, vec3 synth) {
  switch (u.blend) {
    case 1u: return picture + u.mix * synth;
    case 2u: return picture * mix(vec3(1.0), synth, u.mix);
    case 3u: return mix(picture, abs(picture - synth), u.mix);
    default: return mix(picture, synth, u.mix);
  }
}

// The key signal: the keyer cuts where it rises above the key level. The
// pattern's own level keys the Synth mode.
float keySignal(vec3 picture, vec3 b, vec2 q, float level) {
  const float halfHeight = 0.5 / max(u.aspect, 1e-3);
  if (featureOn(kSynthKeyChroma) && u.keyMode == 2u) {
    if (u.keyChromaMatch == 1u) {
      const vec3 target = hsvToRgb(vec3(u.keyChromaHue, u.keyChromaSaturation, u.keyChromaValue));
      return 1.0 - length(picture - target) * 0.57735;
    }
    const vec3 hsv = rgbToHsv(clamp(picture, 0.0, 1.0));
    const float apart = abs(fract(hsv.x - u.keyChromaHue + 0.5) - 0.5);
    return (1.0 - 2.0 * apart) * smoothstep(0.05, 0.25, hsv.y);
  }
  switch (u.keyMode) {
    case 1u: return luma(picture);
    case 3u: return 0.5 - q.x;
    case 4u: return 0.5 - q.y / (2.0 * halfHeight);
    case 5u: return 1.0 - length(q) / length(vec2(0.5, halfHeight));
    case 6u: return 1.0 - (abs(q.x) + abs(q.y)) / (0.5 + halfHeight);
    case 7u: return level;
    default: return luma(b);
  }
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.gridHeight)) return;
  const vec3 picture = texelFetch(sampler2D(inputPicture, nearestClamp), p, 0).rgb;
  // Centred position in picture widths (the picture is 1 wide, 1/aspect high).
  const vec2 q = vec2((float(p.x) + 0.5) / float(u.gridWidth) - 0.5,
                      ((float(p.y) + 0.5) / float(u.gridHeight) - 0.5) / max(u.aspect, 1e-3));
  const float level = fold(pattern(q, u.lumaFM * luma(picture)));
  const vec3 synth = colourOf(level);
  vec3 c = blend(picture, synth);

  if (featureOn(kSynthKey) && u.keyMode != 0u) {
    const vec3 b = texelFetch(sampler2D(sourceB, nearestClamp), p, 0).rgb;
    const float d = keySignal(picture, b, q, level);
    const float soft = max(u.keySoft, 1e-4);
    const float cut = smoothstep(u.keyLevel - soft, u.keyLevel + soft, d);
    const float widened = smoothstep(u.keyLevel - u.keyBorder - soft, u.keyLevel - u.keyBorder + soft, d);
    const float key = u.keyInvert != 0u ? 1.0 - cut : cut;
    const vec3 matte = hsvToRgb(vec3(u.keyMatteHue, u.keyMatteSaturation, u.keyMatteValue));
    vec3 fill = vec3(0.0);
    switch (u.keyFill) {
      case 1u: fill = synth; break;
      case 2u: fill = matte; break;
      case 3u: fill = 1.0 - picture; break;
      case 4u: fill = u.hasFill != 0u ? b : matte; break;
      default: break;
    }
    c = mix(c, fill, key);
    if (u.keyBorder > 0.0) {
      const vec3 border = hsvToRgb(vec3(u.keyBorderHue, u.keyBorderSaturation, u.keyBorderValue));
      c = mix(c, border, clamp(widened - cut, 0.0, 1.0));
    }
  }
  imageStore(outputPicture, p, vec4(c, 1.0));
}
