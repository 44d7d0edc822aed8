// The virtual camera output: pushes 1920 × 1080 BGRA frames into the sink
// stream of the camera process (see orvelune/camera_stream.h), re-sends the
// last frame every 0.5 s so that a still picture stays alive, retries a
// missing camera at most every 2 s while asked for frames, and drops frames
// when the camera process does not keep up. A sink of the live output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvelune/camera_stream.h"
#include "orvelune/exec/queue.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/live/output_environment.h"
#include "orvelune/media/pixel_buffer.h"
#include "orvelune/output/output_kit.h"
#include "orvelune/output/output_sink.h"

namespace orvelune::live {

class OVLVirtualCameraOutput : public output::OVLOutputSink,
                               public std::enable_shared_from_this<OVLVirtualCameraOutput> {
 public:
  // Draws with `kit`; `streamPath` is the sink stream's file (the camera
  // process's, unless a test gives its own).
  static std::shared_ptr<OVLVirtualCameraOutput> create(std::shared_ptr<output::OVLOutputKit> kit,
                                                        OVLOutputEnvironment environment = {},
                                                        std::string streamPath = camera_stream::sinkStreamPath());
  ~OVLVirtualCameraOutput() override;
  OVLVirtualCameraOutput(const OVLVirtualCameraOutput&) = delete;
  OVLVirtualCameraOutput& operator=(const OVLVirtualCameraOutput&) = delete;

  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  // Used from the next frame.
  void setFit(output::OVLOutputFit fit) { fit_ = fit; }
  output::OVLOutputFit fit() const { return fit_; }

  // The camera process's id while it offers our device; 0 otherwise.
  std::uint32_t findDevice() const;
  bool deviceFound() const { return findDevice() != 0; }
  bool connected() const { return queue_ != nullptr; }

  void connect();
  void disconnect();
  // Puts the frame into the sink stream on the send queue; nothing when not
  // connected. A full stream drops it.
  void enqueue(const media::PixelBufferRef& buffer);
  void resendLast();
  // False while disabled; otherwise retries the connection when more than
  // 2 s passed since the last try, then tells whether connected.
  bool wantsFrames() override;
  // The height that covers the camera's 1920 × 1080 in the current fit.
  std::uint64_t pictureHeightForAspect(double pictureAspect) override;
  // Draws the picture into a camera frame, sent once the GPU is done.
  void encodePicture(gpu::TextureHandle picture, gpu::CommandBuffer& commandBuffer) override;

  // What happens on the main queue to a drawn frame: it is sent and kept
  // as the last frame.
  void frameRendered(media::PixelBufferRef buffer);

  // Returns once every enqueue scheduled so far has run.
  void waitForSends();
  const media::PixelBufferRef& lastFrame() const { return last_; }

 private:
  OVLVirtualCameraOutput() = default;
  // A target to draw one frame into (none: skip the frame), then the copy
  // back into `buffer` and, once the GPU is done, the send.
  struct Target;
  std::shared_ptr<Target> beginFrame();
  void finishFrame(const std::shared_ptr<Target>& target, media::PixelBufferRef buffer,
                   gpu::CommandBuffer& commandBuffer);

  std::shared_ptr<output::OVLOutputKit> kit_;
  std::shared_ptr<gpu::Device> device_;
  OVLOutputEnvironment environment_;
  std::string streamPath_;
  std::shared_ptr<camera_stream::SinkQueue> queue_;
  std::shared_ptr<media::PixelBufferPool> pool_;
  std::vector<std::shared_ptr<Target>> targets_;
  media::PixelBufferRef last_;
  std::shared_ptr<void> keepalive_;
  double lastLookup_ = 0;
  std::unique_ptr<exec::SerialQueue> sendQueue_;
  bool enabled_ = false;
  output::OVLOutputFit fit_ = output::OVLOutputFit::fit;
};

}  // namespace orvelune::live
