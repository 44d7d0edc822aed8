// The signal grid's scan of a picture (the body of signalResample, and of
// analogEncodeScanned, which encodes the scanned picture without writing the
// grid): each grid sample averages the picture over its footprint in linear
// light, then travels as a video signal; the input grade, tint, colour,
// contrast and brightness apply on the way, and test signals replace the
// picture when chosen.
// Expects `source` (a sampled texture) and `scan` (SignalUniforms) to be
// declared. It can lead a merged kernel: its paths test leadOn.
bool scanPathOn(uint feature, uint other, bool on) {
  return leadOn(feature) && (!leadOn(other) || on);
}

// Crisp sampling keeps hard pixel edges: one nearest sample per grid cell.
bool crisp() { return scanPathOn(kSignalCrisp, kSignalSmooth, scan.rasterSampling == 1u); }

// Linear light of the picture at a position in source pixels, measured from
// the picture's top-left corner whatever the row order in memory.
vec3 pictureLight(vec2 at) {
  const vec2 size = vec2(max(scan.sourceWidth, 1u), max(scan.sourceHeight, 1u));
  if (scan.rowZeroIsBottom != 0u) at.y = size.y - at.y;
  const vec2 uv = at / size;
  const vec3 c = crisp() ? texture(sampler2D(source, nearestClamp), uv).rgb
                         : texture(sampler2D(source, linearClamp), uv).rgb;
  return decodeTransfer(c, fixedTransfer(scan.transfer));
}

vec3 scanPicture(ivec2 p) {
  const float fx = float(scan.sourceWidth) / float(max(scan.gridWidth, 1u));
  const float fy = scan.sourceRowPitch;
  const vec2 centre = vec2((float(p.x) + 0.5) * fx, scan.sourceRowOrigin + (float(p.y) + 0.5) * fy);
  const bool counted = kCount != kAnyCount;
  const int nx = crisp() ? 1 : counted ? kCount % 8 : clamp(int(ceil(fx)), 1, 6);
  const int ny = crisp() ? 1 : counted ? kCount / 8 : clamp(int(ceil(fy)), 1, 6);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const vec2 offset = (vec2(i, j) + 0.5) / vec2(nx, ny) - 0.5;
      sum += pictureLight(centre + offset * vec2(fx, fy));
    }
  }
  const vec3 light = max(sum / float(nx * ny), 0.0);
  vec3 s = pow(light, vec3(1.0 / max(scan.tubeGamma, 0.1)));

  if (leadOn(kSignalPreGrade) && scan.preOn != 0u) {
    s *= vec3(scan.preGainR, scan.preGainG, scan.preGainB);
    s += scan.preLift * (1.0 - s);
    s = pow(max(s, 0.0), vec3(scan.preGammaInv));
    s = (s - 0.5) * scan.preContrast + 0.5;
    s = mix(vec3(luma(s)), s, scan.preSaturation);
  }
  if (leadOn(kSignalSlice) && scan.slice > 0.0) {
    // The slicer keys luma against a level: a hard two-tone silhouette.
    s = mix(s, vec3(step(scan.sliceLevel, luma(s))), scan.slice);
  }
  return s;
}

// Test signals, already at signal level.
vec3 testSignal(ivec2 p) {
  const float x = (float(p.x) + 0.5) / float(scan.gridWidth);
  if (scan.source == 1u) {
    // 75% colour bars: white, yellow, cyan, green, magenta, red, blue.
    const int bar = min(int(x * 7.0), 6);
    const vec3 bars[7] = vec3[7](vec3(1, 1, 1), vec3(1, 1, 0), vec3(0, 1, 1), vec3(0, 1, 0),
                                 vec3(1, 0, 1), vec3(1, 0, 0), vec3(0, 0, 1));
    return 0.75 * bars[bar];
  }
  if (scan.source == 2u) {
    // White crosshatch on black: 16 columns, 12 rows, lines one cell thick.
    const float cellX = float(scan.gridWidth) / 16.0;
    const float cellY = float(scan.gridHeight) / 12.0;
    const float thickX = max(1.0, float(scan.gridWidth) / 320.0);
    const float thickY = max(1.0, float(scan.gridHeight) / 240.0);
    const float px = mod(float(p.x) + 0.5 * thickX, cellX);
    const float py = mod(float(p.y) + 0.5 * thickY, cellY);
    return vec3(px < thickX || py < thickY ? 1.0 : 0.0);
  }
  return vec3(0.0);  // no signal: black; the noise and lost sync come later
}

// The grid's sample at p, at signal level.
vec3 gridSignal(ivec2 p) {
  const bool picture = scanPathOn(kSignalPicture, kSignalTestCard, scan.source == 0u);
  vec3 s = picture ? scanPicture(p) : testSignal(p);

  // The set's controls: tint turns the chroma, colour scales it, contrast is
  // the video gain and brightness the black level.
  if (leadOn(kSignalTint) && (scan.saturation != 1.0 || scan.hueSin != 0.0)) {
    vec3 yiq = toYIQ(s);
    yiq.yz = mat2(scan.hueCos, scan.hueSin, -scan.hueSin, scan.hueCos) * yiq.yz * scan.saturation;
    s = fromYIQ(yiq);
  }
  return s * scan.contrast + scan.brightness;
}
