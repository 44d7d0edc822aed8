// edgeBlurComposite: the border that Extend or Mirror draws around the
// screen, blurred the more the farther it lies from the glass (reaching
// edgeBlur pixels over edgeBlurRamp picture heights), as if it were out of
// a camera's focus. The blur comes from a pyramid of the picture, each
// level half the size of the one before, blended between levels.
// texture 0 picture
// texture 1 outputPicture write
// texture 20 levels[7] sampled
// buffer 0 u TubeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/sampling.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 20) uniform texture2D levels[7];
OV_RECORD(TubeUniforms);

#include "orvelune/tube_face.glsl"

// Level k enlarged to the output by cubic B-spline, at pixel p.
vec4 level(int k, ivec2 p, vec2 size) {
  switch (k) {
    case 0: return bsplineAt(levels[0], p, size);
    case 1: return bsplineAt(levels[1], p, size);
    case 2: return bsplineAt(levels[2], p, size);
    case 3: return bsplineAt(levels[3], p, size);
    case 4: return bsplineAt(levels[4], p, size);
    case 5: return bsplineAt(levels[5], p, size);
    default: return bsplineAt(levels[6], p, size);
  }
}

void main() {
  OV_READ_RECORD();
  const uvec2 t = gl_GlobalInvocationID.xy;
  if (t.x >= u.regionWidth || t.y >= u.regionHeight) return;
  const uvec2 pixel = uvec2(u.originX, u.originY) + t;
  const uvec2 at = u.viewport != 0u ? t : pixel;
  if (any(greaterThanEqual(at, uvec2(imageSize(outputPicture))))) return;
  const ivec2 size = textureSize(sampler2D(picture, nearestClamp), 0);
  const vec4 sharp = texelFetch(sampler2D(picture, nearestClamp), min(ivec2(pixel), size - 1), 0);

  const FacePoint f = facePoint(vec2(pixel) + 0.5);
  const float beyond = faceDistance(f.q, faceHalfSize(), u.cornerRadius);
  const float blur = u.edgeBlur * smoothstep(0.0, max(u.edgeBlurRamp, 1e-3), beyond);
  if (blur <= 0.0 || u.edgeBlurLevels == 0u) {
    imageStore(outputPicture, ivec2(at), sharp);
    return;
  }
  // Level k blurs over about 2^(k+1) pixels.
  const float top = float(u.edgeBlurLevels - 1u);
  const float scale = clamp(log2(max(blur, 1.0)) - 1.0, -1.0, top);
  vec4 c;
  if (scale < 0.0) {
    c = mix(sharp, level(0, ivec2(pixel), vec2(size)), clamp(blur / 2.0, 0.0, 1.0));
  } else {
    const int k = int(floor(scale));
    c = mix(level(k, ivec2(pixel), vec2(size)), level(min(k + 1, int(top)), ivec2(pixel), vec2(size)),
            scale - float(k));
  }
  imageStore(outputPicture, ivec2(at), vec4(c.rgb, 1.0));
}
