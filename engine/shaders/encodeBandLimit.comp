// encodeBandLimit: the encoder's filters before modulation. The luma
// prefilter takes the subcarrier frequency out of the luma (a box over one
// subcarrier period, or a least-squares notch that removes the best-fitting
// cosine at the subcarrier), so that fine detail does not turn into false
// colour; broadcast NTSC then narrows I and Q to their own bandwidths.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(AnalogUniforms);

const uint kBoxPrefilter = 1u;

vec3 at(int x, int y) {
  return imageLoad(inputPicture, ivec2(clamp(x, 0, int(u.gridWidth) - 1), y)).rgb;
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) return;
  const vec3 source = at(p.x, p.y);
  vec3 c = source;

  if (u.lumaPrefilter != 0u) {
    const float y = luma(source);
    float filtered;
    if (u.lumaPrefilter == kBoxPrefilter) {
      const int n = max(1, int(round(0.5 / u.cyclesPerSample)));
      float sum = 0.0;
      for (int k = -n; k <= n; ++k) sum += (abs(k) == n ? 0.5 : 1.0) * luma(at(p.x + k, p.y));
      filtered = sum / float(2 * n);
    } else {
      const int r = min(int(ceil(0.4417 * u.sampleMHz)), 32);
      const float sigma = 0.14723335 * u.sampleMHz;
      const float omega = 6.283185307179586 * u.cyclesPerSample;
      float g = 0.0, gc = 0.0, gcc = 0.0, gy = 0.0, gcy = 0.0;
      for (int k = -r; k <= r; ++k) {
        const float w = exp(-0.5 * float(k * k) / (sigma * sigma));
        const float cs = cos(omega * float(k));
        const float yk = luma(at(p.x + k, p.y));
        g += w;
        gc += w * cs;
        gcc += w * cs * cs;
        gy += w * yk;
        gcy += w * cs * yk;
      }
      const float beta = 2.0 * gc / g;
      const float amplitude = (2.0 * gcy - beta * gy) / (2.0 * gcc - beta * gc);
      filtered = y - amplitude;
    }
    c += filtered - y;
  }

  if (u.encodeRadius != 0u && u.pal == 0u) {
    const int r = int(u.encodeRadius);
    float sumI = 0.0, sumQ = 0.0, weightI = 0.0, weightQ = 0.0;
    for (int k = -r; k <= r; ++k) {
      const vec3 yiq = toYIQ(at(p.x + k, p.y));
      const float wi = exp(-0.5 * float(k * k) / (u.encodeSigmaI * u.encodeSigmaI));
      const float wq = exp(-0.5 * float(k * k) / (u.encodeSigmaQ * u.encodeSigmaQ));
      sumI += wi * yiq.y;
      sumQ += wq * yiq.z;
      weightI += wi;
      weightQ += wq;
    }
    const vec3 yiq = toYIQ(source);
    const float dI = sumI / weightI - yiq.y, dQ = sumQ / weightQ - yiq.z;
    c += vec3(0.956 * dI + 0.619 * dQ, -0.272 * dI - 0.647 * dQ, -1.106 * dI + 1.703 * dQ);
  }
  imageStore(outputPicture, p, vec4(c, 1.0));
}
