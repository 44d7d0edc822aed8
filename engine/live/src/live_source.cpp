/*
 * Passes captured frames from a producer to a consumer on the main queue, keeping just the newest.
 * deliver() stores the frame and queues a notification; the consumer then collects it with
 * takeFrame(). The queued work holds weak references, so it does not keep a source alive.
 */
#include "orvelune/live/live_source.h"

#include <time.h>

#include "orvelune/live/camera_source.h"
#include "orvelune/live/screen_source.h"
#include "orvelune/live/syphon_source.h"

namespace orvelune::live {

double hostTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

OVLLiveSource::OVLLiveSource(std::shared_ptr<exec::Queue> mainQueue)
    : mainQueue_(mainQueue != nullptr ? std::move(mainQueue) : exec::mainQueue()) {}

// An unknown kind returns null and leaves error untouched.
std::shared_ptr<OVLLiveSource> OVLLiveSource::sourceWithInfo(const OVLLiveSourceInfo& info,
                                                             std::shared_ptr<gpu::Device> device,
                                                             std::shared_ptr<media::OVLTextureCache> cache,
                                                             OVLLiveError* error) {
  switch (info.kind()) {
    case kLiveSourceDisplay:
    case kLiveSourceWindow: return OVLMakeScreenSource(info, std::move(cache), error);
    case kLiveSourceCamera: return OVLMakeCameraSource(info, std::move(cache), error);
    case kLiveSourceFrameShare: return OVLMakeSyphonSource(info, std::move(device), error);
    default: return nullptr;
  }
}

void OVLLiveSource::deliver(std::shared_ptr<media::OVLFrame> frame) {
  lastFrameTime_.store(hostTimeNow());
  {
    std::lock_guard guard(lock_);
    latest_ = std::move(frame);
  }
  // Three frames delivered before the queue runs cause one callback, and takeFrame() returns the
  // third.
  if (notifyPending_.exchange(true)) return;
  std::weak_ptr<OVLLiveSource> weak = weak_from_this();
  mainQueue_->async([weak] {
    auto source = weak.lock();
    if (source == nullptr) return;
    // Cleared before the callback, so a frame arriving during it queues another notification. That
    // later callback may find the frame already taken and get null.
    source->notifyPending_.store(false);
    if (source->onFrame_) source->onFrame_();
  });
}

std::shared_ptr<media::OVLFrame> OVLLiveSource::takeFrame() {
  std::lock_guard guard(lock_);
  return std::exchange(latest_, nullptr);
}

void OVLLiveSource::end(std::string message) {
  std::weak_ptr<OVLLiveSource> weak = weak_from_this();
  mainQueue_->async([weak, message = std::move(message)] {
    auto source = weak.lock();
    if (source != nullptr && source->onEnded_) source->onEnded_(message);
  });
}

// Zero also stands for no frame yet.
double OVLLiveSource::secondsSinceFrame() const {
  const double last = lastFrameTime_.load();
  return last == 0 ? 0 : hostTimeNow() - last;
}

}  // namespace orvelune::live
