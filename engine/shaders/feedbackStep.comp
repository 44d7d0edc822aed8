// feedbackStep: one pass around the feedback loop. In the Camera style the
// loop is a camera pointed at its own monitor: the previous picture comes
// back zoomed, turned and moved about the centre (black beyond the
// monitor's edge), a little out of focus, its hue turned by a step and its
// level changed by the loop's gain, clipping as camera and monitor do, and
// meets the current picture in the mixer, where the source's brighter
// parts are keyed over it by `key`. In the Edge Flow style the picture's
// edges paint into a flow that drifts, curls, diffuses and fades like ink
// in water, over the dimmed picture. Motion smear carries the trail along
// with whatever moved since the last frame.
// texture 0 current sampled
// texture 1 stepped write
// texture 2 motion sampled
// texture 3 currentTexels read
// texture 4 previousTexels read
// texture 7 previous sampled
// buffer 0 u FeedbackUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/noise.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D current;
layout(set = 0, binding = 1) uniform writeonly image2D stepped;
layout(set = 0, binding = 2) uniform texture2D motion;
// The current picture again, for the reads at its own texels: a software
// device loads an image's texel several times as cheaply as it samples one.
layout(set = 0, binding = 3, rgba32f) uniform readonly image2D currentTexels;
layout(set = 0, binding = 4, rgba32f) uniform readonly image2D previousTexels;
layout(set = 0, binding = 7) uniform texture2D previous;
OV_RECORD(FeedbackUniforms);

#include "orvelune/feedback.glsl"

const uint kEdgeFlow = 1u;
const uint kOriginal = 0u, kMix = 1u, kLighten = 2u, kScreen = 3u, kAdd = 4u, kOver = 5u;

// A pipeline built for a look has one of the two mixes and each path its
// record takes; the kernel's own has both and asks its record.
bool forALook() { return !(featureOn(kFeedbackTrail) && featureOn(kFeedbackLoop)); }

// A picture at uv; nothing beyond the monitor's edge.
vec3 pictureAt(texture2D picture, vec2 uv) {
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return vec3(0.0);
  return texture(sampler2D(picture, linearClamp), uv).rgb;
}

// A defocused look at a picture: a disc of `radius` picture heights,
// sampled on two rings around the centre, eight taps at its edge and eight
// between them at half the radius. The directions are constants, which a
// software device's compiler would otherwise work out at every tap of
// every pixel.
const vec2 kDiscEdge[8] = vec2[](vec2(1.0, 0.0), vec2(0.70710678, 0.70710678), vec2(0.0, 1.0),
                                 vec2(-0.70710678, 0.70710678), vec2(-1.0, 0.0),
                                 vec2(-0.70710678, -0.70710678), vec2(0.0, -1.0),
                                 vec2(0.70710678, -0.70710678));
const vec2 kDiscMiddle[8] = vec2[](vec2(0.92387953, 0.38268343), vec2(0.38268343, 0.92387953),
                                   vec2(-0.38268343, 0.92387953), vec2(-0.92387953, 0.38268343),
                                   vec2(-0.92387953, -0.38268343), vec2(-0.38268343, -0.92387953),
                                   vec2(0.38268343, -0.92387953), vec2(0.92387953, -0.38268343));

// The disc's reach across and down, in the picture's width and height.
vec2 discReach(float radius) { return vec2(radius / max(u.aspect, 1e-3), radius); }

vec3 discAt(texture2D picture, vec2 uv, float radius) {
  if (!featureOn(kFeedbackDisc) || (!forALook() && radius <= 0.0)) return pictureAt(picture, uv);
  const vec2 reach = discReach(radius);
  vec3 sum = pictureAt(picture, uv);
  for (int k = 0; k < 8; ++k) {
    sum += pictureAt(picture, uv + kDiscEdge[k] * reach);
    sum += pictureAt(picture, uv + kDiscMiddle[k] * (0.5 * reach));
  }
  return sum / 17.0;
}

// Edge Flow's two discs in a pipeline built for a grid where they reach
// kFeedbackNearAcross texels across and kFeedbackNearDown down at most:
// their seventeen taps then share 6 × 5 texels, so each tap's bilinear
// weights are summed onto the block and each texel is loaded once for both
// pictures, instead of 34 samples. The kernel's own pipeline samples them,
// as it would run both.
const int kBlockAcross = 6, kBlockDown = 5;

// A tap's weights on the block's columns from `left`, as the sampler weighs
// the two texels about x (a place across the picture); none beyond its edge.
void addAcross(inout float across[kBlockAcross], float x, float width, float left) {
  const float at = x * width - 0.5;
  const float inside = float(x >= 0.0 && x <= 1.0);
  [[unroll]] for (int i = 0; i < kBlockAcross; ++i) across[i] += inside * max(0.0, 1.0 - abs(at - (left + float(i))));
}

// A row of taps at height y, weighing `across` along the block's rows from
// `top`.
void addRow(inout float weight[kBlockDown][kBlockAcross], float across[kBlockAcross], float y, float height,
            float top) {
  const float at = y * height - 0.5;
  const float inside = float(y >= 0.0 && y <= 1.0);
  [[unroll]] for (int j = 0; j < kBlockDown; ++j) {
    const float w = inside * max(0.0, 1.0 - abs(at - (top + float(j))));
    [[unroll]] for (int i = 0; i < kBlockAcross; ++i) weight[j][i] += w * across[i];
  }
}

// The tap rows of discAt: taps that share a height share their weights
// down. Each tap lies where discAt puts it.
void discsNear(vec2 uv, float radius, out vec3 previousDisc, out vec3 currentDisc) {
  const ivec2 size = imageSize(currentTexels);
  const vec2 texels = vec2(size);
  const vec2 reach = discReach(radius), middle = 0.5 * reach;
  const ivec2 corner = ivec2(floor((uv - reach) * texels - 0.5));
  const vec2 first = vec2(corner);
  float weight[kBlockDown][kBlockAcross];
  [[unroll]] for (int j = 0; j < kBlockDown; ++j) {
    [[unroll]] for (int i = 0; i < kBlockAcross; ++i) weight[j][i] = 0.0;
  }
  float across[kBlockAcross];
  // The centre, with the edge's taps level with it.
  [[unroll]] for (int i = 0; i < kBlockAcross; ++i) across[i] = 0.0;
  addAcross(across, uv.x, texels.x, first.x);
  addAcross(across, uv.x + kDiscEdge[0].x * reach.x, texels.x, first.x);
  addAcross(across, uv.x + kDiscEdge[4].x * reach.x, texels.x, first.x);
  addRow(weight, across, uv.y, texels.y, first.y);
  // Rows of two taps mirrored across, then the edge's top and bottom.
  const ivec2 pairs[6] = ivec2[](ivec2(1, 3), ivec2(5, 7), ivec2(0, 3), ivec2(1, 2), ivec2(4, 7), ivec2(5, 6));
  [[unroll]] for (int r = 0; r < 6; ++r) {
    const bool edge = r < 2;
    const vec2 a = edge ? kDiscEdge[pairs[r].x] * reach : kDiscMiddle[pairs[r].x] * middle;
    const vec2 b = edge ? kDiscEdge[pairs[r].y] * reach : kDiscMiddle[pairs[r].y] * middle;
    [[unroll]] for (int i = 0; i < kBlockAcross; ++i) across[i] = 0.0;
    addAcross(across, uv.x + a.x, texels.x, first.x);
    addAcross(across, uv.x + b.x, texels.x, first.x);
    addRow(weight, across, uv.y + a.y, texels.y, first.y);
  }
  [[unroll]] for (int k = 2; k <= 6; k += 4) {
    [[unroll]] for (int i = 0; i < kBlockAcross; ++i) across[i] = 0.0;
    addAcross(across, uv.x + kDiscEdge[k].x * reach.x, texels.x, first.x);
    addRow(weight, across, uv.y + kDiscEdge[k].y * reach.y, texels.y, first.y);
  }
  previousDisc = vec3(0.0);
  currentDisc = vec3(0.0);
  [[unroll]] for (int j = 0; j < kBlockDown; ++j) {
    [[unroll]] for (int i = 0; i < kBlockAcross; ++i) {
      const ivec2 t = clamp(corner + ivec2(i, j), ivec2(0), size - 1);
      previousDisc += weight[j][i] * imageLoad(previousTexels, t).rgb;
      currentDisc += weight[j][i] * imageLoad(currentTexels, t).rgb;
    }
  }
  previousDisc /= 17.0;
  currentDisc /= 17.0;
}

// How strongly the current picture has an edge at p: the gradient of its
// luma, against a threshold that falls as the edge detail rises.
float edgeAt(ivec2 p) {
  const ivec2 size = imageSize(currentTexels);
  float l[9];
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const ivec2 q = clamp(p + ivec2(i, j), ivec2(0), size - 1);
      l[(j + 1) * 3 + i + 1] = luma(imageLoad(currentTexels, q).rgb);
    }
  }
  const float gx = (l[2] + 2.0 * l[5] + l[8]) - (l[0] + 2.0 * l[3] + l[6]);
  const float gy = (l[6] + 2.0 * l[7] + l[8]) - (l[0] + 2.0 * l[1] + l[2]);
  const float threshold = mix(0.4, 0.03, clamp(u.edge, 0.0, 1.0));
  return smoothstep(threshold, 2.0 * threshold, length(vec2(gx, gy)));
}

// The turbulence: curlNoise's field, its four reads' lattice values hashed
// once. The reads lie a twentieth of a cell either side of x, so their
// corners all fall within the three by three lattice points from
// floor(x - e); each read picks its four, which keeps every value and sum
// as curlNoise has it.
struct Lattice {
  vec3 row0, row1, row2;  // three rows of three values from the first point
};

vec3 latticeRow(ivec2 a, int j, uint slice) {
  return vec3(hash01(uvec3(noiseCell(a + ivec2(0, j)), slice)), hash01(uvec3(noiseCell(a + ivec2(1, j)), slice)),
              hash01(uvec3(noiseCell(a + ivec2(2, j)), slice)));
}

Lattice latticeAt(ivec2 a, uint slice) {
  return Lattice(latticeRow(a, 0, slice), latticeRow(a, 1, slice), latticeRow(a, 2, slice));
}

// smoothNoise at x, whose cell is `cell` lattice steps from the lattice's
// first point (each 0 or 1).
float latticeNoise(Lattice l, vec2 x, ivec2 cell) {
  const vec2 f = fract(x);
  const vec2 w = f * f * (3.0 - 2.0 * f);
  const vec3 low = cell.y == 0 ? l.row0 : l.row1;
  const vec3 high = cell.y == 0 ? l.row1 : l.row2;
  const vec2 v0 = cell.x == 0 ? low.xy : low.yz;
  const vec2 v1 = cell.x == 0 ? high.xy : high.yz;
  return mix(mix(v0.x, v0.y, w.x), mix(v1.x, v1.y, w.x), w.y);
}

vec2 curlAt(vec3 x, uint seed) {
  const float e = 0.05;
  const float slice = floor(x.z);
  const float w = smoothstep(0.0, 1.0, x.z - slice);
  const uint s0 = hashU(uint(int(slice) + 0x40000) ^ seed);
  const uint s1 = hashU(uint(int(slice) + 0x40001) ^ seed);
  const vec2 right = x.xy + vec2(e, 0.0), left = x.xy - vec2(e, 0.0);
  const vec2 up = x.xy + vec2(0.0, e), down = x.xy - vec2(0.0, e);
  const ivec2 a = ivec2(floor(vec2(left.x, down.y)));
  const Lattice l0 = latticeAt(a, s0), l1 = latticeAt(a, s1);
  const ivec2 cellRight = ivec2(floor(right)) - a, cellLeft = ivec2(floor(left)) - a;
  const ivec2 cellUp = ivec2(floor(up)) - a, cellDown = ivec2(floor(down)) - a;
  const float dx = mix(latticeNoise(l0, right, cellRight), latticeNoise(l1, right, cellRight), w) -
                   mix(latticeNoise(l0, left, cellLeft), latticeNoise(l1, left, cellLeft), w);
  const float dy = mix(latticeNoise(l0, up, cellUp), latticeNoise(l1, up, cellUp), w) -
                   mix(latticeNoise(l0, down, cellDown), latticeNoise(l1, down, cellDown), w);
  return vec2(dy, -dx) / (2.0 * e);
}

vec3 blend(vec3 f, vec3 l, float amount) {
  switch (u.blendMode) {
    case kLighten: return max(f, amount * l);
    case kScreen: return 1.0 - (1.0 - f) * (1.0 - amount * l);
    case kAdd: return f + amount * l;
    case kOver: return mix(f, l, amount * smoothstep(0.01, 0.12, luma(l)));
    default: return mix(f, l, amount);
  }
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(stepped);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const vec2 uv = (vec2(p) + 0.5) / vec2(size);
  // The current picture is on the step's own grid.
  const vec3 f = imageLoad(currentTexels, p).rgb;
  const bool edgeFlow = featureOn(kFeedbackEdgeFlow) && u.style == kEdgeFlow;
  // Edge Flow's own mix, or the loop through the mixer.
  const bool trail = pathOn(kFeedbackTrail, kFeedbackLoop, edgeFlow && u.blendMode == kOriginal);
  const float seconds = u.step / 30.0;  // one frame

  // Where this point's light was one pass ago, in picture heights about
  // the centre so that turns stay round.
  const vec2 shape = vec2(max(u.aspect, 1e-3), 1.0);
  vec2 q = (uv - 0.5) * shape;
  q = mat2(u.rotateCos, -u.rotateSin, u.rotateSin, u.rotateCos) * q * u.zoomInverse;
  q -= vec2(u.offsetX * shape.x, -u.offsetY);
  if (edgeFlow) {
    // The drift, broken into gusts when it is not smooth, and the curl
    // of the turbulence.
    if (featureOn(kFeedbackDrift)) {
      float gust = 1.0;
      if (featureOn(kFeedbackGusts)) gust = mix(2.0 * smoothNoise(vec3(q * 2.5, u.time * 0.3), 11u), 1.0, u.driftSmooth);
      q -= vec2(u.driftX, u.driftY) * seconds * gust;
    }
    if (featureOn(kFeedbackCurl)) q -= u.flow * curlAt(vec3(q * 3.0, u.time * 0.25), 23u) * seconds * 0.08;
  }
  vec2 from = q / shape + 0.5;
  if (featureOn(kFeedbackMotion) && u.motion > 0.0) from -= texture(sampler2D(motion, linearClamp), uv).rg * u.motion;

  const float radius = edgeFlow ? u.diffuse * sqrt(max(u.step, 0.0)) : u.focus;
  const float fade = edgeFlow ? pow(max(1.0 - u.fade, 0.0), u.step) : 1.0;
  // A key on an unkeyed loop: the loop shows only where the picture is
  // keyed.
  const float amount = u.amount * keyMatte(f);
  const vec3 fm = toMixDomain(f);
  vec3 mixed;
  if (trail) {
    // The picture dims under the flow, which is what the loop added to it
    // last frame (the previous picture less the dimmed source under it),
    // carried along, faded and hue-stepped; new edges paint into it.
    const float under = 1.0 - 0.5 * u.amount;
    vec3 trail = vec3(0.0);
    if (u.amount > 1e-3) {
      vec3 previousDisc, currentDisc;
      if (featureOn(kFeedbackDisc) && featureOn(kFeedbackDiscNear) && !featureOn(kFeedbackDiscTaps)) {
        discsNear(from, radius, previousDisc, currentDisc);
      } else {
        previousDisc = discAt(previous, from, radius);
        currentDisc = discAt(current, from, radius);
      }
      trail = toMixDomain(previousDisc) - under * toMixDomain(currentDisc);
      trail = max(trail, 0.0) / u.amount;
    }
    trail = max(turnHue(trail, u.hueCos, u.hueSin) * (u.gain * fade), 0.0);
    const vec3 edges = toMixDomain(0.6 * f * edgeAt(p));
    mixed = (1.0 - 0.5 * amount) * fm + amount * min(max(trail, edges), vec3(4.0));
  } else {
    vec3 loop = discAt(previous, from, radius) * fade;
    loop = turnHue(loop, u.hueCos, u.hueSin) * u.gain;
    if (u.invert != 0u) loop = 1.0 - loop;
    loop = clamp(loop, -0.1, 1.2);
    // New edges paint over the flow.
    if (edgeFlow) loop = max(loop, f * edgeAt(p) * (1.0 + u.edge));
    mixed = blend(fm, toMixDomain(loop), amount);
  }
  // A luma key over the loop: the more `key`, the deeper into the
  // picture's shadows the source covers the loop.
  if (featureOn(kFeedbackKey) && u.key > 0.0) mixed = mix(mixed, fm, smoothstep(0.95 - u.key, 1.05 - u.key, luma(f)));
  vec3 result = fromMixDomain(mixed);
  // Frame blend: some of the previous frame, unmoved.
  if (trail && featureOn(kFeedbackBlend)) result = mix(result, pictureAt(previous, uv), u.blend);
  OV_STORE(stepped, p, vec4(result, 1.0));
}
