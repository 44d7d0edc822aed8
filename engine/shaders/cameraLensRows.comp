// cameraLensRows: running sums along each row (one thread a row) for the
// accurate lens blur: texel i holds the sum of the first i pixels, so any
// run of a row sums with two reads. Compensated, so long rows keep their
// small values.
// texture 0 picture
// texture 1 prefix write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(1, 64, 1)

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D prefix;

void main() {
  const int y = int(gl_GlobalInvocationID.y);
  const ivec2 size = textureSize(sampler2D(picture, nearestClamp), 0);
  const ivec2 out_ = imageSize(prefix);
  if (gl_GlobalInvocationID.x != 0u || y >= size.y || y >= out_.y) return;
  vec4 sum = vec4(0.0), carry = vec4(0.0);
  imageStore(prefix, ivec2(0, y), sum);
  for (int x = 0; x < size.x && x + 1 < out_.x; ++x) {
    const vec4 v = texelFetch(sampler2D(picture, nearestClamp), ivec2(x, y), 0) - carry;
    const vec4 next = sum + v;
    carry = (next - sum) - v;
    sum = next;
    imageStore(prefix, ivec2(x + 1, y), sum);
  }
}
