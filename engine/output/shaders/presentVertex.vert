// presentVertex: a four-vertex strip covering the centred scaleX × scaleY
// part of the target, carrying the picture coordinates uvOrigin … uvOrigin +
// uvScale and the vertex's place across the target (for the wipe).
// buffer 0 uniforms PresentUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "../include/orvelune/output/present_uniforms.glsl.h"

layout(std430, set = 0, binding = 32) readonly buffer Uniforms { PresentUniforms u; };

layout(location = 0) out vec2 uv;
layout(location = 1) out float across;

void main() {
  const vec2 corner = vec2(gl_VertexIndex & 1, gl_VertexIndex >> 1);
  const vec2 scale = vec2(u.scaleX, u.scaleY);
  gl_Position = vec4(mix(-scale, scale, corner), 0.0, 1.0);
  uv = vec2(u.uvOriginX, u.uvOriginY) + corner * vec2(u.uvScaleX, u.uvScaleY);
  across = mix(0.5 - 0.5 * scale.x, 0.5 + 0.5 * scale.x, corner.x);
}
