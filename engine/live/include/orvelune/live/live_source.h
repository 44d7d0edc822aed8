// The common base of every live source (camera, screen or window, frame-share
// server): it keeps only the newest frame, tells its owner on the main queue
// that one is waiting (one notice in flight at a time) and reports the
// source's end with a message. Callbacks hold the source weakly, so a
// released source never calls back.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "orvelune/exec/queue.h"
#include "orvelune/live/live_error.h"
#include "orvelune/live/live_source_info.h"
#include "orvelune/media/texture_cache.h"

namespace orvelune::live {

// CLOCK_MONOTONIC in seconds: the host clock of the whole program.
double hostTimeNow();

class OVLLiveSource : public std::enable_shared_from_this<OVLLiveSource> {
 public:
  // Displays and windows, cameras and frame-share servers; any other kind
  // gives none and leaves `error` alone. Creation failures give none with
  // the reason in `error`.
  static std::shared_ptr<OVLLiveSource> sourceWithInfo(const OVLLiveSourceInfo& info,
                                                       std::shared_ptr<gpu::Device> device,
                                                       std::shared_ptr<media::OVLTextureCache> cache,
                                                       OVLLiveError* error);

  virtual ~OVLLiveSource() = default;
  OVLLiveSource(const OVLLiveSource&) = delete;
  OVLLiveSource& operator=(const OVLLiveSource&) = delete;

  // Any thread: the frame replaces an untaken older one.
  void deliver(std::shared_ptr<media::OVLFrame> frame);
  // The waiting frame, which the source then no longer holds.
  std::shared_ptr<media::OVLFrame> takeFrame();
  // Any thread: `onEnded` gets the message on the main queue.
  void end(std::string message);

  // Ends capture; no new frame arrives after it returns.
  virtual void stop() {}
  // Seconds since the last delivery; 0 before the first.
  double secondsSinceFrame() const;
  // Whether a captured window is still on screen (true for other sources).
  virtual bool capturedWindowOnScreen() { return true; }

  double frameRate() const { return frameRate_; }
  void setFrameRate(double rate) { frameRate_ = rate; }
  bool srgb() const { return srgb_; }
  void setSrgb(bool srgb) { srgb_ = srgb; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // Both are called on the main queue only.
  void setOnFrame(std::function<void()> callback) { onFrame_ = std::move(callback); }
  void setOnEnded(std::function<void(const std::string&)> callback) { onEnded_ = std::move(callback); }
  const std::function<void()>& onFrame() const { return onFrame_; }
  const std::function<void(const std::string&)>& onEnded() const { return onEnded_; }

 protected:
  explicit OVLLiveSource(std::shared_ptr<exec::Queue> mainQueue = nullptr);

 private:
  std::shared_ptr<exec::Queue> mainQueue_;
  std::mutex lock_;
  std::shared_ptr<media::OVLFrame> latest_;
  std::atomic<bool> notifyPending_{false};
  std::atomic<double> lastFrameTime_{0};
  bool srgb_ = false;
  double frameRate_ = 30;
  std::string name_;
  std::function<void()> onFrame_;
  std::function<void(const std::string&)> onEnded_;
};

}  // namespace orvelune::live
