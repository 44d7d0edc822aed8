// The network-video output: sends the output picture as an NDI source. Each
// frame is packed to UYVY on the GPU into one of three slots of shared
// memory that the runtime then reads in place; frames are sent only while a
// receiver is connected. The runtime's calls that create, send and destroy
// run in order on the output's own queue. A sink of the live output.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/live/ndi_runtime.h"
#include "orvelune/output/output_kit.h"
#include "orvelune/output/output_sink.h"

namespace orvelune::live {

struct OVLNDIFrameRate {
  int numerator = 30000;
  int denominator = 1000;
  bool operator==(const OVLNDIFrameRate&) const = default;
};
// 29.97-style rates become N / 1001, every other rate round(r × 1000) / 1000;
// a rate that is not positive counts as 30.
OVLNDIFrameRate ndiFrameRate(double rate);

struct OVLNDIFrameSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool operator==(const OVLNDIFrameSize&) const = default;
};
// The sent size for a picture: `outputHeight` high (the picture's height when
// not positive), the picture's aspect, even width, at most 4096 a side.
OVLNDIFrameSize ndiFrameSize(std::int64_t outputHeight, std::uint64_t pictureWidth, std::uint64_t pictureHeight);

// One packing target: a UYVY picture of width × height pixels in shared GPU
// memory (width / 2 four-byte elements per row), and the RGBA8 texture the
// packing kernel writes, copied into that memory on the GPU.
class OVLNDISlot {
 public:
  static std::shared_ptr<OVLNDISlot> create(std::shared_ptr<gpu::Device> device, std::uint64_t width,
                                            std::uint64_t height);
  ~OVLNDISlot();
  OVLNDISlot(const OVLNDISlot&) = delete;
  OVLNDISlot& operator=(const OVLNDISlot&) = delete;

  gpu::TextureHandle texture() const { return texture_; }
  gpu::BufferHandle surface() const { return surface_; }
  std::uint8_t* data() const { return data_; }
  std::uint64_t bytesPerRow() const { return (width_ / 2) * 4; }
  std::uint64_t width() const { return width_; }
  std::uint64_t height() const { return height_; }
  bool busy() const { return busy_.load(); }
  void setBusy(bool busy) { busy_.store(busy); }

 private:
  OVLNDISlot() = default;

  std::shared_ptr<gpu::Device> device_;
  gpu::TextureHandle texture_;
  gpu::BufferHandle surface_;
  std::uint8_t* data_ = nullptr;
  std::uint64_t width_ = 0;
  std::uint64_t height_ = 0;
  std::atomic<bool> busy_{false};
};

class OVLNDIOutput : public output::OVLOutputSink {
 public:
  using Runtime = std::function<const ndi::Api*()>;

  // Packs with `kit`; `runtime` finds the NDI runtime (the process's,
  // loaded on first use, unless a test gives another).
  explicit OVLNDIOutput(std::shared_ptr<output::OVLOutputKit> kit, Runtime runtime = ndi::api);
  ~OVLNDIOutput() override;
  OVLNDIOutput(const OVLNDIOutput&) = delete;
  OVLNDIOutput& operator=(const OVLNDIOutput&) = delete;

  // The real path of the process's runtime library; none when not loaded.
  static std::optional<std::string> libraryPath();

  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  // Empty means "Orvelune"; a new name restarts a running sender.
  void setSourceName(const std::string& name);
  const std::string& sourceName() const { return sourceName_; }
  void setOutputHeight(std::int64_t height) { outputHeight_ = height; }
  std::int64_t outputHeight() const { return outputHeight_; }
  void setFrameRate(double rate) { frameRate_ = rate; }
  double frameRate() const { return frameRate_; }

  // "NDI Runtime not installed", "Couldn't start the NDI sender" or none.
  const std::optional<std::string>& problem() const { return problem_; }
  int connections();
  bool onProgram();
  bool onPreview();

  // A sender runs and a receiver is connected.
  bool wantsFrames() override;
  // The output height, or 0 when it is negative; the aspect plays no part.
  std::uint64_t pictureHeightForAspect(double pictureAspect) override;
  // Packs the picture into a free slot and sends it once the GPU is done;
  // without a free slot the frame is dropped.
  void encodePicture(gpu::TextureHandle picture, gpu::CommandBuffer& commandBuffer) override;

  // A slot of that size that is not busy, making three new ones when the
  // size changed; none when all are busy or new ones cannot be made.
  std::shared_ptr<OVLNDISlot> slotForWidth(std::uint64_t width, std::uint64_t height);

  void startSender();
  void stopSender();
  // Returns once everything scheduled on the send queue has run.
  void waitForSendQueue();

  struct SendState;

 private:
  std::shared_ptr<output::OVLOutputKit> kit_;
  std::shared_ptr<gpu::Device> device_;
  Runtime runtime_;
  const ndi::Api* api_ = nullptr;
  std::shared_ptr<exec::SerialQueue> queue_;
  std::shared_ptr<SendState> state_;
  ndi::Sender sender_ = nullptr;
  std::vector<std::shared_ptr<OVLNDISlot>> slots_;
  std::size_t next_ = 0;
  std::optional<std::string> problem_;
  ndi::Tally tally_{false, false};
  bool enabled_ = false;
  std::string sourceName_ = "Orvelune";
  std::int64_t outputHeight_ = 1080;
  double frameRate_ = 30;
};

}  // namespace orvelune::live
