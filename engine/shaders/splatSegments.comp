// splatSegments: the scan processor's beam, followed along each traced line
// a chunk of steps a thread. The brightness of the signal pushes the beam up
// (and sideways), the raster may sway, be turned, and be blanked where the
// picture is darker than the Z threshold (a threshold that flickers with Z
// noise). Each step from one grid sample to the next is kept with its spot,
// in picture heights across the output, and each chunk with the rectangle
// its lit steps reach, for the kernels that light the picture.
// texture 0 grid
// texture 1 segments write
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/splat.glsl.h"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D grid;
layout(set = 0, binding = 1, rgba32f) uniform writeonly image2D segments;
OV_RECORD(SplatUniforms);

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
  OV_READ_RECORD();
  const bool vertical = u.scanDirection == 1u;
  const int along = int(vertical ? u.lines : u.gridWidth);
  const int skip = int(max(u.lineSkip, 1u));
  const int traced = (int(vertical ? u.gridWidth : u.lines) + skip - 1) / skip;
  const int chunks = max((along - 1 + kSplatChunk - 1) / kSplatChunk, 1);
  const ivec2 id = ivec2(gl_GlobalInvocationID.xy);
  if (id.x >= chunks || id.y >= traced) return;
  const ivec2 first = splatChunkTexel(id.y * chunks + id.x);
  const int firstStep = id.x * kSplatChunk;
  const ivec2 forward = vertical ? ivec2(0, 1) : ivec2(1, 0);
  ivec2 from = vertical ? ivec2(id.y * skip, firstStep) : ivec2(firstStep, id.y * skip);
  vec3 colourFrom = firstStep < along ? drive(from) : vec3(0.0);
  vec2 a = place(from, colourFrom);

  // Light a sample's dwell leaves is spread over the segment the beam
  // sweeps: a flat field of lines one pitch apart keeps its level.
  const float spacing = vertical ? 1.0 / float(u.lines) : u.aspect / float(u.gridWidth);
  const float pitch = vertical ? u.aspect / float(u.gridWidth) : u.linePitch;
  const float weight = spacing * pitch;
  vec4 box = vec4(1e30, 1e30, -1e30, -1e30);
  OV_EACH_OF_RUN for (int j = 0; j < kSplatChunk; ++j) {
    const ivec2 to = from + forward;
    vec4 where = vec4(0.0), spot = vec4(0.0), start = vec4(0.0), end = vec4(0.0);
    if (firstStep + j + 1 < along) {
      const vec3 colourTo = drive(to);
      const vec2 b = place(to, colourTo);
      // A blanked step draws nothing.
      if (any(greaterThan(max(colourFrom, colourTo), vec3(0.0)))) {
        // The spot widens on bright parts; a pixel's size keeps it drawable.
        const float bright = 0.5 * (luma(colourFrom) + luma(colourTo));
        const float spread = u.spotSigma * u.linePitch * (1.0 + u.blooming * clamp(bright, 0.0, 1.5));
        const float variance = spread * spread + 0.25 * u.pixelPH * u.pixelPH;
        const float sigma = sqrt(variance);
        const float reach = 3.0 * sigma;
        const float segment = length(b - a);
        const vec2 direction = segment > 1e-6 ? (b - a) / segment : vec2(1.0, 0.0);
        const float gauss = 1.0 / (sigma * 2.5066283);
        where = vec4(a, direction);
        spot = vec4(segment, reach, 0.70710678 / sigma, -0.5 / variance);
        start = vec4(colourFrom, weight * gauss);
        // Along a segment too short to sweep, the spot itself (negative).
        end = vec4(colourTo, segment > 1e-3 * sigma ? 0.5 / segment : -gauss);
        const vec2 extent = reach * (abs(direction) + abs(vec2(direction.y, direction.x)));
        box.xy = min(box.xy, min(a, b) - extent);
        box.zw = max(box.zw, max(a, b) + extent);
      }
      colourFrom = colourTo;
      a = b;
    }
    const ivec2 texel = first + ivec2(1 + 4 * j, 0);
    imageStore(segments, texel, where);
    imageStore(segments, texel + ivec2(1, 0), spot);
    imageStore(segments, texel + ivec2(2, 0), start);
    imageStore(segments, texel + ivec2(3, 0), end);
    from = to;
  }
  imageStore(segments, first, box.x <= box.z ? box : vec4(1.0, 1.0, 0.0, 0.0));
}
