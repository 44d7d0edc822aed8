// quadFragment: the colour the vertex stage passed on.
#version 450

layout(location = 0) in vec4 color;
layout(location = 0) out vec4 target;

void main() { target = color; }
