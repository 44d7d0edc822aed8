// The grid a glow blur works on, read from inputPicture: the picture itself
// or, with OV_GLOW_HALVED, the picture halved, each texel the mean of the
// four below it.
#ifdef OV_GLOW_HALVED
// The halved grid's texel q.
vec3 halved(ivec2 q) {
  const ivec2 size = imageSize(inputPicture);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const ivec2 r = 2 * q + ivec2(i, j);
      if (all(lessThan(r, size))) sum += imageLoad(inputPicture, r).rgb;
    }
  }
  return 0.25 * sum;
}

// The size of the grid blurred.
ivec2 gridSize() { return (imageSize(inputPicture) + 1) / 2; }
#else
vec3 halved(ivec2 q) { return imageLoad(inputPicture, q).rgb; }
ivec2 gridSize() { return imageSize(inputPicture); }
#endif
