// The recorder's chroma blocks, shared by the kernel that works each block
// out once (footageChromaBlocks) and the degrade pass that reads them (or
// works its pixel's block out itself where none were). Expects `low`
// (sampled), `u` (FootageUniforms), `transfer()`, footage.glsl and the
// features.
#ifndef ORVELUNE_FOOTAGE_CHROMA_GLSL
#define ORVELUNE_FOOTAGE_CHROMA_GLSL

vec2 texelChroma(ivec2 q) {
  return toYCbCr(toCameraVideo(texelFetch(sampler2D(low, nearestClamp), q, 0).rgb, transfer())).yz;
}

// A block's samples across and picture rows down (as kCount = across + 16 ×
// down where a look fixes them).
ivec2 chromaBlockSize() {
  if (kCount != kAnyCount) return ivec2(kCount % 16, kCount / 16);
  return ivec2(clamp(u.chromaBlock, 1u, 8u), u.chromaBlock > 1u ? int(clamp(u.chromaRows, 1u, 2u)) : 1);
}

// The mean colour of the block `block` (in blocks across and down the
// picture's rows).
vec2 blockChroma(ivec2 block) {
  const ivec2 size = chromaBlockSize();
  const int x0 = block.x * size.x, row0 = block.y * size.y;
  vec2 sum = vec2(0.0);
  int n = 0;
  for (int j = 0; j < size.y; ++j) {
    const int y = pictureRow(row0 + j, int(u.lowHeight), u.rowZeroIsBottom);
    if (y < 0 || y >= int(u.lowHeight)) continue;
    for (int i = 0; i < size.x && x0 + i < int(u.lowWidth); ++i) {
      sum += texelChroma(ivec2(x0 + i, y));
      ++n;
    }
  }
  return sum / float(max(n, 1));
}

#endif
