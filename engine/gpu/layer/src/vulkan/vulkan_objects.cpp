// Textures, views, buffers and pipelines on the Vulkan device.
#include <sys/mman.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#include "thread_scheduling.h"
#include "vulkan_core.h"

namespace orvelune::gpu::detail {

// The body runs before the `core` member is released, so the device is still there for both calls.
// The image goes before the memory bound to it. Either handle may be null when makeTexture gave up
// halfway.
VulkanImage::~VulkanImage() {
  if (image) vkDestroyImage(core->device, image, nullptr);
  if (memory) vkFreeMemory(core->device, memory, nullptr);
}

// Only the view is destroyed here. The `image` reference drops after this body, so the image and
// its memory outlive each view on them and go with the last texture that shares them.
VulkanTexture::~VulkanTexture() {
  if (view) vkDestroyImageView(image->core->device, view, nullptr);
}

// `mapped` is set for shared buffers alone, and makeBuffer clears it on failure, so memory that
// was never mapped is not unmapped here. A half-made buffer skips whatever handles it lacks.
VulkanBuffer::~VulkanBuffer() {
  if (mapped) vkUnmapMemory(core->device, memoryHandle);
  if (buffer) vkDestroyBuffer(core->device, buffer, nullptr);
  if (memoryHandle) vkFreeMemory(core->device, memoryHandle, nullptr);
}

namespace {

// Builds at once, whatever the cores: each holds the compiler's working
// memory until it ends, and after a long walk of settings the new look's
// pipelines built fifteen and more side by side, 600 MiB of it at the peak.
// A knob's move asks for a few.
constexpr std::ptrdiff_t kMostBuildsAtOnce = 4;

// A background device's builds take turns of their own: one starved for a
// core would otherwise hold a turn the live picture's next pipeline waits for.
BuildTurns& buildTurns(bool background) {
  // hardware_concurrency() may return 0 when the count is unknown, and the clamp turns that into
  // one turn. Two cores give 2, sixteen give 4. Both sets get this count, so live and background
  // devices together can reach twice as many builds.
  const auto count = std::clamp<std::ptrdiff_t>(std::thread::hardware_concurrency(), 1, kMostBuildsAtOnce);
  static BuildTurns turns(count);
  static BuildTurns backgroundTurns(count);
  return background ? backgroundTurns : turns;
}

}  // namespace

// This is where a failed background compile comes to light: its maker had already reported
// success. `out` is then null and the build's own result is returned. A pipeline built on the spot
// is handed over without waiting.
VkResult VulkanPipelineParts::ready(VkPipeline& out) const {
  if (!build) {
    out = pipeline;
    return VK_SUCCESS;
  }
  hurry();
  // The build thread writes `pipeline` and `result` as plain fields before it fulfils the promise,
  // so they may be read only after this wait.
  build->done.wait();
  out = build->pipeline;
  return build->result;
}

bool VulkanPipelineParts::built() const {
  // A wait of zero seconds only polls the future. No build at all counts as built, since the
  // pipeline was then made before its maker returned.
  return !build || build->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void VulkanPipelineParts::hurry() const {
  // The ticket belongs to the set of turns its thread queued in, so the flag chosen here has to
  // match the one buildNowOrInBackground used. Finished builds are left alone.
  if (build && !built()) buildTurns(core && core->info.background).hurry(build->turn);
}

void VulkanPipelineParts::destroy() {
  // Without a core nothing can have been made, and there is no device to destroy it on.
  if (!core) return;
  // A running compile still reads the pipeline layout destroyed below, so it has to end first.
  // Hurrying it keeps a destructor from sitting behind builds nobody needs yet.
  if (build) {
    hurry();
    build->done.wait();
  }
  // A background build leaves its handle in `build` and never fills `parts.pipeline`, so just one
  // of the two has to be destroyed. A failed build left null, which is skipped.
  if (VkPipeline made = build ? build->pipeline : pipeline) vkDestroyPipeline(core->device, made, nullptr);
  if (layout) vkDestroyPipelineLayout(core->device, layout, nullptr);
  if (setLayout) vkDestroyDescriptorSetLayout(core->device, setLayout, nullptr);
}

namespace {

// A value outside the enumerators drops out of the switch to IDENTITY, which passes the channel
// through unchanged.
VkComponentSwizzle component(Swizzle s) {
  switch (s) {
    case Swizzle::Red: return VK_COMPONENT_SWIZZLE_R;
    case Swizzle::Green: return VK_COMPONENT_SWIZZLE_G;
    case Swizzle::Blue: return VK_COMPONENT_SWIZZLE_B;
    case Swizzle::Alpha: return VK_COMPONENT_SWIZZLE_A;
    case Swizzle::Zero: return VK_COMPONENT_SWIZZLE_ZERO;
    case Swizzle::One: return VK_COMPONENT_SWIZZLE_ONE;
  }
  return VK_COMPONENT_SWIZZLE_IDENTITY;
}

// Covers the single mip level and single layer that makeTexture gives an image. Failure comes back
// as a null handle, which both callers turn into a failed status.
VkImageView makeView(VkDevice device, VkImage image, VkFormat format, SwizzleChannels swizzle) {
  auto info = vk<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
  info.image = image;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = format;
  // For the identity case the zeroed `components` stay as they are, because zero is
  // VK_COMPONENT_SWIZZLE_IDENTITY. Vulkan demands identity for views used as storage images or
  // attachments, so the main view of a texture must take this path.
  if (!swizzle.isIdentity()) {
    info.components = {component(swizzle.red), component(swizzle.green), component(swizzle.blue),
                       component(swizzle.alpha)};
  }
  info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkImageView view = VK_NULL_HANDLE;
  if (vkCreateImageView(device, &info, nullptr, &view) != VK_SUCCESS) return VK_NULL_HANDLE;
  return view;
}

// A software device's memory is the process's own, and its pages are mapped
// the first time something touches them. Left to the shaders, all the worker
// threads fault on the same page tables at once, and contend for their lock
// (the first frame took twice as long); one thread maps them all here instead.
void prefault(void* mapped, VkDeviceSize size) {
  // The start rounds up and the end rounds down, so only whole pages inside the range are touched.
  // With 4096-byte pages, a mapping at 0x10100 of 0x3000 bytes gives 0x11000 to 0x13000: two
  // pages, with the partial ones at either end left out.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(mapped) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(mapped) + size) & ~(page - 1);
  // A range that holds no whole page ends up with `end` at or before `begin`; the subtraction
  // below would wrap around.
  if (end <= begin) return;
#ifdef MADV_POPULATE_WRITE
  // Populates the range in one call without changing its contents. A kernel that does not know the
  // advice returns an error, and the loop below does the work instead.
  if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0) return;
#endif
  // Older kernels: a write to each page, of what it holds.
  for (std::uintptr_t at = begin; at < end; at += page) {
    // Volatile keeps the compiler from dropping a store of the value just read. The read and write
    // are not atomic, so this must run before anyone else can write to the memory, as it does
    // while an object is still being made.
    auto* byte = reinterpret_cast<volatile unsigned char*>(at);
    *byte = *byte;
  }
}

// Maps the memory just long enough to touch it, so it must not be mapped already: Vulkan allows
// one mapping at a time. Memory the host cannot see is skipped, and a failed map is ignored, since
// the only loss is speed.
void prefault(const VulkanCore& core, VkDeviceMemory memory, int type, VkDeviceSize size) {
  if (!(core.memory.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT)) return;
  void* mapped = nullptr;
  if (vkMapMemory(core.device, memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS) return;
  if (mapped) prefault(mapped, size);
  vkUnmapMemory(core.device, memory);
}

}  // namespace

// Checks each requested usage against what the format supports, then makes image, memory and view
// in that order. Every failure sets `status` and returns null, and the destructors release
// whatever had been made by then.
std::shared_ptr<TextureObject> makeTexture(const std::shared_ptr<VulkanCore>& core,
                                           const TextureDescriptor& d, Status& status) {
  const VkFormat format = vulkanFormat(d.format);
  const VkFormatFeatureFlags features = core->formatFeatures(format);
  // Copies in and out are allowed for every texture, whatever usage was asked for.
  VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  // Returns a plain nullptr so that callers can refuse in a single return statement.
  auto refuse = [&](const char* what) {
    status = Status::failure(std::string(pixelFormatName(d.format)) + " textures cannot " + what +
                             " on this device");
    return nullptr;
  };
  if (d.usage & kTextureUsageShaderRead) {
    if (!(features & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT)) return refuse("be read by shaders");
    usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    // Kernels may also read through an image load where the format allows.
    if (features & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) usage |= VK_IMAGE_USAGE_STORAGE_BIT;
  }
  if (d.usage & kTextureUsageShaderWrite) {
    if (!(features & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT)) return refuse("be written by kernels");
    usage |= VK_IMAGE_USAGE_STORAGE_BIT;
  }
  if (d.usage & kTextureUsageRenderTarget) {
    if (!(features & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)) return refuse("be render targets");
    usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  }
  auto image = std::make_shared<VulkanImage>();
  // Set before any handle is made, because ~VulkanImage reaches the device through it on the early
  // returns below.
  image->core = core;
  image->format = format;
  auto info = vk<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {d.width, d.height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  // The image stays UNDEFINED, with `initialised` false, until its first use moves it to GENERAL.
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (VkResult r = vkCreateImage(core->device, &info, nullptr, &image->image); r != VK_SUCCESS) {
    // Makes sure the destructor sees null, whatever the failed call left in the handle.
    image->image = VK_NULL_HANDLE;
    status = Status::failure("could not make a texture: " + describe(r));
    return nullptr;
  }
  VkMemoryRequirements needs;
  vkGetImageMemoryRequirements(core->device, image->image, &needs);
  // Returns -1 when no type fits. The cast below would make that a huge index, but the allocation
  // is then skipped and reported as out of device memory.
  const int type = core->memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0);
  auto alloc = vk<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  alloc.allocationSize = needs.size;
  alloc.memoryTypeIndex = static_cast<std::uint32_t>(type);
  VkResult r = type < 0 ? VK_ERROR_OUT_OF_DEVICE_MEMORY
                        : vkAllocateMemory(core->device, &alloc, nullptr, &image->memory);
  if (r == VK_SUCCESS) r = vkBindImageMemory(core->device, image->image, image->memory, 0);
  if (r != VK_SUCCESS) {
    status = Status::failure("could not make a texture: " + describe(r));
    return nullptr;
  }
  // Has to follow the allocation and come before the texture is handed out, while nothing else
  // uses the memory. The whole allocation is covered, which may be larger than the pixels need.
  if (core->info.software) prefault(*core, image->memory, type, needs.size);
  auto texture = std::make_shared<VulkanTexture>();
  texture->image = std::move(image);
  texture->info = {d.format, d.width, d.height, d.usage, d.storage, false};
  texture->view = makeView(core->device, texture->image->image, format, {});
  if (!texture->view) {
    status = Status::failure("could not make a texture view");
    return nullptr;
  }
  return texture;
}

// Makes a second view on the same image, so no pixels are copied and both share its `initialised`
// flag and lifetime; the base may go first. `base` must come from this backend, as the cast is
// unchecked.
std::shared_ptr<TextureObject> makeTextureView(const std::shared_ptr<TextureObject>& base,
                                               SwizzleChannels swizzle, Status& status) {
  const auto& source = static_cast<const VulkanTexture&>(*base);
  auto view = std::make_shared<VulkanTexture>();
  view->image = source.image;
  view->info = source.info;
  // Whatever the base allowed, a swizzled view may only be read, since Vulkan takes no swizzle on
  // storage images or attachments.
  view->info.usage = kTextureUsageShaderRead;
  view->info.swizzled = true;
  // The swizzle applies to the image's own channels. A view made from another swizzled view
  // replaces that swizzle and does not combine with it.
  view->view = makeView(source.image->core->device, source.image->image, source.image->format, swizzle);
  if (!view->view) {
    status = Status::failure("could not make a texture view");
    return nullptr;
  }
  return view;
}

// Shared buffers get host-visible memory that stays mapped until the buffer is destroyed; others
// get device-local memory and a null `mapped`. On failure ~VulkanBuffer cleans up whatever exists.
std::shared_ptr<BufferObject> makeBuffer(const std::shared_ptr<VulkanCore>& core, std::uint64_t length,
                                         StorageMode storage, Status& status) {
  auto buffer = std::make_shared<VulkanBuffer>();
  buffer->core = core;
  buffer->length = length;
  buffer->storage = storage;
  auto info = vk<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.size = length;
  info.usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT |
               VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (VkResult r = vkCreateBuffer(core->device, &info, nullptr, &buffer->buffer); r != VK_SUCCESS) {
    buffer->buffer = VK_NULL_HANDLE;
    status = Status::failure("could not make a buffer: " + describe(r));
    return nullptr;
  }
  VkMemoryRequirements needs;
  vkGetBufferMemoryRequirements(core->device, buffer->buffer, &needs);
  const bool shared = storage == StorageMode::Shared;
  // Coherent memory is required, so that writes through `mapped` need no explicit flush. Cached
  // memory, which is faster for the CPU to read, is only preferred.
  const int type = shared ? core->memoryType(needs.memoryTypeBits,
                                             VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                 VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                             VK_MEMORY_PROPERTY_HOST_CACHED_BIT)
                          : core->memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0);
  auto alloc = vk<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  alloc.allocationSize = needs.size;
  alloc.memoryTypeIndex = static_cast<std::uint32_t>(type);
  VkResult r = type < 0 ? VK_ERROR_OUT_OF_DEVICE_MEMORY
                        : vkAllocateMemory(core->device, &alloc, nullptr, &buffer->memoryHandle);
  if (r == VK_SUCCESS) r = vkBindBufferMemory(core->device, buffer->buffer, buffer->memoryHandle, 0);
  if (r == VK_SUCCESS && shared) {
    r = vkMapMemory(core->device, buffer->memoryHandle, 0, VK_WHOLE_SIZE, 0, &buffer->mapped);
  }
  if (r != VK_SUCCESS) {
    // A failed allocation, bind or map must leave this null, or the destructor would unmap memory
    // that is not mapped.
    buffer->mapped = nullptr;
    status = Status::failure("could not make a buffer: " + describe(r));
    return nullptr;
  }
  if (core->info.software) {
    // A shared buffer is already mapped and may not be mapped again, so its pointer is used
    // directly. The other overload makes a mapping of its own.
    if (buffer->mapped) {
      prefault(buffer->mapped, needs.size);
    } else {
      prefault(*core, buffer->memoryHandle, type, needs.size);
    }
  }
  return buffer;
}

namespace {

VkDescriptorType descriptorType(BindingKind kind) {
  switch (kind) {
    case BindingKind::SampledTexture: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case BindingKind::StorageTexture: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    case BindingKind::StorageBuffer: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case BindingKind::UniformBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case BindingKind::Sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
  }
  return VK_DESCRIPTOR_TYPE_MAX_ENUM;
}

// Builds the one descriptor set layout and the pipeline layout around it. On failure, what was
// made stays in `parts`, whose destroy() releases it, so callers simply return.
bool makeLayout(VulkanPipelineParts& parts, std::span<const ShaderBinding> bindings,
                VkShaderStageFlags stages, Status& status) {
  const VulkanCore& core = *parts.core;
  std::vector<VkDescriptorSetLayoutBinding> entries;
  for (const auto& b : bindings) {
    VkDescriptorSetLayoutBinding entry{};
    entry.binding = b.binding;
    entry.descriptorType = descriptorType(b.kind);
    entry.descriptorCount = b.count;
    entry.stageFlags = stages;
    if (b.kind == BindingKind::Sampler) {
      // Fixed samplers become part of the layout, so no descriptor write has to supply them. Any
      // sampler binding other than the linear one gets the nearest sampler. The pointer covers a
      // single sampler, which only fits a binding with a count of 1.
      entry.pImmutableSamplers =
          b.binding == kLinearClampSamplerBinding ? &core.linearClamp : &core.nearestClamp;
    }
    entries.push_back(entry);
  }
  auto setInfo = vk<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
  setInfo.bindingCount = static_cast<std::uint32_t>(entries.size());
  setInfo.pBindings = entries.data();
  if (VkResult r = vkCreateDescriptorSetLayout(core.device, &setInfo, nullptr, &parts.setLayout);
      r != VK_SUCCESS) {
    parts.setLayout = VK_NULL_HANDLE;
    status = Status::failure(describe(r));
    return false;
  }
  auto layoutInfo = vk<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
  layoutInfo.setLayoutCount = 1;
  layoutInfo.pSetLayouts = &parts.setLayout;
  if (VkResult r = vkCreatePipelineLayout(core.device, &layoutInfo, nullptr, &parts.layout);
      r != VK_SUCCESS) {
    parts.layout = VK_NULL_HANDLE;
    status = Status::failure(describe(r));
    return false;
  }
  return true;
}

VkShaderModule makeModule(VkDevice device, const ShaderFunction& function) {
  auto info = vk<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
  // Vulkan wants the size in bytes, and SPIR-V words are four bytes each: 300 words give 1200.
  info.codeSize = function.wordCount * 4;
  info.pCode = function.words;
  VkShaderModule module = VK_NULL_HANDLE;
  if (vkCreateShaderModule(device, &info, nullptr, &module) != VK_SUCCESS) return VK_NULL_HANDLE;
  return module;
}

// Gathers specialisation constants as 32-bit words, with a map entry for each that says where its
// word lies.
struct Specialisation {
  std::vector<VkSpecializationMapEntry> entries;
  std::vector<std::uint32_t> data;
  VkSpecializationInfo info{};

  void add(std::uint32_t id, std::uint32_t bits) {
    // The offset is taken before the word is pushed: the first constant lies at byte 0, the second
    // at 4, the third at 8.
    entries.push_back({id, static_cast<std::uint32_t>(data.size() * 4), 4});
    data.push_back(bits);
  }
  // `info` points into this object's own vectors, so call this after the last add() and on the
  // object that will be used. A copy taken afterwards would still point into the original, which
  // is why the `make` lambdas call it only as they run.
  const VkSpecializationInfo* finish() {
    info.mapEntryCount = static_cast<std::uint32_t>(entries.size());
    info.pMapEntries = entries.data();
    info.dataSize = data.size() * 4;
    info.pData = data.data();
    return &info;
  }
};

// Background builds under way; the last of a burst gives the heap back.
std::atomic<int> buildsRunning{0};

// The compiler's working memory, freed as a build ends, lies in small blocks
// over the C library's per-thread arenas, which keep the freed pages between
// the blocks still in use: a window held about 200 MiB of them once its
// kernels were built. Only free pages are returned, so nothing in use moves.
void buildEnded() {
  // fetch_sub returns the count before the subtraction, so 1 marks the last build. With three
  // under way the calls see 3, 2 and 1, and only the third goes on to trim.
  if (buildsRunning.fetch_sub(1) != 1) return;
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// Runs `make`, which compiles the pipeline, now or on a thread of its own.
// Background builds take turns for the cores, so that a frame that asks for
// many pipelines at once does not hold them all in memory together, and one
// that something waits for goes ahead of those built in case; each
// lets go of the device before it says it is done, so that the device never
// goes on one of these threads.
VkResult buildNowOrInBackground(VulkanPipelineParts& parts, bool inBackground,
                                std::function<VkResult(VkPipeline&)> make) {
  const bool lowered = parts.core && parts.core->info.background;
  // Success from this branch means only that the build was started. Its real result waits in
  // `build->result` for ready().
  if (inBackground) {
    auto build = std::make_shared<PipelineBuild>();
    std::promise<void> promise;
    // The future has to be taken now, as the promise moves into the thread below.
    build->done = promise.get_future().share();
    // Counted before the thread exists, so that an earlier build that ends meanwhile does not take
    // itself for the last of the burst.
    buildsRunning.fetch_add(1);
    std::shared_ptr<std::atomic<std::uint64_t>> building;
    if (parts.core) building = parts.core->pipelinesBuilding;
    if (building) building->fetch_add(1);
    try {
      // `make` is captured by copy, which leaves the original usable in case the thread cannot be
      // started.
      std::thread([build, make, lowered, building, promise = std::move(promise)]() mutable {
        // Comes before the wait for a turn, so that the compile runs lowered from its first
        // moment.
        if (lowered) lowerThisThread();
        buildTurns(lowered).take(build->turn);
        build->result = make(build->pipeline);
        // Given back as soon as the compile ends, so the next build need not wait for the tidying
        // below.
        buildTurns(lowered).give();
        // Drops this thread's copy of the lambda and with it the reference to the device. It has
        // to happen before the promise is fulfilled, as a waiter may then let go of the last one.
        make = nullptr;
        auto said = std::move(promise);
        build.reset();
        // Lowered before the promise is fulfilled, so whoever waited for this build no longer
        // finds it in the count.
        if (building) building->fetch_sub(1);
        said.set_value();
        buildEnded();
      }).detach();
      // The thread works on its own reference to the build and never on `parts`, so filling this
      // in after it has started is no race.
      parts.build = std::move(build);
      return VK_SUCCESS;
    } catch (const std::system_error&) {
      // No thread to be had: built here instead.
      buildsRunning.fetch_sub(1);
      // Both counts were raised for a thread that never ran. `parts.build` is still empty, so the
      // pipeline made below is the one ready() returns.
      if (building) building->fetch_sub(1);
    }
  }
  return make(parts.pipeline);
}

}  // namespace

// The layouts and the shader module are made on the calling thread, so trouble with them shows in
// `status` at once. Only the compile itself may move to the background.
std::shared_ptr<ComputePipelineObject> makeComputePipeline(
    const std::shared_ptr<VulkanCore>& core, const ShaderFunction& function,
    const std::vector<ResolvedConstant>& constants, const ComputePipelineInfo& pipelineInfo,
    bool inBackground, Status& status) {
  auto pipeline = std::make_shared<VulkanComputePipeline>();
  // Only the address is kept, so the function must outlive the pipeline.
  pipeline->function = &function;
  pipeline->info = pipelineInfo;
  pipeline->parts.core = core;
  if (!makeLayout(pipeline->parts, function.bindingList(), VK_SHADER_STAGE_COMPUTE_BIT, status)) {
    return nullptr;
  }
  VkShaderModule module = makeModule(core->device, function);
  if (!module) {
    status = Status::failure("the GPU refused the SPIR-V of '" + std::string(function.name) + "'");
    return nullptr;
  }
  Specialisation specialisation;
  for (const auto& c : constants) specialisation.add(c.id, c.bits);
  // The three axes take consecutive constant ids. A threadgroup of 8 by 8 by 1 adds the values 8,
  // 8 and 1 under the base id, base + 1 and base + 2.
  if (function.localSizeSpecialisable) {
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      specialisation.add(kLocalSizeConstantBase + axis, pipelineInfo.threadgroupSize[axis]);
    }
  }
  // Holds its own reference to the device, since the build may outlast the caller's. The module
  // belongs to this lambda, which destroys it after the compile, so of all its copies just one may
  // run, and only once.
  auto make = [core, module, specialisation = std::move(specialisation),
               layout = pipeline->parts.layout](VkPipeline& made) mutable {
    auto info = vk<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
    info.stage = vk<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = module;
    info.stage.pName = "main";
    info.stage.pSpecializationInfo = specialisation.finish();
    info.layout = layout;
    const VkResult r = vkCreateComputePipelines(core->device, core->pipelineCache, 1, &info, nullptr, &made);
    vkDestroyShaderModule(core->device, module, nullptr);
    // Leaves null after a failure, so destroy() has nothing to release and ready() hands out no
    // stale handle.
    if (r != VK_SUCCESS) made = VK_NULL_HANDLE;
    return r;
  };
  if (const VkResult r = buildNowOrInBackground(pipeline->parts, inBackground, std::move(make)); r != VK_SUCCESS) {
    status = Status::failure(describe(r));
    return nullptr;
  }
  return pipeline;
}

// Follows the same path as the compute pipeline: layouts and modules now, the compile now or
// later. `vertex` and `fragment` are kept by address and must outlive the pipeline.
std::shared_ptr<RenderPipelineObject> makeRenderPipeline(
    const std::shared_ptr<VulkanCore>& core, const ShaderFunction& vertex,
    const ShaderFunction& fragment, const std::vector<ResolvedConstant>& constants,
    std::vector<ShaderBinding> bindings, const RenderPipelineDescriptor& d, Status& status) {
  auto pipeline = std::make_shared<VulkanRenderPipeline>();
  pipeline->vertex = &vertex;
  pipeline->fragment = &fragment;
  pipeline->colorFormat = d.colorFormat;
  pipeline->additiveBlending = d.additiveBlending;
  pipeline->bindings = std::move(bindings);
  pipeline->parts.core = core;
  const VkFormat format = vulkanFormat(d.colorFormat);
  if (!(core->formatFeatures(format) & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)) {
    status = Status::failure(std::string(pixelFormatName(d.colorFormat)) +
                             " cannot be a render target on this device");
    return nullptr;
  }
  if (!makeLayout(pipeline->parts, pipeline->bindings,
                  VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, status)) {
    return nullptr;
  }
  // Vulkan ignores load operations when it matches a pipeline to a render pass, so the Load
  // variant also serves passes that clear. The core owns the pass; it is not destroyed here.
  VkRenderPass pass = core->renderPass(format, LoadAction::Load);
  VkShaderModule modules[2] = {makeModule(core->device, vertex), makeModule(core->device, fragment)};
  if (!pass || !modules[0] || !modules[1]) {
    // No lambda owns the modules yet, so whichever one was made has to be destroyed here.
    for (auto m : modules) {
      if (m) vkDestroyShaderModule(core->device, m, nullptr);
    }
    status = Status::failure("the GPU refused the render functions");
    return nullptr;
  }
  Specialisation specialisation;
  for (const auto& c : constants) specialisation.add(c.id, c.bits);
  // Everything is captured by value, the blending flag included, because the descriptor `d` may be
  // gone by the time a background thread runs this.
  auto make = [core, modules = std::array{modules[0], modules[1]}, specialisation = std::move(specialisation),
               layout = pipeline->parts.layout, pass, additive = d.additiveBlending](VkPipeline& made) mutable {
    const VkSpecializationInfo* constantsInfo = specialisation.finish();
    VkPipelineShaderStageCreateInfo stages[2]{};
    for (int i = 0; i < 2; ++i) {
      stages[i].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
      stages[i].stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
      stages[i].module = modules[i];
      stages[i].pName = "main";
      // Both stages get the full set of constants. Vulkan ignores an id that a module does not
      // declare, so the list need not be split.
      stages[i].pSpecializationInfo = constantsInfo;
    }
    // Left empty: no vertex buffers are bound, and the vertex function has to work out or fetch
    // its own vertices.
    auto vertexInput = vk<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    auto assembly = vk<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    // Each vertex after the second adds a triangle, so four vertices draw a rectangle.
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    auto viewport = vk<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    // Only the counts are fixed here. The rectangles are dynamic state, to be set while recording
    // before any draw, so one pipeline fits targets of every size.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    auto raster = vk<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    auto multisample = vk<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState blend{};
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                           VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    // Source and target are summed, alpha too: 0.5 drawn over 0.25 gives 0.75. Otherwise blending
    // stays off and the new colour replaces the old.
    if (additive) {
      blend.blendEnable = VK_TRUE;
      blend.srcColorBlendFactor = blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE;
      blend.srcAlphaBlendFactor = blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
      blend.colorBlendOp = blend.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    auto blending = vk<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    blending.attachmentCount = 1;
    blending.pAttachments = &blend;
    const VkDynamicState dynamic[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    auto dynamicState = vk<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamicState.dynamicStateCount = 2;
    dynamicState.pDynamicStates = dynamic;
    // The state structures above are locals referred to by pointer, so they must stay in scope
    // until the create call returns. No depth state is given, as the pass has only a colour
    // attachment.
    auto info = vk<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blending;
    info.pDynamicState = &dynamicState;
    info.layout = layout;
    info.renderPass = pass;
    const VkResult r = vkCreateGraphicsPipelines(core->device, core->pipelineCache, 1, &info, nullptr, &made);
    // A finished pipeline no longer needs its modules, and a failed one has no use for them, so
    // they go in both cases.
    for (auto m : modules) vkDestroyShaderModule(core->device, m, nullptr);
    if (r != VK_SUCCESS) made = VK_NULL_HANDLE;
    return r;
  };
  // A failure reaches `status` here only if the compile ran on this thread. One in the background
  // surfaces later, through ready().
  if (const VkResult r = buildNowOrInBackground(pipeline->parts, d.inBackground, std::move(make)); r != VK_SUCCESS) {
    status = Status::failure(describe(r));
    return nullptr;
  }
  return pipeline;
}

}  // namespace orvelune::gpu::detail
