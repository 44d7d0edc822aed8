// fmModulate: the picture sent over an FM link and shown as it arrives.
// Along each line (or column) the picture's level sets the frequency of a
// carrier (with a share of direct phase modulation, `amplitude`); the link's
// low-pass stages (up to three fixed poles and an adjustable one) dull the
// carrier where it runs fast, shift its phase at every sudden change and
// make the discriminator overshoot and streak after edges in the direction
// the line is sent. The receiver's discriminator turns the carrier's phase
// steps back into the picture (smoothed by its own pole); the carrier
// itself is drawn over it as waves or, with `lineAmount`, as thin lines on
// its crests, whose spacing follows the picture's brightness. The colour
// mode chooses what modulates: luma, R, G and B each on a carrier of their
// own, the inks C, M, Y (and K), or value with hue and saturation kept. One
// thread walks each line, since every filter carries its state along it.
// A look fixes its colour mode and its number of fixed poles as
// kCount = 1 + mode + 8 × poles, so that the carriers' and the poles' loops
// unroll and the state stays out of scratch memory.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u FmUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(FmUniforms);

const float kTau = 6.28318531;

// The levels that modulate, by colour mode; `count` carriers are used.
vec4 modulatingLevels(uint mode, vec3 c, out int count) {
  c = clamp(c, -0.2, 1.2);
  switch (mode) {
    case 1u: count = 3; return vec4(c, 0.0);
    case 2u: count = 3; return vec4(1.0 - c, 0.0);
    case 3u: {
      const vec3 ink = 1.0 - c;
      const float k = clamp(min(ink.r, min(ink.g, ink.b)), 0.0, 1.0);
      count = 4;
      return vec4((ink - k) / max(1.0 - k, 1e-3), k);
    }
    case 4u: count = 1; return vec4(rgbToHsv(clamp(c, 0.0, 1.0)).z, 0.0, 0.0, 0.0);
    default: count = 1; return vec4(luma(c), 0.0, 0.0, 0.0);
  }
}

vec3 pictureOf(uint mode, vec4 o, vec3 c) {
  switch (mode) {
    case 1u: return o.rgb;
    case 2u: return 1.0 - o.rgb;
    case 3u: return (1.0 - o.rgb) * (1.0 - o.a);
    case 4u: {
      const vec3 hsv = rgbToHsv(clamp(c, 0.0, 1.0));
      return hsvToRgb(vec3(hsv.xy, o.x));
    }
    default: return vec3(o.x);
  }
}

float window(float y) {
  const float soft = max(u.windowSoftness, 1e-4);
  const float inside = smoothstep(u.windowLow - soft, u.windowLow + soft, y) *
                       (1.0 - smoothstep(u.windowHigh - soft, u.windowHigh + soft, y));
  return u.windowInvert != 0u ? 1.0 - inside : inside;
}

vec2 turn(vec2 z, float a) { return vec2(z.x * cos(a) - z.y * sin(a), z.x * sin(a) + z.y * cos(a)); }

// The link's state, carried along the line.
float phase[4];
float recovered[4];
vec2 last[4];
vec2 stage[4][4];

// The sample `i` steps along the line sent and shown as it arrives; the
// first sets the link's state, and has a loop of its own so that the rest
// do not work out that state's setting each time.
void carry(int line, int samples, int i, bool first, uint mode, int stages) {
  const int along = u.backward != 0u ? samples - 1 - i : i;
  const ivec2 p = u.vertical != 0u ? ivec2(line, along) : ivec2(along, line);
  const vec3 c = imageLoad(inputPicture, p).rgb;
  int count;
  const vec4 level = modulatingLevels(mode, c, count);
  vec4 o = vec4(0.0);
  for (int ch = 0; ch < count; ++ch) {
    const float step = u.carrier + u.deviation * level[ch];
    phase[ch] = first ? 0.0 : phase[ch] + step;
    const float sent = phase[ch] + kTau * u.amplitude * level[ch];
    vec2 z = vec2(cos(sent), sin(sent));
    if (first) {
      // The link has carried this level since before the line began.
      recovered[ch] = level[ch];
      for (int k = 0; k < 4; ++k) stage[ch][k] = z;
      last[ch] = turn(z, -step);
    }
    for (int k = 0; k < stages; ++k) {
      stage[ch][k] += u.fixedPole * (z - stage[ch][k]);
      z = stage[ch][k];
    }
    stage[ch][3] += u.adjustablePole * (z - stage[ch][3]);
    z = stage[ch][3];

    // The discriminator: the carrier's phase step since the last sample.
    const float advance = atan(last[ch].x * z.y - last[ch].y * z.x, dot(last[ch], z));
    last[ch] = z;
    recovered[ch] += u.demodPole * ((advance - u.carrier) * u.inverseDeviation - recovered[ch]);

    const float strength = length(z);
    const float waves = 0.5 + 0.5 * z.x;
    const float fromCrest = abs(atan(z.y, z.x)) / max(abs(advance), 1e-3);
    const float crest = strength * clamp(u.lineHalfWidth + 0.5 - fromCrest, 0.0, 1.0);
    o[ch] = clamp(recovered[ch], -0.2, 1.5) * mix(2.0 * waves, 2.0 * crest, u.lineAmount);
  }
  const vec3 received = pictureOf(mode, o, c);
  imageStore(outputPicture, p, vec4(mix(c, received, u.mix * window(luma(c))), 1.0));
}

void main() {
  OV_READ_RECORD();
  const int line = int(gl_GlobalInvocationID.x);
  const bool vertical = u.vertical != 0u;
  const int lines = int(vertical ? u.gridWidth : u.lines);
  const int samples = int(vertical ? u.lines : u.gridWidth);
  if (line >= lines || samples < 1 || gl_GlobalInvocationID.y > 0u) return;
  const bool counted = kCount != kAnyCount;
  const uint mode = counted ? uint(kCount - 1) % 8u : u.colorMode;
  const int stages = counted ? (kCount - 1) / 8 : int(min(u.lowpassFixed, 3u));
  carry(line, samples, 0, true, mode, stages);
  for (int i = 1; i < samples; ++i) carry(line, samples, i, false, mode, stages);
}
