// cameraLens: a camera filming the screen. Each output pixel is a ray
// through the camera's lens: bent by its distortion (lensBulge about its own
// centre, barrel when positive), narrowed by its zoom towards where it aims,
// and meeting the screen plane in perspective when the camera is turned
// (cameraAngle) so the nearer side looks larger. Away from the focus the
// lens blurs into discs (shaped by lensAspect): by distance from the focus
// zone, more towards the corners on a curved field, more where the turned
// screen lies nearer or farther than the focus, or wherever a focus mask
// says the picture is not sharp. Bright parts weigh more in the blur so they
// open into distinct discs (bokeh highlights). The blur is done in linear
// light.
//   lensPass 0: the final pass, gathering the blur from the picture (or
//               the fast path's pyramid at 3 and 4);
//   lensPass 1, 3: prepares the picture for the accurate path's row sums or
//               the fast path's pyramid: linear light weighted by its
//               highlights, the weight in alpha;
//   lensPass 2: the final pass of the accurate path: exact discs from the
//               row sums at 3.
// texture 0 picture sampled
// texture 1 destination write
// texture 3 halfPicture sampled
// texture 4 quarterPicture sampled
// texture 7 source sampled
// texture 16 focusMask sampled
// buffer 0 u TubeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(set = 0, binding = 3) uniform texture2D halfPicture;
layout(set = 0, binding = 4) uniform texture2D quarterPicture;
layout(set = 0, binding = 7) uniform texture2D source;
layout(set = 0, binding = 16) uniform texture2D focusMask;
OV_RECORD(TubeUniforms);

#include "orvelune/tube_face.glsl"
#include "orvelune/tube_finish.glsl"
#include "orvelune/focus_mask.glsl"

// The lens's focal length, in picture heights: a moderate tele lens that
// sees the screen from twice its height.
const float kFocal = 2.0;

// ---- light and its weight ---------------------------------------------------

// What is below black counts as black. Decoding sRGB from the clamped value
// gives the same light without the sign's handling, which a software device
// works out for every channel of every tap.
float srgbLight(float v) {
  const float a = max(v, 0.0);
  return a <= 0.04045 ? a / 12.92 : pow((a + 0.055) / 1.055, 2.4);
}

vec3 linearAt(texture2D t, vec2 uv) {
  const vec3 c = texture(sampler2D(t, linearClamp), uv).rgb;
  if (fixedTransfer(u.transfer) == 0u) return vec3(srgbLight(c.r), srgbLight(c.g), srgbLight(c.b));
  return max(decodeTransfer(c, fixedTransfer(u.transfer)), 0.0);
}

// How much a colour weighs in the blur: highlights more, so they open into
// bright discs rather than melt into their surroundings.
float highlightWeight(vec3 c) {
  if (!featureOn(kLensHighlights)) return 1.0;
  const float l = luma(c);
  return 1.0 + u.lensHighlights * (smoothstep(0.5, 1.0, l) + max(l - 1.0, 0.0));
}

// ---- where the camera looks -------------------------------------------------

mat3 cameraTurn() {
  if (!featureOn(kLensTurned)) return mat3(1.0);
  const float cx = cos(u.cameraAngleX), sx = sin(u.cameraAngleX);
  const float cy = cos(u.cameraAngleY), sy = sin(u.cameraAngleY);
  const mat3 yaw = mat3(cx, 0.0, -sx, 0.0, 1.0, 0.0, sx, 0.0, cx);
  const mat3 pitch = mat3(1.0, 0.0, 0.0, 0.0, cy, sy, 0.0, -sy, cy);
  return yaw * pitch;
}

// The point of the screen (picture heights from its centre, y down) seen at
// image point c (the same units, before the zoom), and the ray's length
// relative to the distance of the screen's centre; false when the ray
// misses the screen's plane.
bool screenPoint(vec2 c, out vec2 s, out float depth) {
  const float zoom = max(u.cameraZoom, 1.0);
  const vec2 aim = vec2(u.cameraAimX * 0.5 * u.aspect, -u.cameraAimY * 0.5) * (1.0 - 1.0 / zoom);
  const mat3 turn = cameraTurn();
  const vec3 eye = vec3(aim, 0.0) - turn * vec3(0.0, 0.0, kFocal);
  const vec3 ray = turn * vec3(c / zoom, kFocal);
  if (ray.z <= 1e-4) return false;
  depth = -eye.z / ray.z;
  s = eye.xy + depth * ray.xy;
  return true;
}

// Image point c after the lens's own distortion about its warp centre.
vec2 lensWarp(vec2 c) {
  if (!featureOn(kLensBulge) || u.lensBulge == 0.0) return c;
  const vec2 centre = vec2(u.lensBulgeX * 0.5 * u.aspect, -u.lensBulgeY * 0.5);
  const vec2 d = c - centre;
  const float s = length(d) / max(u.lensBulgeRadius, 1e-3);
  return centre + d * (1.0 - 0.35 * u.lensBulge * exp(-s * s));
}

// ---- the blur ------------------------------------------------------------------

// The circle of confusion in output pixels at image point c (0 in focus).
float blurRadius(vec2 c, vec2 uv, float depth) {
  if (!featureOn(kLensBlur) || u.lensBlur <= 0.0) return 0.0;
  float out_ = 0.0;
  if (pathOn(kLensFocusMask, kLensFocusZone, u.focusMaskOn != 0u)) {
    float m = focusMaskValue(focusMask, uv, vec4(u.focusMaskX, u.focusMaskY, u.focusMaskWidth, u.focusMaskHeight),
                             u.focusMaskAlphaOnly != 0u, u.focusMaskFlipY != 0u);
    if (u.focusMaskInvert != 0u) m = 1.0 - m;
    out_ = 1.0 - m;
  } else {
    const vec2 focus = vec2(u.lensFocusX * 0.5 * u.aspect, -u.lensFocusY * 0.5);
    const float zone = max(length(c - focus) - 0.5 * u.lensFocusWidth, 0.0);
    out_ = zone / max(u.lensFocusFalloff, 0.01);
    // A curved field: the corners leave the focus first.
    out_ += u.lensFieldCurve * radial2(c);
    // A turned screen lies nearer on one side: only one depth is sharp.
    vec2 s;
    float focusDepth;
    if (screenPoint(focus, s, focusDepth)) out_ += 6.0 * abs(depth / focusDepth - 1.0);
  }
  return u.lensBlur * clamp(out_, 0.0, 1.0);
}

vec2 pictureSize() { return vec2(textureSize(sampler2D(picture, nearestClamp), 0)); }

// The disc's shape: stretched up and down by lensAspect, of the same area.
vec2 discScale() { return vec2(inversesqrt(max(u.lensAspect, 0.05)), sqrt(max(u.lensAspect, 0.05))); }

// Linear light over a disc of `radius` picture pixels about uv, gathered in
// a golden-angle spiral turned per pixel so that its pattern reads as
// grain, not as rings. `t` holds prepared light (weighted, weight in alpha)
// when `prepared`, else the picture itself.
// Each tap's direction is the one before turned by the golden angle, and
// what does not change from tap to tap is worked out before the loop: a
// software device's compiler moves nothing out of a loop itself, and works
// out a sine and a cosine slowly.
vec3 gather(texture2D t, bool prepared, vec2 uv, float radius, uvec2 pixel) {
  const vec2 reach = radius * discScale() / pictureSize();
  // A disc of no radius is one tap at its centre.
  const int taps = radius <= 0.0 ? 1 : clamp(int(3.0 * radius), 12, 128);
  const float perTap = 1.0 / float(taps);
  const float turn = 2.0 * kPi * hash01(uvec3(pixel, 0x1e45u));
  const vec2 golden = vec2(cos(2.3999632), sin(2.3999632));
  vec2 direction = vec2(cos(turn), sin(turn));
  vec3 sum = vec3(0.0);
  float weights = 0.0;
  for (int i = 0; i < taps; ++i) {
    const vec2 at = uv + sqrt((float(i) + 0.5) * perTap) * direction * reach;
    direction = vec2(direction.x * golden.x - direction.y * golden.y,
                     direction.x * golden.y + direction.y * golden.x);
    if (prepared) {
      const vec4 p = texture(sampler2D(t, linearClamp), at);
      sum += p.rgb;
      weights += p.a;
    } else {
      const vec3 c = linearAt(t, at);
      const float w = highlightWeight(c);
      sum += w * c;
      weights += w;
    }
  }
  return sum / max(weights, 1e-6);
}

// The exact disc from row sums: each row's run inside the disc in two reads.
vec3 discFromRows(vec2 uv, float radius) {
  const vec2 size = pictureSize();
  const vec2 centre = uv * size;
  const vec2 reach = radius * discScale();
  const int rows = min(int(ceil(reach.y)), 256);
  const float width = size.x + 1.0;
  vec4 sum = vec4(0.0);
  for (int dy = -rows; dy <= rows; ++dy) {
    const float y = floor(centre.y) + float(dy);
    if (y < 0.0 || y >= size.y) continue;
    const float v = (y + 0.5 - centre.y) / reach.y;
    const float half_ = reach.x * sqrt(max(1.0 - v * v, 0.0));
    if (half_ <= 0.0) continue;
    const float x0 = clamp(centre.x - half_, 0.0, size.x), x1 = clamp(centre.x + half_, 0.0, size.x);
    const float row = (y + 0.5) / size.y;
    sum += texture(sampler2D(halfPicture, linearClamp), vec2((x1 + 0.5) / width, row)) -
           texture(sampler2D(halfPicture, linearClamp), vec2((x0 + 0.5) / width, row));
  }
  if (sum.a <= 1e-6) return linearAt(picture, uv);
  return max(sum.rgb / sum.a, 0.0);
}

// Which of the final pass's blurs runs: the one path a pipeline is built
// for, or the record's choice where it has them all.
bool blurPath(uint path, bool chosen) {
  return featureOn(path) && ((kFeatures & (kLensDirect | kLensPyramid | kLensRows)) == path || chosen);
}

// The fast path's blur: from the picture while the disc is small, from the
// pyramid's levels (texels of L/2 and L pixels) as it grows.
vec3 blurred(vec2 uv, float radius, uvec2 pixel) {
  const float level = 4.0 * floor(u.lensLevel);
  const bool rows = blurPath(kLensRows, u.lensPass == 2u);
  const bool pyramid = blurPath(kLensPyramid, u.lensPass != 2u && u.lensBlur > 4.0 * u.lensLevel && !(level <= 0.0));
  const bool direct = !rows && !pyramid;
  // A disc under half a pixel is the pixel's own texel, which a gather that
  // weighs nothing reads as one tap at its centre.
  if (direct && !featureOn(kLensHighlights)) return gather(picture, false, uv, radius < 0.5 ? 0.0 : radius, pixel);
  if (radius < 0.5) return linearAt(picture, uv);
  if (rows) return discFromRows(uv, radius);
  if (direct) return gather(picture, false, uv, radius, pixel);
  const bool prepared = u.lensHighlights > 0.0;
  if (radius < 0.5 * level) {
    const vec3 fine = gather(picture, false, uv, radius, pixel);
    const vec3 coarse = gather(halfPicture, prepared, uv, radius, pixel);
    return mix(fine, coarse, smoothstep(0.25 * level, 0.5 * level, radius));
  }
  const vec3 coarse = gather(halfPicture, prepared, uv, radius, pixel);
  const vec3 coarsest = gather(quarterPicture, prepared, uv, radius, pixel);
  return mix(coarse, coarsest, smoothstep(0.5 * level, level, radius));
}

void main() {
  OV_READ_RECORD();
#ifdef OV_FRAGMENT
  // Drawn over the pixels the threads store to, from where they start.
  const uvec2 t = OV_INVOCATION.xy - (u.viewport != 0u ? uvec2(0u) : uvec2(u.originX, u.originY));
#else
  const uvec2 t = gl_GlobalInvocationID.xy;
#endif
  if (t.x >= u.regionWidth || t.y >= u.regionHeight) OV_SKIP;
  const uvec2 pixel = uvec2(u.originX, u.originY) + t;
  const uvec2 at = u.viewport != 0u ? t : pixel;
  if (any(greaterThanEqual(at, uvec2(imageSize(destination))))) OV_SKIP;

  // A pipeline built for the passes that prepare the picture blurs nothing.
  const bool blurs = (kFeatures & (kLensDirect | kLensPyramid | kLensRows)) != 0u;
  if (featureOn(kLensPrepare) && (!blurs || u.lensPass == 1u || u.lensPass == 3u)) {
    const vec3 c = linearAt(picture, (vec2(pixel) + 0.5) / pictureSize());
    const float w = highlightWeight(c);
    OV_STORE(destination, ivec2(at), vec4(c * w, w));
    return;
  }

  // The image point of this pixel, picture heights from the centre, y down.
  const vec2 uv = (vec2(pixel) + 0.5) / outputSize();
  vec2 up = uv;
  if (u.rowZeroIsBottom != 0u) up.y = 1.0 - up.y;
  const vec2 c = (up - 0.5) * vec2(u.aspect, 1.0);
  vec2 s;
  float depth;
  vec3 light = vec3(0.0);
  if (screenPoint(lensWarp(c), s, depth)) {
    vec2 seen = s / vec2(u.aspect, 1.0) + 0.5;
    if (all(greaterThanEqual(seen, vec2(0.0))) && all(lessThanEqual(seen, vec2(1.0)))) {
      if (u.rowZeroIsBottom != 0u) seen.y = 1.0 - seen.y;
      // The blur is sized on the image; on the screen it covers less when
      // zoomed in and more where the screen lies farther away.
      if (featureOn(kLensBlur)) {
        const float radius = blurRadius(c, uv, depth) * depth / max(u.cameraZoom, 1.0);
        light = blurred(seen, radius, pixel);
      } else {
        // In focus everywhere: the transfer decoded and encoded again gives
        // the picture back, less what is below black.
        light = max(texture(sampler2D(picture, linearClamp), seen).rgb, 0.0);
      }
    }
  }
  const vec3 colour = featureOn(kLensBlur) ? encodeTransfer(light, fixedTransfer(u.transfer)) : light;
  OV_STORE(destination, ivec2(at), vec4(mixWithSource(colour, pixel), 1.0));
}
