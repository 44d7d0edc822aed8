// splatFragment: the light of one beam step: a Gaussian spot swept along its
// segment, the integral of the spot along the sweep (error functions), its
// colour running from one sample's to the next. Adds up with its neighbours.
#version 450

layout(location = 0) in vec2 centre;
layout(location = 1) flat in vec3 colourFrom;
layout(location = 2) flat in vec3 colourTo;
layout(location = 3) flat in float variance;
layout(location = 4) flat in float segment;
layout(location = 5) flat in float weight;
layout(location = 0) out vec4 light;

float erfApprox(float x) {
  const float t = 1.0 / (1.0 + 0.3275911 * abs(x));
  const float y = 1.0 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 +
                  t * (-1.453152027 + t * 1.061405429)))) * exp(-x * x);
  return x < 0.0 ? -y : y;
}

void main() {
  const float sigma = sqrt(variance);
  const float across = exp(-0.5 * centre.y * centre.y / variance) / (sigma * 2.5066283);
  float along;
  if (segment > 1e-3 * sigma) {
    const float k = 0.70710678 / sigma;
    along = 0.5 * (erfApprox((segment - centre.x) * k) - erfApprox(-centre.x * k)) / segment;
  } else {
    along = exp(-0.5 * centre.x * centre.x / variance) / (sigma * 2.5066283);
  }
  const vec3 colour = mix(colourFrom, colourTo, clamp(centre.x / max(segment, 1e-6), 0.0, 1.0));
  const float amount = weight * across * along;
  light = vec4(colour * amount, amount);
}
