// Between the signal and the tube: per-line statistics of the raster (for a
// raster that breathes and a beam current limiter) and the scan processor,
// which lights the beam's path into the beam picture.
#include <algorithm>

#include "frame_passes.h"
#include "orvelune/splat.glsl.h"

namespace orvelune::gpu {

namespace {
// The buffer of the tiles' lists of chunks.
constexpr std::uint32_t kSplatBinsIndex = 8;
}  // namespace

TextureHandle encodeRasterAndBeam(Frame& frame, FrameContext& context, TextureHandle current) {
  const FramePlan& plan = context.plan;
  if (plan.rasterStatsOn) {
    frame.setTexture(current, 0);
    frame.setTexture(context.lineInfo, 6);
    frame.dispatch(Kernel::rasterLineMeans, nullptr, 0, plan.lines, 1);
    const std::uint32_t lines = plan.lines;
    frame.dispatch(Kernel::rasterAccumulate, lines, 1, 1);
  }
  if (!plan.deflectionOn) return current;

  // The beam followed along each traced line a chunk of steps at a time;
  // each tile of the picture lists the chunks that reach it, in order, and
  // its pixels add up their light. A draw of one rectangle a chunk left the
  // setup and binning of every rectangle to one thread of a software device.
  const SplatUniforms& splat = plan.splat;
  const bool vertical = splat.scanDirection == 1;
  const std::uint32_t skip = std::max(splat.lineSkip, 1u);
  const std::uint32_t along = vertical ? plan.lines : plan.gridWidth;
  const std::uint32_t traced = ((vertical ? plan.gridWidth : plan.lines) + skip - 1) / skip;
  const std::uint32_t steps = along > 1 ? along - 1 : 0;
  const std::uint32_t chunks = std::max((steps + kSplatChunk - 1) / kSplatChunk, 1u);
  const std::uint32_t rows = (chunks * traced + kSplatChunksPerRow - 1) / kSplatChunksPerRow;
  // The tiles cover the beam picture, the output.
  SplatUniforms lit = splat;
  lit.outputWidth = context.outWidth;
  lit.outputHeight = context.outHeight;
  const std::uint32_t tilesAcross = (lit.outputWidth + kSplatTile - 1) / kSplatTile;
  const std::uint32_t tilesDown = (lit.outputHeight + kSplatTile - 1) / kSplatTile;
  const std::uint64_t tiles = std::uint64_t{tilesAcross} * tilesDown;
  const std::uint64_t words = 3 * tiles + 1 + std::uint64_t{kSplatTileEntriesPerChunk} * kSplatTileEntryWords * chunks * traced;
  const TextureHandle segments =
      frame.workingTexture(kSplatChunksPerRow * kSplatChunkTexels, std::max(rows, 1u));
  const TextureHandle beam = frame.workingTexture(context.outWidth, context.outHeight);
  const BufferHandle bins = frame.frameBuffer(words * sizeof(std::uint32_t));
  if (!segments || !beam || !bins) return current;
  frame.setTexture(current, 0);
  frame.setTexture(segments, 1);
  frame.dispatch(Kernel::splatSegments, splat, chunks, traced);
  frame.wroteRuns(kSplatChunkTexels);  // a chunk's texels a thread
  frame.setBuffer(bins, kSplatBinsIndex);
  frame.dispatch(Kernel::splatTilesClear, lit, tilesAcross, tilesDown);
  frame.dispatch(Kernel::splatTilesCount, lit, chunks, traced);
  frame.dispatchGroups(Kernel::splatTilesStart, lit, 1, 1);
  frame.dispatch(Kernel::splatTilesFill, lit, chunks, traced);
  frame.dispatch(Kernel::splatTilesSort, lit, tilesAcross, tilesDown);
  frame.setTexture(beam, 2);
  frame.dispatch(Kernel::splatLight, lit, tilesAcross * kSplatTile, tilesDown);
  frame.wroteRuns(kSplatTile);  // a tile's column a thread
  frame.runsGoDown();
  return beam;
}

}  // namespace orvelune::gpu
