// A live output over the test device with a stand-in for the engine's
// encode, a source frame, sinks that record what they are given, and helpers
// to wait for the GPU and the main queue.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "orvelune/exec/queue.h"
#include "orvelune/output/live_output.h"

namespace orvelune::output::testing {

class FakeSink : public OVLOutputSink {
 public:
  std::uint64_t pictureHeightForAspect(double) override { return wish; }
  void encodePicture(gpu::TextureHandle picture, gpu::CommandBuffer& commandBuffer) override {
    pictures.push_back(picture);
    if (onEncode) onEncode(commandBuffer);
  }
  bool wantsFrames() override { return wants; }

  bool wants = true;
  std::uint64_t wish = 0;
  std::vector<gpu::TextureHandle> pictures;
  std::function<void(gpu::CommandBuffer&)> onEncode;
};

class LiveOutputTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    live = OVLLiveOutput::create(
        device,
        [this](gpu::CommandBuffer& cb, const gpu::RenderRequest& request) {
          ++encodes;
          destinations.push_back(request.destination);
          // Stands in for the engine's render: the source as it is.
          const auto from = device->textureInfo(request.source.texture());
          const auto to = device->textureInfo(request.destination.texture());
          if (from && to && from->format == to->format && from->width == to->width && from->height == to->height) {
            gpu::BlitEncoder blit = cb.blitCommandEncoder();
            blit.copyTexture(request.source.texture(), request.destination.texture());
            blit.endEncoding();
          }
          return encodeFails ? Status::failure("encode failed") : Status::success();
        },
        present, media::presentShaderLibrary());
    source = frame(64, 36);
  }
  void TearDown() override {
    if (live) {
      drainGpu();
      live.reset();
    }
    source.reset();
    KitTest::TearDown();
  }

 public:
  std::shared_ptr<media::OVLFrame> frame(std::uint32_t width, std::uint32_t height) {
    return std::make_shared<media::OVLFrame>(
        make(gpu::PixelFormat::RGBA8Unorm, width, height, gpu::kTextureUsageShaderRead), nullptr);
  }
  void render(std::uint64_t key, bool force = false, std::int64_t frameIndex = 0) {
    gpu::RenderRequest request;
    request.source.handle = source->texture();
    request.frameIndex = frameIndex;
    request.frameRate = 25;
    live->renderRequest(request, source, nullptr, key, force, *queue);
  }
  // Handlers run in commit order: once a later buffer completes, every
  // output frame's handler has run.
  void drainGpu() {
    gpu::CommandBuffer cb = queue->commandBuffer();
    cb.commit();
    cb.waitUntilCompleted();
  }
  static exec::PumpedMainQueue& mainQueue() {
    return static_cast<exec::PumpedMainQueue&>(*exec::mainQueue());
  }

  std::shared_ptr<OVLLiveOutput> live;
  std::shared_ptr<media::OVLFrame> source;
  int encodes = 0;
  bool encodeFails = false;
  std::vector<gpu::GpuImage> destinations;
};

// Standard output of a command.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace orvelune::output::testing
