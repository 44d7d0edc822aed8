// The tiles of the beam picture that a chunk of beam steps reaches, for the
// kernels that list each tile's chunks (splat.glsl.h lays the lists out).
// Needs the record `u` (SplatUniforms) and the segments picture.

layout(std430, set = 0, binding = 40) buffer Bins { uint bins[]; };

// Chunks along a traced line (x) and traced lines (y), as splatSegments
// follows them.
ivec2 splatChunkGrid() {
  const bool vertical = u.scanDirection == 1u;
  const int along = int(vertical ? u.lines : u.gridWidth);
  const int skip = int(max(u.lineSkip, 1u));
  const int traced = (int(vertical ? u.gridWidth : u.lines) + skip - 1) / skip;
  return ivec2(max((along - 1 + kSplatChunk - 1) / kSplatChunk, 1), traced);
}

ivec2 splatTileGrid() {
  return (ivec2(u.outputWidth, u.outputHeight) + kSplatTile - 1) / kSplatTile;
}

// Where each part of the buffer starts.
int splatTileCount() { const ivec2 g = splatTileGrid(); return g.x * g.y; }
int splatStarts() { return splatTileCount(); }
int splatCursors() { return 2 * splatTileCount() + 1; }
int splatLists() { return 3 * splatTileCount() + 1; }
// A software device ends a thread's loops after 65535 trips in all, so a
// tile walks its list (a trip for each entry and a few for each chunk that
// lights it) only where the list is far shorter than that.
const uint kSplatLongestWalk = 16384u;

// Room in the lists, in entries of two words: the chunk and its pixels.
uint splatListRoom() { return uint(bins.length() - splatLists()) / 2u; }

// The first and last pixel (inclusive) whose centres a chunk's rectangle
// holds, last before first when it holds none. Its steps reach no pixel
// outside: the rectangle has a margin for rounding.
ivec4 splatChunkPixels(vec4 box) {
  const ivec4 none = ivec4(0, 0, -1, -1);
  if (!(box.x <= box.z)) return none;  // nothing of the chunk is lit
  const vec2 size = vec2(u.outputWidth, u.outputHeight);
  // A hair wider than the steps reach, for rounding.
  const vec2 margin = 0.01 * vec2(u.aspect / float(max(u.outputWidth, 1u)), u.pixelPH);
  const vec2 scale = vec2(size.x / u.aspect, size.y);
  const vec2 low = clamp((box.xy - margin) * scale - 0.5, vec2(-1.0), size + 1.0);
  const vec2 high = clamp((box.zw + margin) * scale - 0.5, vec2(-1.0), size + 1.0);
  const ivec2 from = max(ivec2(ceil(low)), ivec2(0));
  const ivec2 to = min(ivec2(floor(high)), ivec2(size) - 1);
  return any(greaterThan(from, to)) ? none : ivec4(from, to);
}

// The first and last tile (inclusive) those pixels lie in.
ivec4 splatChunkTiles(ivec4 pixels) {
  return pixels.x <= pixels.z ? pixels / kSplatTile : ivec4(0, 0, -1, -1);
}

// The chunk's pixels within a tile, packed for the tile's list: first and
// last across, first and last down, four bits each.
uint splatPixelsInTile(ivec4 pixels, ivec2 tile) {
  const ivec4 inside = clamp(pixels - (tile * kSplatTile).xyxy, 0, kSplatTile - 1);
  return uint(inside.x) | uint(inside.z) << 4 | uint(inside.y) << 8 | uint(inside.w) << 12;
}

// Whether the packed pixels hold a tile's pixel.
bool splatHolds(uint packed, ivec2 pixelInTile) {
  const uvec4 bounds = (uvec4(packed) >> uvec4(0, 4, 8, 12)) & 15u;
  const uvec2 at = uvec2(pixelInTile);
  return all(greaterThanEqual(at, bounds.xz)) && all(lessThanEqual(at, bounds.yw));
}
