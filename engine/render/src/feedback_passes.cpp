// Feedback: earlier pictures re-entering the current one, as a camera
// pointed at its own monitor. History feedback rebuilds the loop every
// frame from the past frames; continuous feedback keeps its pictures from
// frame to frame in the caller's feedback state; signal feedback closes the
// loop inside the signal chain, so every trip round passes the analog path
// again.
#include <algorithm>
#include <utility>

#include "frame_passes.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kEdgeFlow = 1;
constexpr std::uint32_t kMotionGridWidth = 192, kMotionGridHeight = 96;
constexpr std::uint32_t kMotionTexture = 2, kTexelsTexture = 3, kLoopTexelsTexture = 4, kLoopTexture = 7;

bool motionOn(const FeedbackUniforms& u) { return u.style == kEdgeFlow && u.motion > 0.0f; }

TextureHandle textureOf(const std::shared_ptr<FeedbackImage>& image) {
  return image ? image->texture() : TextureHandle{};
}

// A pooled picture that outlives the frame (0 × 0: the grid's size); null
// when the pool cannot give one.
std::shared_ptr<FeedbackImage> newFeedbackImage(Frame& frame, const FrameContext& context,
                                                std::uint32_t width = 0, std::uint32_t height = 0) {
  if (!frame.grantFeedbackImage()) return nullptr;
  return makeFeedbackImage(frame.commandBuffer(), frame.pool(),
                           width ? width : context.plan.gridWidth,
                           height ? height : context.plan.lines);
}

// Picture k of the loop: 0 the current one, k ≥ 1 the k-th past frame
// processed (the oldest there is when fewer were).
TextureHandle historyImage(const FrameContext& context, TextureHandle current, std::uint32_t k) {
  if (k == 0 || context.processed.empty()) return current;
  return context.processed[std::min<std::size_t>(k, context.processed.size() - 1)];
}

void seed(Frame& frame, const FrameContext& context, TextureHandle from, TextureHandle to,
          const FeedbackUniforms& u) {
  frame.dispatchImage(Kernel::feedbackSeed, from, to, u, context.plan.gridWidth, context.plan.lines);
}

// The keyed display: the picture with the loop lightened over it.
void composite(Frame& frame, const FrameContext& context, TextureHandle picture,
               TextureHandle loop, TextureHandle to) {
  if (!picture || !loop || !to) return;
  frame.setTexture(picture, 0);
  frame.setTexture(to, 1);
  frame.setTexture(loop, kLoopTexture);
  frame.dispatch(Kernel::feedbackComposite, nullptr, 0, context.plan.gridWidth, context.plan.lines);
}

// A frozen loop shows what it holds; false when there is nothing to show.
bool showFrozen(const FramePlan& plan, const FeedbackState::Impl& state, TextureHandle& current) {
  if (!plan.feedbackFreeze || !state.held) return false;
  current = textureOf(state.keyedDisplay ? state.keyedDisplay : state.held);
  return true;
}

// The keyed display of a held loop over `picture`, kept in the state and
// shown.
Status showKeyed(Frame& frame, FrameContext& context, TextureHandle picture,
                 TextureHandle& current) {
  FeedbackState::Impl& state = *context.feedback;
  std::shared_ptr<FeedbackImage> display = newFeedbackImage(frame, context);
  if (!display) return Status::failure("could not allocate keyed feedback display");
  composite(frame, context, picture, state.held->texture(), display->texture());
  state.keyedDisplay = display;
  current = display->texture();
  return Status::success();
}

// One step of the loop: current picture f with the previous picture p into
// c, the motion measured against the previous frame (continuous: the
// state's last sample; history: the previous step's, or the older picture
// e's).
void encodeFeedbackMotion(Frame& frame, FrameContext& context, TextureHandle f, TextureHandle c,
                          TextureHandle p, TextureHandle e, FeedbackUniforms u, bool continuous) {
  const std::uint32_t width = context.plan.gridWidth, lines = context.plan.lines;
  TextureHandle motion = f;
  if (motionOn(u)) {
    const std::uint32_t mw = std::min(width, kMotionGridWidth);
    const std::uint32_t mh = std::min(lines, kMotionGridHeight);
    TextureHandle previousSample, currentSample;
    if (continuous && context.feedback) {
      FeedbackState::Impl& state = *context.feedback;
      previousSample = textureOf(state.previousMotion);
      state.motion = newFeedbackImage(frame, context, mw, mh);
      currentSample = textureOf(state.motion);
      if (!currentSample) {
        frame.noteAllocationFailure();
        currentSample = frame.workingTexture(mw, mh);
      }
    } else {
      currentSample = frame.workingTexture(mw, mh);
      previousSample = context.scratch.motionSample;
      if (e && !previousSample) {
        previousSample = frame.workingTexture(mw, mh);
        frame.dispatchImage(Kernel::feedbackMotionDown, e, previousSample, u, mw, mh);
      }
      context.scratch.motionSample = currentSample;
    }
    frame.dispatchImage(Kernel::feedbackMotionDown, f, currentSample, u, mw, mh);
    if (previousSample) {
      motion = frame.workingTexture(mw, mh);
      frame.setTexture(previousSample, kLoopTexture);
      frame.setTexture(currentSample, 0);
      frame.setTexture(motion, 1);
      frame.dispatch(Kernel::feedbackMotion, nullptr, 0, mw, mh);
    } else {
      u.motion = 0.0f;
    }
  }

  if (u.inputBlur > 0.0f) {
    TextureHandle* blur = context.scratch.blur;
    if (!blur[0]) {
      blur[0] = frame.workingTexture(width, lines);
      blur[1] = frame.workingTexture(width, lines);
    }
    frame.dispatchImage(Kernel::feedbackBlurH, f, blur[0], u, width, lines);
    frame.dispatchImage(Kernel::feedbackBlurV, blur[0], blur[1], u, width, lines);
    f = blur[1];
  }

  if (!f || !c) return;
  // The pictures the step gathers from are bound twice: sampled for taps
  // between texels, as images for reads at them.
  frame.setTexture(motion, kMotionTexture);
  frame.setTexture(f, kTexelsTexture);
  frame.setTexture(p, kLoopTexture);
  frame.setTexture(p, kLoopTexelsTexture);
  frame.setTexture(f, 0);
  frame.setTexture(c, 1);
  frame.dispatch(frame.specialised(Kernel::feedbackStep, feedbackStepSpecialisation(u, width, lines)),
                 kernelName(Kernel::feedbackStep), &u, sizeof u, width, lines);
}

// The loop rebuilt from the past frames, oldest first.
TextureHandle historyFeedback(Frame& frame, FrameContext& context, TextureHandle current) {
  const FramePlan& plan = context.plan;
  const std::uint32_t depth = std::max(plan.feedbackDepth, 1u);
  TextureHandle loop = historyImage(context, current, depth - 1);
  FeedbackUniforms step = plan.feedback;
  TextureHandle seeded;
  if (plan.feedbackKeyed) {
    const TextureHandle first = frame.workingTexture(plan.gridWidth, plan.lines);
    seed(frame, context, loop, first, step);
    loop = first;
    seeded = frame.workingTexture(plan.gridWidth, plan.lines);
    step.keyMode = 0;
  }
  TextureHandle outputs[2];
  TextureHandle older = loop;
  for (std::uint32_t k = depth - 1; k-- > 0;) {
    TextureHandle picture = historyImage(context, current, k);
    if (plan.feedbackKeyed) {
      seed(frame, context, picture, seeded, plan.feedback);
      picture = seeded;
    }
    TextureHandle& out = outputs[k % 2];
    if (!out) out = frame.workingTexture(plan.gridWidth, plan.lines);
    encodeFeedbackMotion(frame, context, picture, out, loop, older, step, false);
    older = picture;
    loop = out;
  }
  if (plan.feedbackKeyed) {
    const TextureHandle display = frame.workingTexture(plan.gridWidth, plan.lines);
    composite(frame, context, current, loop, display);
    loop = display;
  }
  return loop;
}

Status continuousFeedback(Frame& frame, FrameContext& context, TextureHandle& current) {
  const FramePlan& plan = context.plan;
  FeedbackState::Impl& state = *context.feedback;
  if (showFrozen(plan, state, current)) return Status::success();
  std::shared_ptr<FeedbackImage> held = newFeedbackImage(frame, context);
  if (!held) return Status::failure("could not allocate continuous feedback memory");
  FeedbackUniforms step = plan.feedback;
  const TextureHandle picture = current;
  TextureHandle entering = picture;
  if (plan.feedbackKeyed) {
    entering = frame.workingTexture(plan.gridWidth, plan.lines);
    seed(frame, context, picture, entering, step);
    step.keyMode = 0;
  }
  TextureHandle previous = textureOf(state.previousHeld);
  if (!previous) {
    previous = picture;
    step.amount = 0.0f;
  }
  encodeFeedbackMotion(frame, context, entering, held->texture(), previous, {}, step, true);
  state.held = held;
  state.keyedDisplay.reset();
  current = held->texture();
  if (!plan.feedbackKeyed) return Status::success();
  return showKeyed(frame, context, picture, current);
}

}  // namespace

void beginContinuousFeedback(Frame& frame, FrameContext& context) {
  const FramePlan& plan = context.plan;
  const RenderRequest& request = context.request;
  ContinuousFeedbackFrame now;
  now.frameIndex = request.frameIndex;
  now.frameRate = request.frameRate;
  now.allowFrameGaps = request.allowFrameGaps;
  now.gridWidth = plan.gridWidth;
  now.lines = plan.lines;
  now.queueIdentity = frame.commandBuffer().queueIdentity();
  now.resetAt = plan.feedbackResetAt;
  now.signalPath = plan.feedbackPathSignal;
  now.keyed = plan.feedbackKeyed;
  now.freeze = plan.feedbackFreeze;
  now.style = plan.feedback.style;
  now.motion = plan.feedback.motion;
  advanceContinuousFeedback(*context.feedback, now);
  holdFeedbackImages(frame.commandBuffer(), *context.feedback);
}

Status encodeSignalFeedback(Frame& frame, FrameContext& context, TextureHandle& current) {
  const FramePlan& plan = context.plan;
  FeedbackState::Impl& state = *context.feedback;
  if (showFrozen(plan, state, current)) return Status::success();
  std::shared_ptr<FeedbackImage> held = newFeedbackImage(frame, context);
  if (!held) return Status::failure("could not allocate signal feedback memory");
  const std::uint32_t origin[2] = {0, 0};
  frame.setTexture(current, 0);
  frame.setTexture(held->texture(), 1);
  frame.dispatch(Kernel::copyImage, origin, sizeof origin, plan.gridWidth, plan.lines);
  state.held = held;
  state.keyedDisplay.reset();
  current = held->texture();
  if (!plan.feedbackKeyed) return Status::success();

  // The display shows the frame without the loop, with the loop over it.
  return showKeyed(frame, context, encodeLoopTrips(frame, context, false), current);
}

Status encodeFrameFeedback(Frame& frame, FrameContext& context, TextureHandle& current) {
  const FramePlan& plan = context.plan;
  if (plan.feedbackPathSignal) return Status::success();
  if (plan.feedbackContinuous) {
    if (!context.feedback) return Status::success();
    return continuousFeedback(frame, context, current);
  }
  if (plan.feedbackOn) current = historyFeedback(frame, context, current);
  return Status::success();
}

TextureHandle encodeChainFeedback(Frame& frame, FrameContext& context, TextureHandle current,
                                  TextureHandle other, TextureHandle& clean) {
  const FramePlan& plan = context.plan;
  if (!context.feedback) return current;
  if (plan.feedbackKeyed) {
    seed(frame, context, current, other, plan.feedback);
    std::swap(current, other);
    if (clean) {
      const TextureHandle seededClean = frame.workingTexture(plan.gridWidth, plan.lines);
      seed(frame, context, clean, seededClean, plan.feedback);
      clean = seededClean;
    }
  }
  if (plan.feedbackFreeze) return current;

  const FeedbackUniforms& u = plan.feedback;
  const TextureHandle previous = textureOf(context.feedback->previousHeld);
  if (!previous && u.inputBlur <= 0.0f && u.blendMode == 0 && !motionOn(u)) return current;
  FeedbackUniforms step = u;
  if (!previous) step.amount = 0.0f;
  if (plan.feedbackKeyed) step.keyMode = 0;
  encodeFeedbackMotion(frame, context, current, other, previous ? previous : current, {}, step,
                       true);
  return other;
}

}  // namespace orvelune::gpu
