// The picture that leaves the application: once per output frame the
// current render request is rendered a second time, at the size the outputs
// need, into one output texture, which every sink that wants frames, the
// frame-sharing server and the live recorder then use. At most three output
// frames are on the GPU at a time; a frame whose content key has not
// changed is not rendered again.
//
// Every method runs on the main thread unless it says otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/exec/group.h"
#include "orvelune/exec/queue.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/media/texture_cache.h"
#include "orvelune/output/frame_server.h"
#include "orvelune/output/output_kit.h"
#include "orvelune/output/output_sink.h"
#include "orvelune/status.h"

namespace orvelune::gpu {
class Engine;
}
namespace orvelune::media {
class ExportFile;
}

namespace orvelune::output {

class ProResWriter;
struct RecordingPool;
struct FrameSlots;

// Width, height and depth (always 1) of the output.
struct OVLOutputSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t depth = 1;
  bool operator==(const OVLOutputSize&) const = default;
};

// The output size for a source: `outputHeight` high (the source's height
// when not positive), the source's aspect, at most 4096 a side, both sides
// even and at least 2.
OVLOutputSize outputSizeFor(std::int64_t outputHeight, std::uint64_t sourceWidth, std::uint64_t sourceHeight);
// The shared output picture of aspect `aspect` and height `height`, with the
// same limits.
OVLOutputSize pictureSizeFor(double aspect, double height);

// Errors of the output family.
inline constexpr const char* kOutputErrorDomain = "studio.quillfen.orvelune.output";
struct OVLOutputError {
  std::string domain = kOutputErrorDomain;
  int code = 1;
  std::string message;
};
OVLOutputError outputError(std::string message);

class OVLLiveOutput : public std::enable_shared_from_this<OVLLiveOutput> {
 public:
  // Encodes the render of a request into a command buffer (the engine's
  // encode; tests give their own).
  using Encoder = std::function<Status(gpu::CommandBuffer&, const gpu::RenderRequest&)>;
  using FailureCallback = std::function<void(const OVLOutputError&)>;
  // The destination (empty on failure) and the error, if any.
  using RecordingCompletion =
      std::function<void(const std::filesystem::path& destination, const std::optional<OVLOutputError>& error)>;
  using Clock = std::function<double()>;

  static std::shared_ptr<OVLLiveOutput> create(std::shared_ptr<gpu::Device> device,
                                               std::shared_ptr<gpu::Engine> engine,
                                               gpu::RenderPipelineHandle presentPipeline,
                                               const gpu::ShaderLibrary& library);
  static std::shared_ptr<OVLLiveOutput> create(std::shared_ptr<gpu::Device> device, Encoder encoder,
                                               gpu::RenderPipelineHandle presentPipeline,
                                               const gpu::ShaderLibrary& library);
  ~OVLLiveOutput();
  OVLLiveOutput(const OVLLiveOutput&) = delete;
  OVLLiveOutput& operator=(const OVLLiveOutput&) = delete;

  // None when the conversion pipelines could not be made.
  const std::shared_ptr<OVLOutputKit>& kit() const { return kit_; }

  void setSyphonEnabled(bool enabled);
  bool syphonEnabled() const { return syphon_ != nullptr; }
  bool syphonHasClients() const { return syphon_ && syphon_->hasClients(); }

  void setOutputHeight(std::int64_t height);
  std::int64_t outputHeight() const { return outputHeight_; }

  void addSink(std::shared_ptr<OVLOutputSink> sink);
  void removeSink(const std::shared_ptr<OVLOutputSink>& sink);
  std::size_t sinkCount() const { return sinks_.size(); }

  bool wantsFrames() const;
  // Any thread.
  bool canAcceptFrame() const;
  void noteDroppedFrame() { droppedRenderFrames_.fetch_add(1); }
  std::uint64_t droppedRenderFrames() const { return droppedRenderFrames_.load(); }

  OVLOutputSize targetSizeFor(const media::OVLFrame& frame) const;

  // Renders and distributes one output frame of `request` for `frame`
  // (Source B: `sourceB`, may be null) unless the key is unchanged and not
  // forced. The frames are kept until the GPU is done with them.
  void renderRequest(const gpu::RenderRequest& request, std::shared_ptr<media::OVLFrame> frame,
                     std::shared_ptr<media::OVLFrame> sourceB, std::uint64_t key, bool force,
                     gpu::CommandQueue& queue);

  // Live recording: a QuickTime movie (ProRes 422 HQ, Rec. 709) of the
  // output picture at the output size, with host-clock timing. Never
  // replaces an existing file or one of the protected inputs.
  bool startRecording(const std::filesystem::path& destination,
                      const std::vector<std::filesystem::path>& protectedInputs, OVLOutputError* error);
  // The completion runs on the main queue.
  void stopRecording(RecordingCompletion completion);
  bool recording() const { return recordingActive_.load(); }
  bool recordingHeld() const { return recordingHeld_; }
  void setRecordingHeld(bool held) { recordingHeld_ = held; }
  // Any thread.
  double recordedSeconds() const;
  double recordStartClockSeconds() const { return recordStartClock_; }
  void setOnRecordingFailure(FailureCallback callback) { onRecordingFailure_ = std::move(callback); }
  const FailureCallback& onRecordingFailure() const { return onRecordingFailure_; }
  // Records and reports a failure of the active recording, once.
  void recordingFailed(const std::optional<OVLOutputError>& error);
  // Once per output timer tick: a recording that took no frame since the
  // previous tick writes its last picture again, so that a picture that
  // stands still still fills the movie's length. False when the recording
  // has no picture yet and wants one rendered.
  bool recordTick(gpu::CommandQueue& queue);

  static constexpr std::uint32_t kMaxFramesInFlight = 3;

#ifdef ORVELUNE_QA_HOOKS
  void setClockForTesting(Clock clock) { clock_ = std::move(clock); }
  // The writers made from now on fail their appends after `frames` frames.
  void failWriterAppendsAfterForTesting(std::int64_t frames) { failAppendsAfter_ = frames; }
  gpu::TextureHandle outputTextureForTesting() const { return linear_; }
  gpu::TextureHandle bgraTextureForTesting() const { return bgra_; }
#endif

 private:
  OVLLiveOutput() = default;
  bool setUpWriter(const OVLOutputSize& size);
  // Encodes the copy of the BGRA picture for the recorder; what to run when
  // the command buffer has completed (its argument: completed without
  // error), or nothing when the frame is skipped.
  std::function<void(bool)> prepareRecord(gpu::CommandBuffer& commandBuffer, const gpu::RenderRequest& request,
                                          const OVLOutputSize& size);
  // The next frame's time on the movie's time base, later than the last.
  std::int64_t nextRecordTicks();
  // From the writer queue.
  static void reportAppendFailure(const std::weak_ptr<OVLLiveOutput>& weak, const std::shared_ptr<ProResWriter>& writer,
                                  std::string message);
  bool ensureTexture(gpu::TextureHandle& texture, gpu::PixelFormat format, std::uint64_t width,
                     std::uint64_t height, gpu::TextureUsage usage, const char* label);
  double now() const;

  std::shared_ptr<gpu::Device> device_;
  Encoder encoder_;
  std::shared_ptr<gpu::Engine> engine_;
  gpu::RenderPipelineHandle present_;
  std::shared_ptr<OVLOutputKit> kit_;
  std::unique_ptr<OVLFrameServer> syphon_;
  std::vector<std::shared_ptr<OVLOutputSink>> sinks_;
  gpu::TextureHandle linear_;
  gpu::TextureHandle bgra_;
  std::uint64_t lastKey_ = 0;
  bool hasLast_ = false;
  std::atomic<std::uint64_t> droppedRenderFrames_{0};
  // The frames in flight and their slots; shared with completion handlers.
  std::shared_ptr<FrameSlots> slots_;
  std::int64_t outputHeight_ = 1080;
  Clock clock_;

  // Recording.
  std::filesystem::path recordURL_;
  std::shared_ptr<media::ExportFile> recordFile_;
  std::shared_ptr<ProResWriter> writer_;
  std::shared_ptr<RecordingPool> pool_;
  std::atomic<bool> recordingActive_{false};
  std::atomic<double> recordStart_{0};
  double lastRecordSeconds_ = -1;
  std::atomic<double> recordedSeconds_{0};
  double recordStartClock_;
  OVLOutputSize recordSize_;
  bool writerFailed_ = false;
  bool failureReported_ = false;
  bool recordingHeld_ = false;
  bool takenSinceTick_ = false;
  std::shared_ptr<exec::Group> inflight_;
  std::shared_ptr<exec::SerialQueue> writerQueue_;
  FailureCallback onRecordingFailure_;
  std::int64_t failAppendsAfter_ = -1;
};

}  // namespace orvelune::output
