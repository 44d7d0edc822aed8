// splatVertex: the scan processor's beam, one rectangle for each chunk of
// steps that splatSegments followed along a traced line: the rectangle its
// lit steps reach. The fragment stage gets its place in picture heights and
// the chunk's steps, which it reads as flat inputs for nothing where a
// software device loads a texel lane by lane.
// texture 0 segments read
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "orvelune/uniforms.glsl.h"
#include "orvelune/splat.glsl.h"

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D segments;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { SplatUniforms u; };

layout(location = 0) out vec2 place;
layout(location = 1) flat out vec4 steps[4 * kSplatChunk];

void main() {
  const ivec2 first = splatChunkTexel(gl_InstanceIndex);
  const vec4 box = imageLoad(segments, first);
  place = vec2(0.0);
  [[unroll]] for (int i = 0; i < 4 * kSplatChunk; ++i) steps[i] = vec4(0.0);
  if (!(box.x <= box.z)) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);  // nothing of the chunk is lit
    return;
  }
  [[unroll]] for (int i = 0; i < 4 * kSplatChunk; ++i) steps[i] = imageLoad(segments, first + ivec2(1 + i, 0));
  // A hair wider than the steps reach: their rectangle is exact.
  const vec2 margin = 0.01 * vec2(u.aspect / float(max(u.outputWidth, 1u)), u.pixelPH);
  const vec2 corner = vec2(gl_VertexIndex & 1, gl_VertexIndex >> 1);
  place = mix(box.xy - margin, box.zw + margin, corner);
  gl_Position = vec4(2.0 * place.x / u.aspect - 1.0, 2.0 * place.y - 1.0, 0.0, 1.0);
}
