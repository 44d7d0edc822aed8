// splatVertex: not written yet; a stand-in that places every vertex outside
// the target, so the scan processor's pass draws nothing.
#version 450

layout(location = 0) out vec2 centre;
layout(location = 1) out vec3 colour;
layout(location = 2) out float variance;

void main() {
  gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
  centre = vec2(0.0);
  colour = vec3(0.0);
  variance = 1.0;
}
