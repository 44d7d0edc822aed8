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
layout(set = 0, binding = 7) uniform texture2D previous;
OV_RECORD(FeedbackUniforms);

#include "orvelune/feedback.glsl"

const uint kEdgeFlow = 1u;
const uint kOriginal = 0u, kMix = 1u, kLighten = 2u, kScreen = 3u, kAdd = 4u, kOver = 5u;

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

vec3 discAt(texture2D picture, vec2 uv, float radius) {
  if (!featureOn(kFeedbackDisc) || radius <= 0.0) return pictureAt(picture, uv);
  const vec2 reach = vec2(radius / max(u.aspect, 1e-3), radius);
  vec3 sum = pictureAt(picture, uv);
  for (int k = 0; k < 8; ++k) {
    sum += pictureAt(picture, uv + kDiscEdge[k] * reach);
    sum += pictureAt(picture, uv + kDiscMiddle[k] * (0.5 * reach));
  }
  return sum / 17.0;
}

// How strongly the current picture has an edge at p: the gradient of its
// luma, against a threshold that falls as the edge detail rises.
float edgeAt(ivec2 p) {
  const ivec2 size = textureSize(sampler2D(current, nearestClamp), 0);
  float l[9];
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const ivec2 q = clamp(p + ivec2(i, j), ivec2(0), size - 1);
      l[(j + 1) * 3 + i + 1] = luma(texelFetch(sampler2D(current, nearestClamp), q, 0).rgb);
    }
  }
  const float gx = (l[2] + 2.0 * l[5] + l[8]) - (l[0] + 2.0 * l[3] + l[6]);
  const float gy = (l[6] + 2.0 * l[7] + l[8]) - (l[0] + 2.0 * l[1] + l[2]);
  const float threshold = mix(0.4, 0.03, clamp(u.edge, 0.0, 1.0));
  return smoothstep(threshold, 2.0 * threshold, length(vec2(gx, gy)));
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
  const vec3 f = texture(sampler2D(current, nearestClamp), uv).rgb;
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
      const float gust = mix(2.0 * smoothNoise(vec3(q * 2.5, u.time * 0.3), 11u), 1.0, u.driftSmooth);
      q -= vec2(u.driftX, u.driftY) * seconds * gust;
    }
    if (featureOn(kFeedbackCurl)) q -= u.flow * curlNoise(vec3(q * 3.0, u.time * 0.25), 23u) * seconds * 0.08;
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
      trail = toMixDomain(discAt(previous, from, radius)) -
              under * toMixDomain(discAt(current, from, radius));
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
  if (trail) result = mix(result, pictureAt(previous, uv), u.blend);
  OV_STORE(stepped, p, vec4(result, 1.0));
}
