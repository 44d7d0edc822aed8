// Everything the engine needs to render one frame. Plain data: built on the
// caller's thread, copyable, read only during the encode call. Copies share
// the feedback state, the sound analysis and the line structure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "orvelune/gpu/gpu_image.h"
#include "orvelune/look.h"

namespace orvelune {

struct AudioTrack;
struct LineStructure;

// Colour encoding of a source; the low byte is the transfer.
using ColorEncoding = std::uint16_t;

namespace gpu {

class FeedbackState;
class TexturePool;

// What a live picture's frame may take of grid-sized working textures: the
// frame on the GPU and the pool's idle copy of it then stay within the
// window's two gibibytes on a software device. Every built-in look fits but
// Soft Afterimage, whose persistence runs the chain for seven past frames
// on a 3200 × 1200 grid.
inline constexpr std::uint64_t kLiveWorkingBudget = std::uint64_t{512} << 20;

struct RenderRequest {
  // Past input frames beyond this many are ignored.
  static constexpr std::size_t kMaxHistoryImages = 7;

  GpuImage source;
  GpuImage destination;  // never the same object as source
  CRTParameters look;
  ColorEncoding sourceEncoding = 0;
  Region region;
  bool hasRegion = false;
  Viewport viewport;
  bool hasViewport = false;
  std::int64_t frameIndex = 0;
  double frameRate = 30.0;
  std::shared_ptr<FeedbackState> feedbackState;
  bool allowFrameGaps = false;
  std::vector<GpuImage> history;  // newest first: entry k is frame frameIndex − 1 − k
  GpuImage sourceB;
  GpuImage focusMask;
  std::array<float, 4> focusMaskRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height
  float focusMaskBlur = 12.0f;
  bool focusMaskInvert = false;
  std::shared_ptr<const LineStructure> lines;  // none: not known
  std::shared_ptr<const AudioTrack> audio;
  float pixelAspect = 1.0f;
  // False: the kernels' own pipelines, none built for this look. A picture
  // drawn once (a thumbnail) then waits for no pipeline build and leaves the
  // live picture's built pipelines alone; it looks the same.
  bool specialise = true;
  // True: a live picture, whose settings a knob, a controller or an agent
  // may sweep. While one kernel's combinations change from frame to frame,
  // its own pipeline draws them, and one gets a pipeline of its own once a
  // second frame asks for it: nothing waits for pipelines built for one
  // frame each, and the compiler's working memory stays that of a few.
  bool specialiseOnceSettled = false;
  // True: a picture only ever seen small (a thumbnail). The signal grid and
  // the glass glow are then made no finer than its pixels can show, so that
  // it costs a fraction of a full frame; the scan lines stay the look's.
  bool small = false;
  // Bytes of working textures a frame may take; 0: no limit
  // (kLiveWorkingBudget for a live picture). A
  // frame that would take more is planned with fewer lines and samples a
  // line, as near the look as the budget allows, and `keptWithinBudget`
  // (when given) is set during the encoding.
  std::uint64_t workingBudget = 0;
  // What the budget counts: the grid-sized textures (a live picture's, whose
  // display is the window's size), or every texture of the frame (an
  // exported one's, whose display pictures are the movie's size).
  enum class BudgetCounts : std::uint8_t { GridPictures, EveryTexture };
  BudgetCounts budgetCounts = BudgetCounts::GridPictures;
  bool* keptWithinBudget = nullptr;
  // Where the frame's working textures come from; none: the engine's own.
  // Thumbnails bring a small pool of their own, so that they never push the
  // live picture's idle textures out of the engine's.
  std::shared_ptr<TexturePool> texturePool;
};

}  // namespace gpu
}  // namespace orvelune
