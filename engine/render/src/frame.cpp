/*
 * Carries one encode call's passes onto the caller's command buffer. Setters and compute
 * dispatches go through a compute encoder that opens on demand, while blits, render passes and
 * fragment twins first close it, since one command buffer has a single encoder open at a time.
 * Arrays mirroring the current bindings let a twin draw with them, a reopened encoder take them
 * back and the log record them. Queued uploads run as the first encoder is about to open; finish()
 * then encodes the write-backs and gives borrowed resources back, at once or on completion,
 * depending on whether anything was encoded.
 */
#include "frame.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvelune::gpu {

namespace {

constexpr TextureUsage kReadWrite = kTextureUsageShaderRead | kTextureUsageShaderWrite;
// Line records longer than this travel in a pooled buffer, not inline.
constexpr std::size_t kInlineLineRecordBytes = 4096;
constexpr std::uint32_t kLineRecordIndex = 2;

}  // namespace

Frame::Frame(Engine::Impl& engine, CommandBuffer& commandBuffer, PassLog* log,
             std::shared_ptr<TexturePool> pool)
    : engine_(engine),
      pool_(pool ? std::move(pool) : engine.pool),
      commandBuffer_(commandBuffer),
      log_(log),
      variantFrame_(engine.beginFrame()) {
  textures_.reserve(16);
}

// finish() may still open a blit encoder and append to the log, so the command buffer and the log
// must outlive the frame. The variants looked up under variantFrame_ are let go only after that.
Frame::~Frame() {
  finish();
  engine_.endFrame(variantFrame_);
}

TextureHandle Frame::workingTexture(std::uint32_t width, std::uint32_t height, PixelFormat format) {
  return pooled(width, height, format, kReadWrite);
}

// Binding goes through compute(), so this call can open the encoder and trigger the queued
// uploads.
TextureHandle Frame::heldPicture(const std::optional<std::array<std::uint32_t, 2>>& size, std::uint32_t index) {
  const auto [width, height] = size.value_or(std::array<std::uint32_t, 2>{1, 1});
  const TextureHandle picture = workingTexture(width, height);
  setTexture(picture, index);
  return picture;
}

TextureHandle Frame::renderTarget(std::uint32_t width, std::uint32_t height, PixelFormat format) {
  return pooled(width, height, format, kTextureUsageShaderRead | kTextureUsageRenderTarget);
}

// A refused size still yields a usable 1 × 1 texture, so a non-null result does not prove the size
// asked for: check allocationFailed(), which stays set for the rest of the frame.
TextureHandle Frame::pooled(std::uint32_t width, std::uint32_t height, PixelFormat format,
                            TextureUsage usage) {
  TextureHandle texture = pool_->acquire(format, width, height, usage);
  if (!texture) {
    allocationFailed_ = true;
    texture = pool_->acquire(format, 1, 1, usage);
  }
  if (!texture) {
    // This texture is made outside the pool but joins textures_ below, so finish() hands it to the
    // pool like the borrowed ones.
    texture = device().newTexture({format, 1, 1, usage, StorageMode::Private, "Orvelune intermediate"});
  }
  if (texture) textures_.push_back(texture);
  return texture;
}

BufferHandle Frame::frameBuffer(std::uint64_t length) {
  const BufferHandle buffer = pool_->acquireBuffer(length);
  if (!buffer) {
    allocationFailed_ = true;
    return {};
  }
  buffers_.push_back(buffer);
  return buffer;
}

// Must come before the first pass: beginGpuWork() goes through this list once, and later entries
// would not be copied.
void Frame::uploadBeforeFirstPass(BufferHandle buffer, std::uint64_t offset,
                                  std::uint64_t bytesPerRow, TextureHandle texture) {
  uploads_.push_back({buffer, offset, bytesPerRow, texture});
}

// Only queued here; finish() encodes the copies, and only if the frame encoded some GPU work.
void Frame::writeBackAfterLastPass(TextureHandle texture, BufferHandle buffer,
                                   std::uint64_t offset, std::uint64_t bytesPerRow) {
  writeBacks_.push_back({buffer, offset, bytesPerRow, texture});
}

// Callers run this before opening their own encoder, because the uploads need a blit encoder to
// themselves. encoded_ is set even without uploads, as finish() reads it to choose how resources
// go back.
void Frame::beginGpuWork() {
  if (encoded_) return;
  encoded_ = true;
  if (uploads_.empty()) return;
  BlitEncoder blit = commandBuffer_.blitCommandEncoder();
  for (const Upload& u : uploads_) {
    blit.copyBufferToTexture(u.buffer, u.offset, u.bytesPerRow, u.texture);
    if (log_) log({EncodedPass::Kind::Blit, "upload", 0, 0, {}, {}, {}, {}});
  }
  blit.endEncoding();
}

ComputeEncoder& Frame::compute() {
  if (!compute_) {
    beginGpuWork();
    compute_.emplace(commandBuffer_.computeCommandEncoder());
    // After a twin, callers still count on what they bound before it, so the mirrors are replayed
    // instead of cleared.
    if (keepBindings_) {
      keepBindings_ = false;
      bindAll(*compute_, boundTextures_, boundBytes_, boundBuffers_);
      return *compute_;
    }
    // A new encoder starts with nothing bound; stale mirror entries would otherwise reach the log
    // and the twins.
    boundTextures_.fill({});
    boundBuffers_.fill({});
    for (auto& bytes : boundBytes_) bytes.clear();
    // The setters call compute() again, which returns at once because compute_ is already filled.
    if (lineRecordBuffer_) {
      setBuffer(lineRecordBuffer_, kLineRecordIndex);
    } else if (!lineRecordBytes_.empty()) {
      setBytes(lineRecordBytes_.data(), lineRecordBytes_.size(), kLineRecordIndex);
    }
  }
  return *compute_;
}

void Frame::endCompute() {
  if (!compute_) return;
  compute_->endEncoding();
  compute_.reset();
}

// An index past the mirror still reaches the encoder, but is neither logged, replayed nor shown to
// a twin.
void Frame::setTexture(TextureHandle texture, std::uint32_t index) {
  compute().setTexture(texture, index);
  if (index < boundTextures_.size()) boundTextures_[index] = texture;
}

// A slot holds either a buffer or bytes. Each setter empties the other mirror, so a replay or log
// entry cannot carry both.
void Frame::setBuffer(BufferHandle buffer, std::uint32_t index) {
  compute().setBuffer(buffer, 0, index);
  if (index < boundBuffers_.size()) {
    boundBuffers_[index] = buffer;
    boundBytes_[index].clear();
  }
}

void Frame::setBytes(const void* bytes, std::size_t length, std::uint32_t index) {
  compute().setBytes(bytes, length, index);
  if (index < boundBytes_.size()) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    boundBytes_[index].assign(first, first + length);
    boundBuffers_[index] = {};
  }
}

// 1024 floats make 4096 bytes and stay inline; 1025 make 4100 and need a buffer. If that is
// refused, the kernels get 4096 zero bytes rather than cut-off records. An earlier buffer stays in
// buffers_, so passes already encoded with it can still read it.
void Frame::setLineRecords(const std::vector<float>& records) {
  const std::size_t length = records.size() * sizeof(float);
  lineRecordBytes_.clear();
  lineRecordBuffer_ = {};
  if (length > kInlineLineRecordBytes) {
    lineRecordBuffer_ = frameBuffer(length);
    if (lineRecordBuffer_) {
      std::memcpy(device().contents(lineRecordBuffer_), records.data(), length);
    }
  }
  if (!lineRecordBuffer_) {
    // Empty records, or a pool that had no buffer for long ones: the kernels
    // reading index 2 still see a valid (zero) block.
    const std::size_t inlineLength = length == 0 ? 4 : std::min(length, kInlineLineRecordBytes);
    lineRecordBytes_.assign(inlineLength, 0);
    if (length > 0 && length <= kInlineLineRecordBytes) {
      std::memcpy(lineRecordBytes_.data(), records.data(), length);
    }
  }
  // An encoder already open still has the earlier records in this slot.
  if (compute_) {
    if (lineRecordBuffer_) {
      setBuffer(lineRecordBuffer_, kLineRecordIndex);
    } else {
      setBytes(lineRecordBytes_.data(), lineRecordBytes_.size(), kLineRecordIndex);
    }
  }
}

void Frame::dispatch(ComputePipelineHandle pipeline, const char* name, const void* bytes,
                     std::size_t length, std::uint32_t width, std::uint32_t height) {
  // This reference points into compute_, which endCompute() empties, so the twin branch must not
  // use it.
  ComputeEncoder& encoder = compute();
  // Bound before the twin is drawn, since the twin takes its uniforms from boundBytes_.
  if (bytes) setBytes(bytes, length, 0);
  const Engine::Impl::FragmentTwin twin =
      engine_.fragmentTwin(pipeline, boundTextures_, std::uint64_t{width} * height);
  const std::array<std::uint32_t, 4> area{drawFrom_.x, drawFrom_.y, width, height};
  // The origin serves one dispatch and is reset even when no twin runs.
  drawFrom_ = {};
  if (twin.pipeline) {
    endCompute();
    drawTwin(commandBuffer_, twin.pipeline, twin.target, area, boundTextures_, boundBytes_, boundBuffers_);
    keepBindings_ = true;
  } else {
    encoder.setComputePipeline(pipeline);
    encoder.dispatchThreads(width, height);
  }
  // endCompute() leaves the mirrors alone, so a twin's bindings are logged as fully as a compute
  // pass's.
  logDispatch(pipeline, name, width, height);
  if (log_ && twin.pipeline) {
    log_->passes.back().drawnWith = twin.pipeline;
    log_->passes.back().drawnInto = twin.target;
    log_->passes.back().drawnArea = area;
  }
}

void Frame::dispatchGroups(Kernel kernel, const void* bytes, std::size_t length,
                           std::uint32_t groupsX, std::uint32_t groupsY) {
  const ComputePipelineHandle pipeline = engine_.kernel(kernel);
  ComputeEncoder& encoder = compute();
  if (bytes) setBytes(bytes, length, 0);
  encoder.setComputePipeline(pipeline);
  encoder.dispatchThreadgroups(groupsX, groupsY);
  if (!log_) return;
  // As threads, so that a replay dispatches the same groups.
  const auto info = device().pipelineInfo(pipeline);
  // With threadgroups of 16 × 8, 3 × 2 groups are logged as 48 × 16 threads.
  const std::uint32_t w = info ? info->threadgroupSize[0] : 1, h = info ? info->threadgroupSize[1] : 1;
  logDispatch(pipeline, kernelName(kernel), groupsX * w, groupsY * h);
}

// Refused requests count too. A limit of 1 grants the first image and refuses the rest; a negative
// limit refuses none.
bool Frame::grantFeedbackImage() {
  ++feedbackImages_;
#ifdef ORVELUNE_QA_HOOKS
  const int limit = engine_.feedbackImageLimit.load();
  if (limit >= 0 && feedbackImages_ > limit) return false;
#endif
  return true;
}

// Copies the bound bytes, so later setBytes calls do not alter passes already logged. An empty
// byte vector means an unbound slot.
void Frame::logDispatch(ComputePipelineHandle pipeline, const char* name, std::uint32_t width,
                        std::uint32_t height) {
  if (!log_) return;
  EncodedPass pass{EncodedPass::Kind::Compute, name, width, height, pipeline, {}, {}, {}};
  for (std::uint32_t i = 0; i < boundTextures_.size(); ++i) {
    if (boundTextures_[i]) pass.textures.emplace_back(i, boundTextures_[i]);
  }
  for (std::uint32_t i = 0; i < boundBytes_.size(); ++i) {
    if (!boundBytes_[i].empty()) pass.bytes.emplace_back(i, boundBytes_[i]);
    if (boundBuffers_[i]) pass.buffers.push_back({i, boundBuffers_[i], 0});
  }
  log(std::move(pass));
}

void Frame::draw(RenderPipelineHandle pipeline, const char* name, TextureHandle target,
                 TextureHandle vertexTexture, const void* bytes, std::size_t length,
                 std::uint32_t vertexCount, std::uint32_t instancesAcross,
                 std::uint32_t instancesDown) {
  endCompute();
  // Unlike a twin, this pass drops the compute bindings: the next compute pass must set its
  // textures and bytes again. copy() does the same.
  keepBindings_ = false;
  beginGpuWork();
  RenderEncoder render = commandBuffer_.renderCommandEncoder({target, LoadAction::Clear, {0, 0, 0, 0}});
  render.setRenderPipeline(pipeline);
  render.setTexture(vertexTexture, 0);
  render.setBytes(bytes, length, 0);
  render.drawPrimitives(0, vertexCount, instancesAcross * instancesDown);
  render.endEncoding();
  if (!log_) return;
  EncodedPass pass{EncodedPass::Kind::Render, name, instancesAcross, instancesDown, {}, {}, {}, {}};
  pass.textures.emplace_back(0, vertexTexture);
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  pass.bytes.emplace_back(0, std::vector<std::uint8_t>(first, first + length));
  pass.renderPipeline = pipeline;
  pass.target = target;
  pass.vertices = vertexCount;
  log(std::move(pass));
}

void Frame::copy(TextureHandle from, Origin fromOrigin, Size size, TextureHandle to,
                 Origin toOrigin) {
  endCompute();
  keepBindings_ = false;
  beginGpuWork();
  BlitEncoder blit = commandBuffer_.blitCommandEncoder();
  blit.copyTexture(from, fromOrigin, size, to, toOrigin);
  blit.endEncoding();
  if (log_) log({EncodedPass::Kind::Blit, "copy", size.width, size.height, {}, {}, {}, {}});
}

// Dereferences log_ unchecked; callers test it first.
void Frame::log(EncodedPass pass) { log_->passes.push_back(std::move(pass)); }

void Frame::finish() {
  if (finished_) return;
  // Set first, so the destructor's call does nothing after an explicit finish().
  finished_ = true;
  endCompute();
  if (encoded_ && !writeBacks_.empty()) {
    BlitEncoder blit = commandBuffer_.blitCommandEncoder();
    for (const Upload& u : writeBacks_) {
      blit.copyTextureToBuffer(u.texture, u.buffer, u.offset, u.bytesPerRow);
      if (log_) log({EncodedPass::Kind::Blit, "write back", 0, 0, {}, {}, {}, {}});
    }
    blit.endEncoding();
  }
  if (!encoded_) {
    // Nothing reached the command buffer: the borrowed resources go back now.
    pool_->recycle(textures_, buffers_);
    for (TextureHandle view : views_) device().release(view);
    return;
  }
  if (!views_.empty()) {
    // The handler owns the views and its own device handle, because the frame may be gone by the
    // time it runs.
    commandBuffer_.addCompletedHandler(
        [device = engine_.device, views = std::move(views_)](const CompletedCommandBuffer&) {
          for (TextureHandle view : views) device->release(view);
        });
  }
  pool_->recycleOnCompletion(commandBuffer_, std::move(textures_), std::move(buffers_), pool_);
}

}  // namespace orvelune::gpu
