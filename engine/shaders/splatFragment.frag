// splatFragment: not written yet; a stand-in that adds no light.
#version 450

layout(location = 0) in vec2 centre;
layout(location = 1) in vec3 colour;
layout(location = 2) in float variance;
layout(location = 0) out vec4 light;

void main() { light = vec4(0.0); }
