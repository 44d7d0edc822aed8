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
#include "orvelune/bspline.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 20) uniform texture2D levels[7];
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { TubeUniforms u; };

#include "orvelune/tube_face.glsl"

vec4 level(int k, vec2 uv) {
  switch (k) {
    case 0: return bsplineSample(levels[0], uv);
    case 1: return bsplineSample(levels[1], uv);
    case 2: return bsplineSample(levels[2], uv);
    case 3: return bsplineSample(levels[3], uv);
    case 4: return bsplineSample(levels[4], uv);
    case 5: return bsplineSample(levels[5], uv);
    default: return bsplineSample(levels[6], uv);
  }
}

void main() {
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
  const vec2 uv = (vec2(pixel) + 0.5) / vec2(size);
  const float top = float(u.edgeBlurLevels - 1u);
  const float scale = clamp(log2(max(blur, 1.0)) - 1.0, -1.0, top);
  vec4 c;
  if (scale < 0.0) {
    c = mix(sharp, level(0, uv), clamp(blur / 2.0, 0.0, 1.0));
  } else {
    const int k = int(floor(scale));
    c = mix(level(k, uv), level(min(k + 1, int(top)), uv), scale - float(k));
  }
  imageStore(outputPicture, ivec2(at), vec4(c.rgb, 1.0));
}
