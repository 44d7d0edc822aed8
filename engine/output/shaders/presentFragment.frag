// presentFragment: samples the picture (nearest or filtered); right of a
// wipe position (wipe ≥ 0) it shows the second picture instead.
// texture 0 picture sampled
// texture 1 pictureB sampled
// buffer 0 uniforms PresentUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "../include/orvelune/output/present_uniforms.glsl.h"

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform texture2D pictureB;
layout(set = 0, binding = 60) uniform sampler linearClamp;
layout(set = 0, binding = 61) uniform sampler nearestClamp;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { PresentUniforms u; };

layout(location = 0) in vec2 uv;
layout(location = 1) in float across;
layout(location = 0) out vec4 target;

void main() {
  vec4 colour;
  if (u.wipe >= 0.0 && across > u.wipe) {
    colour = u.nearestB != 0u ? texture(sampler2D(pictureB, nearestClamp), uv)
                              : texture(sampler2D(pictureB, linearClamp), uv);
  } else {
    colour = u.nearest != 0u ? texture(sampler2D(picture, nearestClamp), uv)
                             : texture(sampler2D(picture, linearClamp), uv);
  }
  target = vec4(clamp(colour.rgb, 0.0, 1.0), 1.0);
}
