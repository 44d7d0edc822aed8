// The body of the loop's input blur, one axis of a separable Gaussian whose
// width is inputBlur picture heights (the columns of the grid are narrower
// than its rows by the picture's aspect). Define OV_BLUR_AXIS (ivec2(1, 0)
// or ivec2(0, 1)) and declare `source`, `blurred` and `u` before including.
void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(blurred);
  if (any(greaterThanEqual(p, size))) return;
  const ivec2 inputSize = textureSize(sampler2D(source, nearestClamp), 0);
  const bool across = OV_BLUR_AXIS.x != 0;
  const float perHeight = across ? float(inputSize.x) / max(u.aspect, 1e-3) : float(inputSize.y);
  const float sigma = u.inputBlur * perHeight;
  const vec2 texel = 1.0 / vec2(inputSize);
  const vec2 centre = (vec2(p) + 0.5) * texel;
  if (sigma < 0.3) {
    imageStore(blurred, p, vec4(texture(sampler2D(source, nearestClamp), centre).rgb, 1.0));
    return;
  }
  // Wide blurs take every step-th tap, between texels, so the cost stays flat.
  const int radius = int(ceil(3.0 * sigma));
  const int step = max(1, radius / 32);
  vec3 sum = vec3(0.0);
  float weights = 0.0;
  for (int k = -radius; k <= radius; k += step) {
    const float w = exp(-0.5 * float(k * k) / (sigma * sigma));
    sum += w * texture(sampler2D(source, linearClamp), centre + vec2(OV_BLUR_AXIS * k) * texel).rgb;
    weights += w;
  }
  imageStore(blurred, p, vec4(sum / weights, 1.0));
}
