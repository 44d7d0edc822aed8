// The processed still at the source picture's full size as a 16-bit PNG,
// written through a working file and moved into place.
#include "orvelune/export/export_memory.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/media/export_file.h"
#include "ov_fs/file_names.h"
#include "orvelune/media/png_data.h"
#include "orvelune/preview/preview_renderer.h"
#include "renderer_support.h"

namespace orvelune::preview {

namespace {

constexpr const char* kNoStill = "No still image or live picture.";

}  // namespace

// Renders the current still or live picture once, waits for the GPU and writes the result. It is
// refused while a movie is loaded. drawnSmaller is false after any failure, as it is set only once
// the file is in place.
bool OVLPreviewRenderer::exportProcessedImageToURL(const std::filesystem::path& url, Error* error, bool* drawnSmaller) {
  if (drawnSmaller != nullptr) *drawnSmaller = false;
  const auto failed = [error](std::string message) {
    if (error != nullptr) *error = previewError(std::move(message));
    return false;
  };
  if (!sourceFrame_ || video_) return failed(kNoStill);
  // Trouble with the destination carries a code of its own, so callers can tell it from a failed
  // render.
  const auto refused = [error](std::string message) {
    if (error != nullptr) *error = Error{ORVELUNE_BUNDLE_ID, kExportRefusedCode, std::move(message)};
    return false;
  };
  media::ExportFile file;
  // The destination is checked before any texture is made, so a refused name costs no rendering.
  const Status prepared = file.prepare(url, exportInputURLs(), overwriteExistingExports_);
  if (prepared.failed) return refused(prepared.message);
  if (auto problem = ov_fs::still_name_problem(url)) return refused(*problem);

  const PixelSize size = imageSize();
  // What the process holds before the still's own pictures are made.
  const std::uint64_t resident = media::exporting::residentBytes();
  const std::shared_ptr<media::OVLFrame> destination = newOutputTexture(size.width, size.height);
  if (!destination) return failed("The still picture could not be made.");
  // Four channels of 16 bits are 8 bytes a pixel: 1920 × 1080 gives 15360 bytes a row and 16588800
  // in all. The 64-bit type keeps large pictures from overflowing.
  const std::uint64_t bytesPerRow = std::uint64_t{size.width} * 8;
  const gpu::BufferHandle readback = device_->newBuffer(bytesPerRow * size.height, gpu::StorageMode::Shared);
  if (!readback) return failed("The still picture could not be made.");
  // Frees the buffer on every return from here on. It is declared after the null check, so it
  // holds only a real buffer.
  struct Released {
    gpu::Device& device;
    gpu::BufferHandle buffer;
    ~Released() { device.release(buffer); }
  } released{*device_, readback};

  // The preview's look and input timing at full size, with fresh feedback.
  const CRTParameters look = programLook();
  const std::shared_ptr<media::OVLFrame> input = inputFrameForParameters(look);
  gpu::RenderRequest request;
  request.look = look;
  request.source = textureImage(input->texture());
  request.sourceEncoding = sourceEncoding();
  request.destination = textureImage(destination->texture());
  // Measuring the source's lines is left out unless the look asks to match them.
  if (look.lineLock == 1) request.lines = sourceLinesFor(input);
  request.frameIndex = clockIndex_;
  request.frameRate = clockRate_;
  request.feedbackState = std::make_shared<gpu::FeedbackState>();
  if (sourceBFrame_) request.sourceB = textureImage(sourceBFrame_->texture());
  // On a software device the frame's textures are the process's memory.
  if (device_->info().software) {
    request.workingBudget = media::exporting::stillFrameBudget(resident, int(size.width), int(size.height));
    request.budgetCounts = gpu::RenderRequest::BudgetCounts::EveryTexture;
  }
  // The encoder is given a pointer to this local, which therefore has to live at least until the
  // command buffer has completed.
  bool smaller = false;
  request.keptWithinBudget = &smaller;

  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune still");
  const Status encoded = encoder_(commandBuffer, request);
  if (encoded.failed) return failed(encoded.message);
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  // Encoded after the render in the same command buffer, so it copies the finished picture into
  // memory the CPU can read.
  blit.copyTextureToBuffer(destination->texture(), readback, 0, bytesPerRow);
  blit.endEncoding();
  holdUntilCompleted(commandBuffer, input, sourceBFrame_, destination);
  commandBuffer.commit();
  // The buffer's contents mean nothing before this returns, and only a completed status lets them
  // be written.
  commandBuffer.waitUntilCompleted();
  if (commandBuffer.status() != gpu::CommandBufferStatus::Completed) return failed(commandBuffer.error());

  const Status written =
      media::writeRGBA16Png(file.workingFile(), static_cast<const std::uint16_t*>(device_->contents(readback)),
                            size.width, size.height, bytesPerRow);
  if (written.failed) return failed(written.message);
  // Reached only after the whole PNG was written to the working file.
  const Status published = file.publish();
  if (published.failed) return failed(published.message);
  if (drawnSmaller != nullptr) *drawnSmaller = smaller;
  return true;
}

}  // namespace orvelune::preview
