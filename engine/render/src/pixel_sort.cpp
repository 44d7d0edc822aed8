// The pixel sort: runs of pixels along rows or columns sorted by a key, at
// the working size the look asks for (coarser sorts are made small, sorted,
// and brought back as blocks).
#include <algorithm>

#include "frame_passes.h"
#include "orvelune/plan/pass_records.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kMaxSortThreads = 1024;
constexpr std::uint32_t kBufferKeys = 8, kBufferOrder = 9;

// Anything but 32-bit float is sorted in 16-bit float, so an RGBA16Float or R32Float picture both
// give RGBA16Float.
PixelFormat sortFormat(PixelFormat format) {
  return format == PixelFormat::RGBA32Float ? PixelFormat::RGBA32Float : PixelFormat::RGBA16Float;
}

// Runs one thread per pixel of `to`, whose size alone sets the scale; does nothing when `to` is
// not a live texture.
void resize(Frame& frame, TextureHandle from, TextureHandle to, bool nearest) {
  const auto info = frame.device().textureInfo(to);
  if (!info) return;
  const SortResizeUniforms record{info->width, info->height, nearest ? 1u : 0u};
  frame.dispatchImage(Kernel::sortResize, from, to, record, info->width, info->height);
}

}  // namespace

// Sorts straight from `input` to `output` at full size, or through the two reduced textures when
// the working size is smaller on either axis. Where the sort cannot run, `output` still gets the
// picture, unsorted.
void encodePixelSort(Frame& frame, FrameContext& context, TextureHandle input,
                     TextureHandle output) {
  const auto in = frame.device().textureInfo(input);
  if (!in || !frame.device().textureInfo(output)) return;
  auto& scratch = context.scratch;

  const auto [width, height] = sortedSize(context.plan, in->width, in->height);
  TextureHandle from = input, to = output;
  const bool reduced = width < in->width || height < in->height;
  if (reduced) {
    const PixelFormat format = sortFormat(in->format);
    // The two textures are made together with one size and format, so checking the first covers
    // both.
    const auto cached = frame.device().textureInfo(scratch.sortReduced[0]);
    if (!cached || cached->width != width || cached->height != height ||
        cached->format != format) {
      scratch.sortReduced[0] = frame.workingTexture(width, height, format);
      scratch.sortReduced[1] = frame.workingTexture(width, height, format);
    }
    from = scratch.sortReduced[0];
    to = scratch.sortReduced[1];
    resize(frame, input, from, false);
  }

  const SortPlan sort = planSort(context.plan.sort, width, height);
  Kernel kernel = Kernel::pixelSort;
  if (sort.scratchBytes > 0) {
    // The buffers only grow: after a sort needing 4096 bytes, one needing 1024 reuses them.
    if (!scratch.sortKeys || scratch.sortScratchBytes < sort.scratchBytes) {
      scratch.sortKeys = frame.frameBuffer(sort.scratchBytes);
      scratch.sortOrder = frame.frameBuffer(sort.scratchBytes);
      scratch.sortScratchBytes = sort.scratchBytes;
    }
    if (!scratch.sortKeys || !scratch.sortOrder) {
      // The frame already notes the failure; show the picture unsorted.
      scratch.sortKeys = scratch.sortOrder = {};
      // Forgetting the size along with both handles makes the next sort try the allocation again.
      scratch.sortScratchBytes = 0;
      resize(frame, input, output, true);
      return;
    }
    frame.setBuffer(scratch.sortKeys, kBufferKeys);
    frame.setBuffer(scratch.sortOrder, kBufferOrder);
    kernel = Kernel::pixelSortWide;
  }

  const auto pipeline = frame.device().pipelineInfo(frame.engine().kernel(kernel));
  // The smallest of three limits: a pipeline allowing 512 threads with a declared width of 1024
  // gives 512. No pipeline gives 0, which takes the unsorted path below.
  const std::uint32_t threads =
      pipeline ? std::min({pipeline->maxTotalThreadsPerThreadgroup, pipeline->threadgroupSize[0],
                           kMaxSortThreads})
               : 0;
  if (threads == 0) {
    frame.noteAllocationFailure();
    resize(frame, input, output, true);
    return;
  }
  // The plan is const and made before the pipeline is known, so the group width goes into a copy.
  SortUniforms record = sort.uniforms;
  record.threadgroupWidth = threads;
  frame.setTexture(from, 0);
  frame.setTexture(to, 1);
  // One thread group for each run, in a single row of groups.
  frame.dispatchGroups(kernel, record, sort.runCount, 1);
  if (reduced) resize(frame, to, output, true);
}

// Returns `texture` itself when it is not live or no copy can be made, so the result may be the
// caller's own handle.
TextureHandle sortedCopy(Frame& frame, FrameContext& context, TextureHandle texture) {
  const auto info = frame.device().textureInfo(texture);
  if (!info) return texture;
  const TextureHandle copy = frame.workingTexture(info->width, info->height, sortFormat(info->format));
  if (!copy) return texture;
  encodePixelSort(frame, context, texture, copy);
  return copy;
}

}  // namespace orvelune::gpu
