// packUYVY: one thread per texel of the packed picture, i.e. per pair of
// horizontally adjacent output pixels; writes U, Y0, V, Y1 (a UYVY 4:2:2
// image in the texture's bytes). The picture is fitted by the scales into
// width × height pixels; the bars are black. Rec. 709, video range.
// texture 0 picture sampled
// texture 1 packed write
// buffer 0 uniforms OutputPackUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "../include/orvelune/output/present_uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D packed;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { OutputPackUniforms u; };

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
const vec3 kBlue = vec3(-0.2126, -0.7152, 0.9278) / 1.8556;
const vec3 kRed = vec3(0.7874, -0.7152, -0.0722) / 1.5748;

vec3 sampleAt(uint x, uint y) {
  const vec2 size = vec2(u.width, u.height);
  const vec2 scale = vec2(u.scaleX, u.scaleY);
  const vec2 at = ((vec2(x, y) + 0.5) / size - 0.5 * (1.0 - scale)) / scale;
  if (any(lessThan(at, vec2(0.0))) || any(greaterThan(at, vec2(1.0)))) return vec3(0.0);
  return clamp(texture(sampler2D(picture, linearClamp), at).rgb, 0.0, 1.0);
}

float luma(vec3 c) { return clamp((16.0 + 219.0 * dot(kLuma, c)) / 255.0, 0.0, 1.0); }

void main() {
  const uvec2 texel = gl_GlobalInvocationID.xy;
  if (texel.x >= u.width / 2u || texel.y >= u.height) return;
  const vec3 a = sampleAt(2u * texel.x, texel.y);
  const vec3 b = sampleAt(2u * texel.x + 1u, texel.y);
  const vec3 mean = 0.5 * (a + b);
  const float cb = clamp((128.0 + 224.0 * dot(kBlue, mean)) / 255.0, 0.0, 1.0);
  const float cr = clamp((128.0 + 224.0 * dot(kRed, mean)) / 255.0, 0.0, 1.0);
  imageStore(packed, ivec2(texel), vec4(cb, luma(a), cr, luma(b)));
}
