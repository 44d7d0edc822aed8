// presentPixels: the processed picture written straight into the drawable's
// pixels as BGRA8 words, the surround around it, one thread per drawable
// pixel. It stands in for drawing the picture into the drawable and reading
// that back where the picture lands on whole pixels at its own size: a
// software device pays for a render pass and a copy far more than for this.
// texture 0 picture sampled
// buffer 0 uniforms PresentPixelsUniforms
// buffer 1 pixels uint[] readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "../include/orvelune/preview/present_pixels.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D picture;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { PresentPixelsUniforms u; };
layout(std430, set = 0, binding = 33) writeonly buffer Pixels { uint pixels[]; };

void main() {
  const uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= u.drawableWidth || p.y >= u.drawableHeight) return;
  const uvec2 at = p - uvec2(u.originX, u.originY);  // wraps above the picture's corner
  uint word = u.surround;
  if (at.x < u.pictureWidth && at.y < u.pictureHeight) {
    const vec3 c = texelFetch(sampler2D(picture, nearestClamp), ivec2(at), 0).rgb;
    word = packUnorm4x8(vec4(clamp(c.bgr, 0.0, 1.0), 1.0));
  }
  pixels[p.y * u.drawableWidth + p.x] = word;
}
