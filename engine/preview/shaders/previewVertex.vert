// previewVertex: a four-vertex strip over the centred scaleX × scaleY part of
// the drawable, carrying the picture coordinate uv (0…1, row 0 at the top).
// buffer 0 uniforms PresentUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "../../output/include/orvelune/output/present_uniforms.glsl.h"

layout(std430, set = 0, binding = 32) readonly buffer Uniforms { PresentUniforms u; };

layout(location = 0) out vec2 uv;

void main() {
  const vec2 corner = vec2(gl_VertexIndex & 1, gl_VertexIndex >> 1);
  gl_Position = vec4((corner * 2.0 - 1.0) * vec2(u.scaleX, u.scaleY), 0.0, 1.0);
  uv = corner;
}
