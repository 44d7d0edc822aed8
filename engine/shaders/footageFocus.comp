// footageFocus: the recording camera's lens slightly out of focus, before
// the camera sharpens what it recorded (so the sharpening rings around the
// soft edges, as on a cheap camcorder).
// texture 0 low
// texture 1 focused write
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/footage.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D low;
layout(set = 0, binding = 1) uniform writeonly image2D focused;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { FootageUniforms u; };

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.lowWidth) || p.y >= int(u.lowHeight)) return;
  imageStore(focused, p, vec4(defocus(low, p, u.focusPx), 1.0));
}
