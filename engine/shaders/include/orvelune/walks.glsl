// Filters that walk their taps one sample at a time get their Gaussian
// weights and their subcarrier's cosine and sine by recurrence, a couple of
// products a tap instead of an exp, a cos and a sin. Walk outwards from the
// centre, so that the weights only ever shrink.
#ifndef ORVELUNE_WALKS_GLSL
#define ORVELUNE_WALKS_GLSL

// exp(-0.5 d² / sigma²) at d = d0, d0 + dir, d0 + 2 dir, … (dir ±1).
struct GaussianWalk {
  float weight, ratio, q;
};

GaussianWalk gaussianWalk(float d0, float sigma, float dir) {
  const float a = 0.5 / (sigma * sigma);
  return GaussianWalk(exp(-a * d0 * d0), exp(-a * (2.0 * d0 * dir + 1.0)), exp(-2.0 * a));
}

float nextWeight(inout GaussianWalk g) {
  const float w = g.weight;
  g.weight *= g.ratio;
  g.ratio *= g.q;
  return w;
}

// (cos, sin) of 2π t at t = t0, t0 + step, t0 + 2 step, …
struct PhaseWalk {
  vec2 cs, step;
};

PhaseWalk phaseWalk(float t0, float step) {
  const float a = 6.283185307179586 * fract(t0), b = 6.283185307179586 * step;
  return PhaseWalk(vec2(cos(a), sin(a)), vec2(cos(b), sin(b)));
}

vec2 nextPhase(inout PhaseWalk p) {
  const vec2 v = p.cs;
  p.cs = vec2(v.x * p.step.x - v.y * p.step.y, v.y * p.step.x + v.x * p.step.y);
  return v;
}

#endif
