// One encode call's hold on the GPU: the textures and buffers it borrows from
// the pool (returned when the command buffer completes), the encoders it
// opens on the caller's command buffer, the dispatch helpers every pass
// uses, and the optional log of named passes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine_impl.h"
#include "orvelune/engine/pass_log.h"

namespace orvelune::gpu {

// The record bound for a kernel that reads none.
inline constexpr std::uint8_t kNoUniforms[4] = {};

class Frame {
 public:
  // `pool`: where working textures come from; none takes the engine's.
  Frame(Engine::Impl& engine, CommandBuffer& commandBuffer, PassLog* log,
        std::shared_ptr<TexturePool> pool = nullptr);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  Engine::Impl& engine() const { return engine_; }
  Device& device() const { return *engine_.device; }
  CommandBuffer& commandBuffer() const { return commandBuffer_; }
  const std::shared_ptr<TexturePool>& pool() const { return pool_; }

  // A pooled texture (shader read and write). When the pool has none of that
  // size, the frame notes an allocation failure and makes do with 1 × 1;
  // null only when the device refuses even that.
  TextureHandle workingTexture(std::uint32_t width, std::uint32_t height,
                               PixelFormat format = PixelFormat::RGBA32Float);
  // A working picture of `size` (across, down) that one pass works out once
  // for the many pixels of the next, bound at texture `index` for that one;
  // a texel there when there is none, as its kernel declares it either way.
  TextureHandle heldPicture(const std::optional<std::array<std::uint32_t, 2>>& size, std::uint32_t index);
  // The same for a texture that a render pass draws into (shader read and
  // render target).
  TextureHandle renderTarget(std::uint32_t width, std::uint32_t height, PixelFormat format);
  // A pooled shared buffer; null (and an allocation failure) when refused.
  BufferHandle frameBuffer(std::uint64_t length);
  // Keeps a texture borrowed from the pool elsewhere until completion.
  void borrow(TextureHandle texture) { textures_.push_back(texture); }
  bool allocationFailed() const { return allocationFailed_; }
  void noteAllocationFailure() { allocationFailed_ = true; }
  // Whether the pool may give this frame one more feedback image; only a
  // test's limit refuses.
  bool grantFeedbackImage();

  // Resolving buffer images: uploads run before the first pass, write-backs
  // after the last; views are released once the GPU is done with them.
  void uploadBeforeFirstPass(BufferHandle buffer, std::uint64_t offset, std::uint64_t bytesPerRow,
                             TextureHandle texture);
  void writeBackAfterLastPass(TextureHandle texture, BufferHandle buffer, std::uint64_t offset,
                              std::uint64_t bytesPerRow);
  void releaseOnCompletion(TextureHandle view) { views_.push_back(view); }

  // The frame's compute encoder, opened on first use. Bindings last until it
  // ends; the line records are bound again whenever it opens.
  void endCompute();
  void setTexture(TextureHandle texture, std::uint32_t index);
  void setBuffer(BufferHandle buffer, std::uint32_t index);
  void setBytes(const void* bytes, std::size_t length, std::uint32_t index);
  template <class Record>
  void setBytes(const Record& record, std::uint32_t index) {
    setBytes(&record, sizeof(Record), index);
  }
  // The per-line records at buffer index 2, for the rest of the frame.
  void setLineRecords(const std::vector<float>& records);

  // Exactly width × height threads of `pipeline` (the kernels check their
  // grid), with `bytes` at buffer index 0 when given. Where the kernel has a
  // fragment twin that the engine uses, the twin draws the width × height
  // pixels of its picture that the threads write (from the top left unless
  // drawNextFrom says otherwise).
  void dispatch(ComputePipelineHandle pipeline, const char* name, const void* bytes,
                std::size_t length, std::uint32_t width, std::uint32_t height);
  void dispatch(Kernel kernel, const void* bytes, std::size_t length, std::uint32_t width,
                std::uint32_t height) {
    dispatch(engine_.kernel(kernel), kernelName(kernel), bytes, length, width, height);
  }
  // Through the pipeline specialised for `record` where the kernel has one.
  template <class Record>
  void dispatch(Kernel kernel, const Record& record, std::uint32_t width, std::uint32_t height) {
    const std::optional<Specialisation> s = specialisationFor(kernel, record);
    dispatch(s ? specialised(kernel, *s) : engine_.kernel(kernel), kernelName(kernel), &record, sizeof(Record),
             width, height);
  }
  // The pipeline built for `s`, or the kernel's own while the frame does
  // without specialisation.
  void setSpecialising(bool on, bool onceSettled = false) {
    specialising_ = on;
    onceSettled_ = onceSettled;
  }
  ComputePipelineHandle specialised(Kernel kernel, const Specialisation& s) {
    return specialising_ ? engine_.specialised(kernel, s, variantFrame_, onceSettled_) : engine_.kernel(kernel);
  }
  ComputePipelineHandle specialisedTube(bool fullRaster, bool splatBeam, const Specialisation& s) {
    return specialising_ ? engine_.specialisedTube(fullRaster, splatBeam, s, variantFrame_, onceSettled_)
                         : engine_.plainTube(fullRaster, splatBeam);
  }
  // A kernel whose threads each write `run` pixels side by side along a
  // row of a width × height picture.
  template <class Record>
  void dispatchRuns(Kernel kernel, const Record& record, std::uint32_t width, std::uint32_t height,
                    std::uint32_t run) {
    dispatch(kernel, record, (width + run - 1) / run, height);
    wroteRuns(run);
  }
  // The pass just dispatched wrote `run` pixels a thread along its rows,
  // spaced as the kernel says.
  void wroteRuns(std::uint32_t run) {
    if (log_ && !log_->passes.empty()) log_->passes.back().run = run;
  }
  // The pass just dispatched by dispatchRuns or dispatchImage runs its
  // threads down columns rather than along rows.
  void runsGoDown() {
    if (log_ && !log_->passes.empty()) log_->passes.back().runDown = true;
  }
  // Where the next dispatch's threads store their first pixel, for its
  // twin, when that is not the top left.
  void drawNextFrom(Origin origin) { drawFrom_ = origin; }
  // Threadgroups of the kernel's own size (logged as the threads they hold).
  void dispatchGroups(Kernel kernel, const void* bytes, std::size_t length, std::uint32_t groupsX,
                      std::uint32_t groupsY);
  template <class Record>
  void dispatchGroups(Kernel kernel, const Record& record, std::uint32_t groupsX,
                      std::uint32_t groupsY) {
    dispatchGroups(kernel, &record, sizeof(Record), groupsX, groupsY);
  }
  // Input at texture 0, output at texture 1; skipped when either is missing.
  template <class Record>
  void dispatchImage(Kernel kernel, TextureHandle input, TextureHandle output,
                     const Record& record, std::uint32_t width, std::uint32_t height,
                     std::uint32_t run = 1) {
    if (!input || !output) return;
    setTexture(input, 0);
    setTexture(output, 1);
    dispatchRuns(kernel, record, width, height, run);
  }

  // One render pass outside the compute encoder: `target` cleared to zero,
  // then a strip of `vertexCount` vertices drawn once for each of
  // instancesAcross × instancesDown instances, with `vertexTexture` at
  // texture 0 and `bytes` at buffer 0 of both stages.
  void draw(RenderPipelineHandle pipeline, const char* name, TextureHandle target,
            TextureHandle vertexTexture, const void* bytes, std::size_t length,
            std::uint32_t vertexCount, std::uint32_t instancesAcross,
            std::uint32_t instancesDown);

  // A texture-to-texture copy outside the compute encoder.
  void copy(TextureHandle from, Origin fromOrigin, Size size, TextureHandle to, Origin toOrigin);

  // Ends the encoders, writes buffer images back and hands every borrowed
  // texture and buffer to the pool for when the command buffer completes
  // (at once when nothing was encoded). Runs once; the destructor calls it.
  void finish();

 private:
  ComputeEncoder& compute();
  TextureHandle pooled(std::uint32_t width, std::uint32_t height, PixelFormat format,
                       TextureUsage usage);
  void beginGpuWork();
  void logDispatch(ComputePipelineHandle pipeline, const char* name, std::uint32_t width,
                   std::uint32_t height);
  void log(EncodedPass pass);

  struct Upload {
    BufferHandle buffer;
    std::uint64_t offset;
    std::uint64_t bytesPerRow;
    TextureHandle texture;
  };

  Engine::Impl& engine_;
  std::shared_ptr<TexturePool> pool_;
  CommandBuffer& commandBuffer_;
  PassLog* log_;
  std::vector<TextureHandle> textures_;
  std::vector<BufferHandle> buffers_;
  std::vector<TextureHandle> views_;
  std::vector<Upload> uploads_;
  std::vector<Upload> writeBacks_;
  bool allocationFailed_ = false;
  int feedbackImages_ = 0;
  bool encoded_ = false;
  bool finished_ = false;
  bool specialising_ = true;
  bool onceSettled_ = false;
  // Until the frame goes, the variants it looked up stay.
  std::uint64_t variantFrame_;
  std::optional<ComputeEncoder> compute_;
  // A twin's render pass ended the compute encoder: its successor takes the
  // same bindings.
  bool keepBindings_ = false;
  Origin drawFrom_{};

  // The line records: inline bytes, or a pooled buffer when long.
  std::vector<std::uint8_t> lineRecordBytes_;
  BufferHandle lineRecordBuffer_;

  // Current compute bindings, for the log and for fragment twins.
  std::array<TextureHandle, kMaxTextureIndex + 1> boundTextures_{};
  std::array<std::vector<std::uint8_t>, kMaxBufferIndex + 1> boundBytes_{};
  std::array<BufferHandle, kMaxBufferIndex + 1> boundBuffers_{};
};

}  // namespace orvelune::gpu
