// The do-nothing device: objects exist only as records (shared buffers get
// host memory so their contents can be read and written) and every command
// buffer completes as soon as it is committed.
#include <cstdlib>
#include <vector>

#include "backend.h"

namespace orvelune::gpu::detail {
namespace {

// The record owns its host memory, and mapped points into it. The vector must not be resized after
// that, or the pointer would dangle.
struct NullBuffer : BufferObject {
  std::vector<std::byte> memory;
};

// Waiting returns a default result at once, as there is never any work outstanding.
struct NullSubmission : Submission {
  SubmissionResult wait() override { return {}; }
};

class NullBackend final : public Backend {
 public:
  explicit NullBackend(DeviceInfo info) : info_(std::move(info)) {}

  const DeviceInfo& info() const override { return info_; }

  std::shared_ptr<TextureObject> newTexture(const TextureDescriptor& d, Status&) override {
    auto texture = std::make_shared<TextureObject>();
    texture->info = {d.format, d.width, d.height, d.usage, d.storage, false};
    return texture;
  }

  // Copies the base's description, narrows the usage to shader reads and drops the channel order,
  // recording only that there is one. The view keeps no reference to its base.
  std::shared_ptr<TextureObject> newTextureView(const std::shared_ptr<TextureObject>& base,
                                                SwizzleChannels, Status&) override {
    auto view = std::make_shared<TextureObject>();
    view->info = base->info;
    view->info.usage = kTextureUsageShaderRead;
    view->info.swizzled = true;
    return view;
  }

  std::shared_ptr<BufferObject> newBuffer(std::uint64_t length, StorageMode storage,
                                          Status&) override {
    auto buffer = std::make_shared<NullBuffer>();
    buffer->length = length;
    buffer->storage = storage;
    if (storage == StorageMode::Shared) {
      // Resizing fills the memory with zeros, so a shared buffer reads as zero until something is
      // written. Other storage modes get no memory here.
      buffer->memory.resize(length);
      buffer->mapped = buffer->memory.data();
    }
    return buffer;
  }

  std::shared_ptr<ComputePipelineObject> newComputePipeline(const ShaderFunction& function,
                                                            const std::vector<ResolvedConstant>&,
                                                            const ComputePipelineInfo& info, bool,
                                                            Status&) override {
    auto pipeline = std::make_shared<ComputePipelineObject>();
    // Only the address is kept, so the shader function must outlive the pipeline. The same holds
    // for both functions of a render pipeline below.
    pipeline->function = &function;
    pipeline->info = info;
    return pipeline;
  }

  // The constants are ignored since nothing is compiled; the merged bindings are moved into the
  // record.
  std::shared_ptr<RenderPipelineObject> newRenderPipeline(
      const ShaderFunction& vertex, const ShaderFunction& fragment,
      const std::vector<ResolvedConstant>&, std::vector<ShaderBinding> bindings,
      const RenderPipelineDescriptor& d, Status&) override {
    auto pipeline = std::make_shared<RenderPipelineObject>();
    pipeline->vertex = &vertex;
    pipeline->fragment = &fragment;
    pipeline->colorFormat = d.colorFormat;
    pipeline->additiveBlending = d.additiveBlending;
    pipeline->bindings = std::move(bindings);
    return pipeline;
  }

  // The list is never read, so a copy or dispatch in it leaves shared buffers as they were.
  std::unique_ptr<Submission> submit(const CommandList&, Status&) override {
    return std::make_unique<NullSubmission>();
  }

  Status savePipelineCache() override { return {}; }
  std::uint64_t validationMessageCount() const override { return 0; }

 private:
  DeviceInfo info_;
};

}  // namespace

// The caller's description is reported back unchanged; nothing is probed.
std::unique_ptr<Backend> createNullBackend(DeviceInfo info) {
  return std::make_unique<NullBackend>(std::move(info));
}

}  // namespace orvelune::gpu::detail
