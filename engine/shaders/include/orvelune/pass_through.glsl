// The body of a kernel that is not written yet: it brings its input to the
// output's size (nearest sample) so that the chain around it still runs and
// shows a picture. Define OV_INPUT and OV_OUTPUT before including.
void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(OV_OUTPUT);
  if (any(greaterThanEqual(p, size))) return;
  const ivec2 inputSize = textureSize(sampler2D(OV_INPUT, nearestClamp), 0);
  const ivec2 from = min(ivec2((vec2(p) + 0.5) * vec2(inputSize) / vec2(size)), inputSize - 1);
  imageStore(OV_OUTPUT, p, texelFetch(sampler2D(OV_INPUT, nearestClamp), from, 0));
}
