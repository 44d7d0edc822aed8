// quadVertex: instance i draws quads[i].rect (x0, y0, x1, y1 in clip space)
// as a four-vertex strip in quads[i].color.
// buffer 0 quads Quad[]
#version 450

struct Quad {
  vec4 rect;
  vec4 color;
};

layout(std430, set = 0, binding = 32) readonly buffer Quads { Quad quads[]; };

layout(location = 0) out vec4 color;

void main() {
  const Quad q = quads[gl_InstanceIndex];
  const vec2 corner = vec2(gl_VertexIndex & 1, gl_VertexIndex >> 1);
  gl_Position = vec4(mix(q.rect.xy, q.rect.zw, corner), 0.0, 1.0);
  color = q.color;
}
