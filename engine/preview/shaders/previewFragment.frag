// previewFragment: the processed picture left of the wipe, a 1.5-pixel line,
// then the compare picture (or the unprocessed source). Only an unprocessed
// source is sampled through the visible window: processed pictures are
// rendered for that window already.
// texture 0 image sampled
// texture 1 imageB sampled
// buffer 0 uniforms PresentUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "../../output/include/orvelune/output/present_uniforms.glsl.h"

layout(set = 0, binding = 0) uniform texture2D image;
layout(set = 0, binding = 1) uniform texture2D imageB;
layout(set = 0, binding = 60) uniform sampler linearClamp;
layout(set = 0, binding = 61) uniform sampler nearestClamp;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { PresentUniforms u; };

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 target;

const vec3 kWipeLine = vec3(0.92, 0.93, 0.95);

vec2 windowed(uint window) {
  return window != 0u ? vec2(u.uvOriginX, u.uvOriginY) + vec2(u.uvScaleX, u.uvScaleY) * uv : uv;
}

void main() {
  vec3 colour;
  // A NaN wipe fails every comparison and so shows the first picture only.
  if (!(u.wipe >= 0.0) || uv.x < u.wipe) {
    const vec2 at = windowed(u.windowA);
    colour = u.nearest != 0u ? texture(sampler2D(image, nearestClamp), at).rgb
                             : texture(sampler2D(image, linearClamp), at).rgb;
  } else if (uv.x < u.wipe + u.lineWidth) {
    colour = kWipeLine;
  } else {
    const vec2 at = windowed(u.windowB);
    colour = u.nearestB != 0u ? texture(sampler2D(imageB, nearestClamp), at).rgb
                              : texture(sampler2D(imageB, linearClamp), at).rgb;
  }
  target = vec4(colour, 1.0);
}
