// splatVertex: the scan processor's beam, one instance for each step of the
// beam along a traced line, from one grid sample to the next. The
// brightness of the signal pushes the beam up (and sideways), the raster
// may sway, be turned, and be blanked where the picture is darker than the
// Z threshold (a threshold that flickers with Z noise). Each step draws a
// quad around its segment, wide enough for the spot, in picture heights
// across the output. The fragment stage gets its place along and across
// the segment.
// texture 0 grid
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

layout(set = 0, binding = 0) uniform texture2D grid;
layout(set = 0, binding = 61) uniform sampler nearestClamp;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { SplatUniforms u; };

layout(location = 0) out vec2 centre;
layout(location = 1) flat out vec3 colourFrom;
layout(location = 2) flat out vec3 colourTo;
layout(location = 3) flat out float variance;
layout(location = 4) flat out float segment;
layout(location = 5) flat out float weight;

const float kPi = 3.14159265;

// The beam's drive at a grid sample, zero where blanked.
vec3 drive(ivec2 s) {
  const vec3 c = max(texelFetch(sampler2D(grid, nearestClamp), s, 0).rgb, 0.0);
  if (u.zThreshold <= 0.0 && u.zNoise <= 0.0) return c;
  const float jitter = u.zNoise * (hash01(uvec3(uvec2(s), u.frameIndex)) - 0.5);
  const float z = u.zThreshold + jitter;
  return c * smoothstep(z - 0.02, z + 0.02, luma(c));
}

// Where the beam is at a grid sample, in picture heights (x across the
// output's width, y down).
vec2 place(ivec2 s, vec3 c) {
  vec2 p = vec2((float(s.x) + 0.5) / float(u.gridWidth) * u.aspect, (float(s.y) + 0.5) / float(u.lines));
  const float l = luma(c);
  p += vec2(u.lumaDeflectX, -u.lumaDeflect) * l;
  if (u.wobble > 0.0) {
    const float f = 2.0 * kPi * u.wobbleFrequency;
    p.x += u.wobble * sin(f * p.y + 2.0 * kPi * u.wobblePhaseX);
    p.y += 0.5 * u.wobble * sin(f * p.x / u.aspect + 2.0 * kPi * u.wobblePhaseY);
  }
  const vec2 middle = vec2(0.5 * u.aspect, 0.5);
  return middle + mat2(u.rotateCos, u.rotateSin, -u.rotateSin, u.rotateCos) * (p - middle);
}

void main() {
  const uint instance = uint(gl_InstanceIndex);
  const bool vertical = u.scanDirection == 1u;
  const uint along = vertical ? u.lines : u.gridWidth;
  const uint step = instance % along;
  const uint trace = (instance / along) * max(u.lineSkip, 1u);
  const ivec2 from = vertical ? ivec2(trace, step) : ivec2(step, trace);
  const ivec2 to = from + (vertical ? ivec2(0, 1) : ivec2(1, 0));
  colourFrom = vec3(0.0);
  colourTo = vec3(0.0);
  variance = 1.0;
  segment = 0.0;
  weight = 0.0;
  centre = vec2(0.0);
  if (step + 1u >= along || trace >= (vertical ? u.gridWidth : u.lines)) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);  // the end of a line: nothing to draw
    return;
  }
  colourFrom = drive(from);
  colourTo = drive(to);
  const vec2 a = place(from, colourFrom), b = place(to, colourTo);

  // The spot widens on bright parts; a pixel's size keeps it drawable.
  const float bright = 0.5 * (luma(colourFrom) + luma(colourTo));
  const float sigma = u.spotSigma * u.linePitch * (1.0 + u.blooming * clamp(bright, 0.0, 1.5));
  variance = sigma * sigma + 0.25 * u.pixelPH * u.pixelPH;
  const float reach = 3.0 * sqrt(variance);
  segment = length(b - a);
  const vec2 direction = segment > 1e-6 ? (b - a) / segment : vec2(1.0, 0.0);
  const vec2 normal = vec2(-direction.y, direction.x);
  // Light a sample's dwell leaves is spread over the segment the beam
  // sweeps: a flat field of lines one pitch apart keeps its level.
  const float spacing = vertical ? 1.0 / float(u.lines) : u.aspect / float(u.gridWidth);
  const float pitch = vertical ? u.aspect / float(u.gridWidth) : u.linePitch;
  weight = spacing * pitch;

  const vec2 corner = vec2(gl_VertexIndex & 1, gl_VertexIndex >> 1);
  centre = vec2(mix(-reach, segment + reach, corner.x), mix(-reach, reach, corner.y));
  const vec2 p = a + centre.x * direction + centre.y * normal;
  gl_Position = vec4(2.0 * p.x / u.aspect - 1.0, 2.0 * p.y - 1.0, 0.0, 1.0);
}
