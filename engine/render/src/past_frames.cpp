// Past frames through the signal chain, for what this frame shows of them:
// phosphor persistence, the previous field of an interlaced tube and the
// loop of history feedback.
#include <algorithm>

#include "frame_passes.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kInterlaced = 1;
constexpr std::uint32_t kPersistFrames = 8, kPersistOutput = 8;

}  // namespace

// `processed[0]` is the current picture and `processed[k + 1]` comes from `history[k]`, newest
// first.
PastFrames encodePastFrames(Frame& frame, FrameContext& context, TextureHandle current) {
  const FramePlan& plan = context.plan;
  context.processed.assign(1, current);

  std::uint64_t count = plan.historyCount;
  // Without persistence, only the previous field or the feedback loop needs past frames. With 7
  // planned, interlacing on and a stepped feedback depth of 4, max(1, 3) leaves 3; a history of 2
  // then cuts that to 2.
  if (!plan.persistOn) {
    const std::uint64_t field = plan.tube.interlaceMode == kInterlaced ? 1 : 0;
    const std::uint64_t loop = plan.feedbackOn && !plan.feedbackContinuous && plan.feedbackDepth > 0
                                   ? plan.feedbackDepth - 1
                                   : 0;
    count = std::min<std::uint64_t>(count, std::max(field, loop));
  }
  count = std::min<std::uint64_t>(count, context.history.size());
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::int64_t frameIndex = context.request.frameIndex - 1 - static_cast<std::int64_t>(k);
    context.processed.push_back(
        encodeSignalChain(frame, context, context.history[k], frameIndex, false, {}, true, false));
  }

  // With no past frame, the current picture stands in for the previous one.
  PastFrames out{current, context.processed.size() > 1 ? context.processed[1] : current};
  if (plan.persistOn) {
    for (std::uint32_t i = 0; i < kPersistFrames; ++i) {
      // Every input slot is bound: those past the available frames repeat the current picture.
      frame.setTexture(i < context.processed.size() ? context.processed[i] : context.processed[0], i);
    }
    const TextureHandle accumulated = frame.workingTexture(plan.gridWidth, plan.lines);
    frame.setTexture(accumulated, kPersistOutput);
    // Without a working texture the dispatch is skipped and the unaccumulated picture is returned.
    // `processed[0]` stays unaccumulated either way.
    if (accumulated) {
      frame.dispatch(Kernel::persistAccumulate, plan.persist, plan.gridWidth, plan.lines);
      out.current = accumulated;
    }
  }
  return out;
}

}  // namespace orvelune::gpu
