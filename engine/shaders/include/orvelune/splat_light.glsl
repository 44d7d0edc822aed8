// The light one beam step adds at a point: a Gaussian spot swept along the
// step's segment, the integral of the spot along the sweep (error
// functions), its colour running from one sample's to the next.

float erfApprox(float x) {
  const float t = 1.0 / (1.0 + 0.3275911 * abs(x));
  const float y = 1.0 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 +
                  t * (-1.453152027 + t * 1.061405429)))) * exp(-x * x);
  return x < 0.0 ? -y : y;
}

// Adds the light of the step (its four texels, as splat.glsl.h lays them
// out) at `place` to `sum`.
void addStepLight(vec2 place, vec4 where, vec4 spot, vec4 start, vec4 end, inout vec4 sum) {
  const float segment = spot.x, reach = spot.y;
  if (reach <= 0.0) return;
  // Along and across the segment, from its start.
  const vec2 d = place - where.xy;
  const vec2 centre = vec2(dot(d, where.zw), dot(d, vec2(-where.w, where.z)));
  if (centre.x < -reach || centre.x > segment + reach || abs(centre.y) > reach) return;
  const float across = exp(spot.w * centre.y * centre.y) * start.w;
  float along, t;
  if (end.w > 0.0) {
    along = (erfApprox((segment - centre.x) * spot.z) - erfApprox(-centre.x * spot.z)) * end.w;
    t = 2.0 * centre.x * end.w;
  } else {
    along = -exp(spot.w * centre.x * centre.x) * end.w;
    t = centre.x / max(segment, 1e-6);
  }
  const float amount = across * along;
  sum += vec4(mix(start.rgb, end.rgb, clamp(t, 0.0, 1.0)) * amount, amount);
}
