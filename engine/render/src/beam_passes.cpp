// Between the signal and the tube: per-line statistics of the raster (for a
// raster that breathes and a beam current limiter) and the scan processor,
// which draws the beam's path as light into the beam picture.
#include <algorithm>

#include "frame_passes.h"
#include "orvelune/splat.glsl.h"

namespace orvelune::gpu {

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

  // The beam followed along each traced line a chunk of steps at a time,
  // then one rectangle drawn for each chunk.
  Engine::Impl& engine = frame.engine();
  const SplatUniforms& splat = plan.splat;
  const bool vertical = splat.scanDirection == 1;
  const std::uint32_t skip = std::max(splat.lineSkip, 1u);
  const std::uint32_t along = vertical ? plan.lines : plan.gridWidth;
  const std::uint32_t traced = ((vertical ? plan.gridWidth : plan.lines) + skip - 1) / skip;
  const std::uint32_t steps = along > 1 ? along - 1 : 0;
  const std::uint32_t chunks = std::max((steps + kSplatChunk - 1) / kSplatChunk, 1u);
  const std::uint32_t rows = (chunks * traced + kSplatChunksPerRow - 1) / kSplatChunksPerRow;
  const TextureHandle segments =
      frame.workingTexture(kSplatChunksPerRow * kSplatChunkTexels, std::max(rows, 1u));
  const TextureHandle beam = frame.renderTarget(context.outWidth, context.outHeight, engine.beamFormat);
  if (!segments || !beam) return current;
  frame.setTexture(current, 0);
  frame.setTexture(segments, 1);
  frame.dispatch(Kernel::splatSegments, splat, chunks, traced);
  frame.wroteRuns(kSplatChunkTexels);  // a chunk's texels a thread
  frame.draw(engine.scanProcessor, "scanProcessor", beam, segments, &splat, sizeof splat, 4, chunks, traced);
  return beam;
}

}  // namespace orvelune::gpu
