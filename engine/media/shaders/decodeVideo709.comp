// decodeVideo709: 10-bit video-range 4:2:0 Y'CbCr in Rec. 709 to RGB, one
// thread per picture pixel. The samples keep the Rec. 709 transfer (no
// linearisation), as 8-bit pictures arrive, and are clipped to 0…1. A
// software device draws the picture through the fragment twin.
// texture 0 luma sampled (R16Unorm, samples in the high 10 bits)
// texture 1 chroma sampled (RG16Unorm, half size, filtered)
// texture 2 rgb write (RGBA16Float)
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D luma;
layout(set = 0, binding = 1) uniform texture2D chroma;
layout(set = 0, binding = 2) uniform writeonly image2D rgb;

// A 16-bit unorm word holding a 10-bit code in its top bits, as the code.
float code10(float unorm) { return unorm * 65535.0 / 64.0; }

void main() {
  const ivec2 pixel = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(rgb);
  if (any(greaterThanEqual(pixel, size))) OV_SKIP;

  const float y = (code10(texelFetch(sampler2D(luma, nearestClamp), pixel, 0).r) - 64.0) / 876.0;
  // The chroma plane covers the picture at half resolution; sampling at the
  // pixel's centre in normalised coordinates interpolates between its samples.
  const vec2 at = (vec2(pixel) + 0.5) / vec2(size);
  const vec2 c = texture(sampler2D(chroma, linearClamp), at).rg;
  const float cb = (code10(c.x) - 512.0) / 896.0;
  const float cr = (code10(c.y) - 512.0) / 896.0;

  const vec3 colour = vec3(y + 1.5748 * cr,
                           y - 0.187324 * cb - 0.468124 * cr,
                           y + 1.8556 * cb);
  OV_STORE(rgb, pixel, vec4(clamp(colour, 0.0, 1.0), 1.0));
}
