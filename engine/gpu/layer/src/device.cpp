/*
 * Creates GPU resources for callers, who get back handles rather than the objects. A creating call
 * checks its request, has the backend build the object, then puts it in a table of the shared
 * DeviceCore and returns the handle for that slot; a refused request gives an empty handle and a
 * failed Status. Later calls turn the handle back into a shared pointer and treat a miss as stale.
 * Texture uploads and read-backs pass through a temporary shared buffer and the device's own
 * transfer queue: an upload returns once its copy is committed, a read-back waits for the GPU.
 * Pipelines first have their named constants turned into ids and raw bits.
 */
#include "orvelune/gpu/device.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "device_core.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/log.h"

namespace orvelune::gpu {

using detail::DeviceCore;

namespace {

// The caller may pass no Status; the message is then dropped and the empty handle is the one sign
// of failure.
void report(Status* status, std::string message) {
  if (status) *status = Status::failure(std::move(message));
}

std::string describeConstant(const FunctionConstant& c) {
  return "'" + c.name + "'";
}

// Turns named constants into ids and bit patterns, checking names and types.
bool resolveConstants(const ShaderFunction& function, const std::vector<FunctionConstant>& given,
                      std::vector<detail::ResolvedConstant>& out, bool ignoreMissing,
                      Status& status) {
  // With ignoreMissing set, a name the function does not declare is skipped instead of refused.
  // newRenderPipeline relies on this, because it passes one list to two stages and has already
  // checked that each name exists in at least one of them.
  for (const auto& c : given) {
    const SpecConstant* match = nullptr;
    for (const auto& declared : function.constantList()) {
      if (c.name == declared.name) match = &declared;
    }
    if (!match) {
      if (ignoreMissing) continue;
      status = Status::failure("function '" + std::string(function.name) +
                               "' has no function constant " + describeConstant(c));
      return false;
    }
    // Repeats are found by id among the constants resolved so far, so out must be empty on entry.
    // A skipped name never gets here.
    for (const auto& r : out) {
      if (r.id == match->id) {
        status = Status::failure("function constant " + describeConstant(c) + " given twice");
        return false;
      }
    }
    std::uint32_t bits = 0;
    const bool isBool = std::holds_alternative<bool>(c.value);
    // Bool pairs only with bool: a number given for a Bool constant fails, and so does a bool
    // given for a numeric one. Numbers of different kinds are converted below, so the integer 2
    // given for a Float constant is accepted as 2.0.
    if ((match->type == ConstantType::Bool) != isBool) {
      status = Status::failure("function constant " + describeConstant(c) + " has the wrong type");
      return false;
    }
    std::visit(
        [&](auto v) {
          using V = decltype(v);
          if constexpr (std::is_same_v<V, bool>) {
            bits = v ? 1u : 0u;
          } else {
            switch (match->type) {
              case ConstantType::Float: {
                float f = static_cast<float>(v);
                // memcpy keeps the float's bit pattern, where a cast would convert its value: 1.0f
                // becomes 0x3f800000, not 1.
                std::memcpy(&bits, &f, 4);
                break;
              }
              case ConstantType::Int: {
                auto i = static_cast<std::int32_t>(v);
                // A negative value keeps its two's complement bits, so -1 is stored as 0xffffffff.
                std::memcpy(&bits, &i, 4);
                break;
              }
              default:
                bits = static_cast<std::uint32_t>(v);
            }
          }
        },
        c.value);
    out.push_back({match->id, bits});
  }
  return true;
}

// Returns null only after putting a failure in status, so the pipeline builders can return an
// empty handle at once without writing a message of their own. On success status is left as it
// was.
const ShaderFunction* findFunction(const ShaderLibrary* library, const std::string& name,
                                   ShaderStage stage, Status& status) {
  if (!library) {
    status = Status::failure("no shader library");
    return nullptr;
  }
  const ShaderFunction* function = library->find(name);
  if (!function) {
    status = Status::failure("the shader library has no function '" + name + "'");
    return nullptr;
  }
  if (function->stage != stage) {
    status = Status::failure("function '" + name + "' is not a " +
                             (stage == ShaderStage::Compute  ? "compute kernel"
                              : stage == ShaderStage::Vertex ? "vertex function"
                                                             : "fragment function"));
    return nullptr;
  }
  return function;
}

}  // namespace

// The transfer queue is made in the body, when core_ is already set.
Device::Device(std::shared_ptr<DeviceCore> core) : core_(std::move(core)) {
  transferQueue_ = newCommandQueue("Orvelune transfers");
}

Device::~Device() {
  // A destructor's body runs before its members are destroyed, so this device lets go of the queue
  // before its own reference to core_, in whatever order the two are declared.
  transferQueue_.reset();
}

std::shared_ptr<Device> Device::createSystemDefault(Status& status, const DeviceOptions& options) {
  auto backend = detail::createVulkanBackend(options, status);
  if (!backend) return nullptr;
  // Success is written only once a backend exists; on the null path status keeps what
  // createVulkanBackend left in it.
  status = Status::success();
  return std::shared_ptr<Device>(new Device(std::make_shared<DeviceCore>(std::move(backend))));
}

std::shared_ptr<Device> Device::createNull(DeviceInfo info) {
  if (info.name.empty()) info.name = "null device";
  return std::shared_ptr<Device>(
      new Device(std::make_shared<DeviceCore>(detail::createNullBackend(std::move(info)))));
}

const DeviceInfo& Device::info() const { return core_->backend->info(); }

// The checks run from format to size to usage, and the first that fails is the one reported. The
// backend is asked only for a known format, sides from 1 to maxTextureSide and known usage bits.
TextureHandle Device::newTexture(const TextureDescriptor& d, Status* status) {
  const auto& limits = info();
  if (!isPixelFormat(static_cast<std::uint64_t>(d.format))) {
    report(status, "unknown pixel format " + std::to_string(static_cast<std::uint64_t>(d.format)));
    return {};
  }
  if (d.width == 0 || d.height == 0 || d.width > limits.maxTextureSide ||
      d.height > limits.maxTextureSide) {
    report(status, "texture size " + std::to_string(d.width) + " x " + std::to_string(d.height) +
                       " is outside 1 ... " + std::to_string(limits.maxTextureSide));
    return {};
  }
  if ((d.usage & ~kTextureUsageKnown) != 0) {
    report(status, "unknown texture usage bits");
    return {};
  }
  Status made;
  std::shared_ptr<detail::TextureObject> object;
  // Applies only when a kernel may write the texture and the caller did not ask for a render
  // target already.
  if (limits.software && (d.usage & kTextureUsageShaderWrite) && !(d.usage & kTextureUsageRenderTarget)) {
    // A software device draws a picture faster than a kernel writes it, so
    // what kernels write can be drawn into too where the format allows.
    TextureDescriptor drawable = d;
    drawable.usage |= kTextureUsageRenderTarget;
    object = core_->backend->newTexture(drawable, made);
    if (object) {
      // The extra render-target bit is hidden again, so textureInfo and later usage checks see
      // what the caller asked for. The drawable flag alone records that the object can also be
      // drawn into.
      object->info.usage = d.usage;
      object->info.drawable = true;
    }
  }
  // Also the second try after a refused drawable version: the format may not allow drawing and
  // still be fine for the usage requested. Only if this fails too does the caller see an error.
  if (!object) object = core_->backend->newTexture(d, made);
  if (!object) {
    report(status, made.message);
    return {};
  }
  // No labelMutex here, since the object is not in the table yet and no other thread can find it
  // by handle.
  object->label = d.label;
  if (status) *status = Status::success();
  return core_->textures.insert(std::move(object));
}

TextureHandle Device::newTextureView(TextureHandle texture, SwizzleChannels swizzle, Status* status) {
  auto base = core_->textures.find(texture);
  if (!base) {
    report(status, "stale texture handle");
    return {};
  }
  // Views never stack, so the object under a view is always a plain texture.
  if (base->info.swizzled) {
    report(status, "a view is made from a texture, not from another view");
    return {};
  }
  if ((base->info.usage & kTextureUsageShaderRead) == 0) {
    report(status, "a view is for sampling; the texture has no shader-read usage");
    return {};
  }
  Status made;
  auto view = core_->backend->newTextureView(base, swizzle, made);
  if (!view) {
    report(status, made.message);
    return {};
  }
  view->label = base->label;
  if (status) *status = Status::success();
  // The view gets a handle of its own, and is looked up and released apart from its base.
  return core_->textures.insert(std::move(view));
}

std::optional<TextureInfo> Device::textureInfo(TextureHandle texture) const {
  auto object = core_->textures.find(texture);
  if (!object) return std::nullopt;
  // Returns a copy, which stays usable after the texture is released but does not keep it alive.
  return object->info;
}

void Device::setLabel(TextureHandle texture, std::string_view label) {
  if (auto object = core_->textures.find(texture)) {
    // The lock is declared after object, so it is released first. That matters if another thread
    // has released the handle meanwhile: object may then be the last owner, and the mutex lives
    // inside the texture.
    std::lock_guard lock(object->labelMutex);
    object->label = label;
  }
}

std::string Device::label(TextureHandle texture) const {
  auto object = core_->textures.find(texture);
  if (!object) return {};
  std::lock_guard lock(object->labelMutex);
  // The copy is made while the lock is held, so a setLabel on another thread cannot change the
  // string halfway through.
  return object->label;
}

namespace {

// Rows may be padded, but only by whole pixels. For a texture 10 pixels wide with 4-byte pixels,
// 40 bytes per row is the least, 44 is accepted and 42 is refused. A default Status means the rows
// fit.
Status checkRows(const TextureInfo& info, const void* bytes, std::uint64_t bytesPerRow) {
  const std::uint64_t pixel = bytesPerPixel(info.format);
  if (!bytes) return Status::failure("no host memory given");
  if (bytesPerRow < pixel * info.width || bytesPerRow % pixel != 0) {
    return Status::failure("bytes per row " + std::to_string(bytesPerRow) +
                           " does not fit rows of " + std::to_string(info.width) + " " +
                           pixelFormatName(info.format) + " pixels");
  }
  return {};
}

}  // namespace

// Replaces the whole texture. The host memory must hold bytesPerRow * height bytes, including any
// padding after the last row, because all of it is copied into the staging buffer before the call
// returns. The caller may reuse its memory straight away.
Status Device::replaceRegion(TextureHandle texture, const void* bytes, std::uint64_t bytesPerRow) {
  auto info = textureInfo(texture);
  if (!info) return Status::failure("stale texture handle");
  if (info->swizzled) return Status::failure("a view cannot be written");
  if (auto s = checkRows(*info, bytes, bytesPerRow); s.failed) return s;
  const std::uint64_t length = bytesPerRow * info->height;
  Status made;
  BufferHandle staging = newBuffer(length, StorageMode::Shared, &made);
  if (!staging) return made;
  if (void* mapped = contents(staging)) std::memcpy(mapped, bytes, length);
  CommandBuffer cb = transferQueue_->commandBuffer();
  BlitEncoder blit = cb.blitCommandEncoder();
  blit.copyBufferToTexture(staging, 0, bytesPerRow, texture);
  blit.endEncoding();
  // Nobody waits for this copy, so a failure on the GPU comes too late for the return value and
  // goes to the log instead. The handler captures nothing and so does not depend on the Device
  // still existing.
  cb.addCompletedHandler([](const CompletedCommandBuffer& done) {
    if (done.status != CommandBufferStatus::Completed) {
      log::write(log::Level::Error, "engine", "texture upload failed: %s", done.error.c_str());
    }
  });
  cb.commit();
  // The copy is on the GPU's queue now, so all work committed after it runs
  // after it; waiting for it would wait for everything queued before it as
  // well, which on a software device can be seconds. The copy keeps the
  // staging buffer until it is done.
  release(staging);
  // Catches only an error already known when commit returns, such as a copy refused while
  // encoding.
  if (cb.status() == CommandBufferStatus::Error) return Status::failure(cb.error());
  return {};
}

// Blocks until the GPU has finished the copy. The destination needs bytesPerRow * height bytes,
// since padding is written as well. If the copy fails, the caller's memory is left untouched.
Status Device::getBytes(TextureHandle texture, void* bytes, std::uint64_t bytesPerRow) {
  auto info = textureInfo(texture);
  if (!info) return Status::failure("stale texture handle");
  if (info->swizzled) return Status::failure("a view cannot be read back");
  if (auto s = checkRows(*info, bytes, bytesPerRow); s.failed) return s;
  const std::uint64_t length = bytesPerRow * info->height;
  Status made;
  BufferHandle staging = newBuffer(length, StorageMode::Shared, &made);
  if (!staging) return made;
  CommandBuffer cb = transferQueue_->commandBuffer();
  BlitEncoder blit = cb.blitCommandEncoder();
  blit.copyTextureToBuffer(texture, staging, 0, bytesPerRow);
  blit.endEncoding();
  cb.commit();
  cb.waitUntilCompleted();
  const bool ok = cb.status() == CommandBufferStatus::Completed;
  if (ok) {
    if (void* mapped = contents(staging)) std::memcpy(bytes, mapped, length);
  }
  // Runs on success and failure alike, after the bytes have been taken out, so the staging buffer
  // does not stay in the table.
  release(staging);
  return ok ? Status{} : Status::failure(cb.error());
}

BufferHandle Device::newBuffer(std::uint64_t length, StorageMode storage, Status* status) {
  if (length == 0) {
    report(status, "a buffer needs at least one byte");
    return {};
  }
  Status made;
  auto object = core_->backend->newBuffer(length, storage, made);
  if (!object) {
    report(status, made.message);
    return {};
  }
  if (status) *status = Status::success();
  return core_->buffers.insert(std::move(object));
}

std::uint64_t Device::bufferLength(BufferHandle buffer) const {
  auto object = core_->buffers.find(buffer);
  // A stale handle gives 0, which no live buffer has, because newBuffer refuses a length of zero.
  return object ? object->length : 0;
}

// The pointer does not keep the buffer alive, so the handle must stay unreleased while the memory
// is in use. Null can also mean that the buffer has no host mapping.
void* Device::contents(BufferHandle buffer) const {
  auto object = core_->buffers.find(buffer);
  return object ? object->mapped : nullptr;
}

ComputePipelineHandle Device::newComputePipeline(const ComputePipelineDescriptor& d, Status& status) {
  const ShaderFunction* function = findFunction(d.library, d.function, ShaderStage::Compute, status);
  if (!function) return {};
  std::vector<detail::ResolvedConstant> constants;
  if (!resolveConstants(*function, d.constants, constants, false, status)) return {};
  ComputePipelineInfo pipelineInfo;
  const auto& limits = info();
  std::uint64_t total = 1;
  for (int axis = 0; axis < 3; ++axis) {
    // A zero side falls back to the size declared in the shader. With no size requested and a
    // kernel of 8 x 8 x 1, all three sides come from the kernel and total is 64.
    std::uint32_t size = d.threadgroupSize[axis] ? d.threadgroupSize[axis] : function->localSize[axis];
    pipelineInfo.threadgroupSize[axis] = size;
    total *= size;
  }
  const bool custom = d.threadgroupSize != std::array<std::uint32_t, 3>{0, 0, 0};
  // All sides zero means "use the kernel's size"; a mix is refused. A request of {8, 8, 0} has had
  // its last side filled in by the loop above, so it has to be caught here from the descriptor
  // itself.
  if (custom && std::find(d.threadgroupSize.begin(), d.threadgroupSize.end(), 0u) !=
                    d.threadgroupSize.end()) {
    status = Status::failure("a threadgroup size needs all three sides");
    return {};
  }
  // Refusing a total of 0 also guarantees that no side is 0, and dispatchThreads divides by each
  // side.
  if (total == 0 || total > limits.maxThreadsPerThreadgroup) {
    status = Status::failure("threadgroup of " + std::to_string(total) + " threads exceeds " +
                             std::to_string(limits.maxThreadsPerThreadgroup));
    return {};
  }
  if (custom && !function->localSizeSpecialisable) {
    status = Status::failure("kernel '" + d.function + "' has a fixed threadgroup size");
    return {};
  }
  pipelineInfo.maxTotalThreadsPerThreadgroup = limits.maxThreadsPerThreadgroup;
  pipelineInfo.threadExecutionWidth = limits.threadExecutionWidth;
  auto object = core_->backend->newComputePipeline(*function, constants, pipelineInfo, d.inBackground, status);
  if (!object) return {};
  status = Status::success();
  // Counts successes only. Relaxed order is enough, as the number is a statistic and no other data
  // is published through it.
  core_->pipelinesMade.fetch_add(1, std::memory_order_relaxed);
  return core_->computePipelines.insert(std::move(object));
}

std::optional<ComputePipelineInfo> Device::pipelineInfo(ComputePipelineHandle pipeline) const {
  auto object = core_->computePipelines.find(pipeline);
  if (!object) return std::nullopt;
  return object->info;
}

RenderPipelineHandle Device::newRenderPipeline(const RenderPipelineDescriptor& d, Status& status) {
  const ShaderFunction* vertex = findFunction(d.library, d.vertexFunction, ShaderStage::Vertex, status);
  if (!vertex) return {};
  const ShaderFunction* fragment =
      findFunction(d.library, d.fragmentFunction, ShaderStage::Fragment, status);
  if (!fragment) return {};
  if (!isPixelFormat(static_cast<std::uint64_t>(d.colorFormat))) {
    status = Status::failure("unknown colour attachment format");
    return {};
  }
  // The device limit matters only for blending; the same format without blending passes.
  if (d.additiveBlending && d.colorFormat == PixelFormat::RGBA32Float && !info().rgba32FloatBlending) {
    status = Status::failure("this device cannot blend into RGBA32Float");
    return {};
  }
  // Constants may belong to either stage; each must exist in one of them.
  for (const auto& c : d.constants) {
    auto has = [&](const ShaderFunction* f) {
      for (const auto& declared : f->constantList()) {
        if (c.name == declared.name) return true;
      }
      return false;
    };
    if (!has(vertex) && !has(fragment)) {
      status = Status::failure("neither render function has a function constant '" + c.name + "'");
      return {};
    }
  }
  // The vertex stage's constants form the base list, and those of the fragment stage are added
  // only where their id is new. A constant declared by both stages is thus passed on once.
  std::vector<detail::ResolvedConstant> constants;
  if (!resolveConstants(*vertex, d.constants, constants, true, status)) return {};
  std::vector<detail::ResolvedConstant> fragmentConstants;
  if (!resolveConstants(*fragment, d.constants, fragmentConstants, true, status)) return {};
  for (const auto& c : fragmentConstants) {
    bool known = false;
    for (const auto& v : constants) known |= v.id == c.id;
    if (!known) constants.push_back(c);
  }
  // Both stages share one binding list, which drawPrimitives later uses to gather resources. It
  // starts as a copy of the vertex bindings, so merging leaves the shader library unchanged.
  std::vector<ShaderBinding> bindings(vertex->bindingList().begin(), vertex->bindingList().end());
  for (const auto& b : fragment->bindingList()) {
    auto same = std::find_if(bindings.begin(), bindings.end(),
                             [&](const ShaderBinding& x) { return x.binding == b.binding; });
    // A binding used by both stages must agree in kind and count, because one bound resource
    // serves both. Differing access is merged instead: Read in one stage and Write in the other
    // becomes ReadWrite, so the usage checks at draw time ask for both.
    if (same == bindings.end()) {
      bindings.push_back(b);
    } else if (same->kind != b.kind || same->count != b.count) {
      status = Status::failure("the vertex and fragment functions disagree about binding " +
                               std::to_string(b.binding));
      return {};
    } else if (same->access != b.access) {
      same->access = BindingAccess::ReadWrite;
    }
  }
  // The merge appends fragment-only bindings at the end, so the order by number is restored here.
  // Bindings 0 and 4 from the vertex stage with 2 from the fragment stage end up as 0, 2, 4.
  std::sort(bindings.begin(), bindings.end(),
            [](const ShaderBinding& a, const ShaderBinding& b) { return a.binding < b.binding; });
  auto object = core_->backend->newRenderPipeline(*vertex, *fragment, constants, std::move(bindings), d,
                                                  status);
  if (!object) return {};
  status = Status::success();
  core_->pipelinesMade.fetch_add(1, std::memory_order_relaxed);
  return core_->renderPipelines.insert(std::move(object));
}

// Releasing drops only the table's reference. Recorded commands and encoder slots hold shared
// pointers, so the object lives until the last of them is gone, while the handle is stale at once.
Status Device::release(TextureHandle texture) {
  return core_->textures.remove(texture) ? Status{} : Status::failure("stale texture handle");
}

Status Device::release(BufferHandle buffer) {
  return core_->buffers.remove(buffer) ? Status{} : Status::failure("stale buffer handle");
}

Status Device::release(ComputePipelineHandle pipeline) {
  return core_->computePipelines.remove(pipeline) ? Status{}
                                                  : Status::failure("stale pipeline handle");
}

Status Device::release(RenderPipelineHandle pipeline) {
  return core_->renderPipelines.remove(pipeline) ? Status{}
                                                 : Status::failure("stale pipeline handle");
}

Status Device::savePipelineCache() { return core_->backend->savePipelineCache(); }

std::uint64_t Device::validationMessageCount() const {
  return core_->backend->validationMessageCount();
}

std::vector<GpuWork> Device::gpuWork() const {
  std::vector<GpuWork> work;
  {
    std::lock_guard lock(core_->workMutex);
    // The totals are copied under the lock and sorted after it is released, which keeps the time
    // that workMutex is held short.
    for (const auto& [label, done] : core_->work) work.push_back({label, done.count, done.seconds});
  }
  // Longest GPU time first. The map yields labels in alphabetical order and the sort is stable, so
  // equal times stay in that order and the result does not jump about between calls.
  std::stable_sort(work.begin(), work.end(), [](const GpuWork& a, const GpuWork& b) { return a.seconds > b.seconds; });
  return work;
}

std::uint64_t Device::pipelinesMade() const { return core_->pipelinesMade.load(std::memory_order_relaxed); }

std::uint64_t Device::pipelinesBuilding() const { return core_->backend->pipelinesBuilding(); }

std::size_t Device::liveTextureCount() const { return core_->textures.size(); }
std::size_t Device::liveBufferCount() const { return core_->buffers.size(); }

}  // namespace orvelune::gpu
