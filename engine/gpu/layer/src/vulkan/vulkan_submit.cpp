// Turns a checked command list into a Vulkan command buffer and submits it.
// Images stay in the GENERAL layout, and a barrier separates consecutive
// commands, which is what the engine's strictly ordered passes need: between
// two dispatches only compute shaders touch memory, so that one waits for
// compute alone; any other neighbour gets a full memory barrier.
#include "vulkan_submit.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace orvelune::gpu::detail {

namespace {

// A buffer in host-visible, coherent memory, mapped; the handles made so far
// are left in place for the context's teardown when a step fails.
VkResult makeMappedBuffer(VulkanCore& core, VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags avoid,
                          VkBuffer& buffer, VkDeviceMemory& memory, void*& mapped) {
  // The handles are written straight into the caller's variables, here fields of a SubmitContext,
  // so destroyContext can find whatever was made before a failure. The order is fixed: the buffer
  // must exist before its memory needs are known, and memory is allocated, bound and then mapped.
  auto info = vk<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.size = size;
  info.usage = usage;
  VkResult r = vkCreateBuffer(core.device, &info, nullptr, &buffer);
  if (r != VK_SUCCESS) {
    // The output of a failed create call can't be relied on, so the handle is set to null;
    // teardown destroys whatever isn't null.
    buffer = VK_NULL_HANDLE;
    return r;
  }
  VkMemoryRequirements needs;
  vkGetBufferMemoryRequirements(core.device, buffer, &needs);
  // Coherent memory spares the code any flush after a write or invalidate before a read. The avoid
  // flags are handed on to memoryType, and a negative answer means that no type serves.
  const int type = core.memoryType(needs.memoryTypeBits,
                                   VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, avoid);
  if (type < 0) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  auto alloc = vk<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  // The size comes from the driver's requirements, which may be larger than the size asked for
  // because of alignment or padding.
  alloc.allocationSize = needs.size;
  alloc.memoryTypeIndex = static_cast<std::uint32_t>(type);
  if ((r = vkAllocateMemory(core.device, &alloc, nullptr, &memory)) != VK_SUCCESS) {
    memory = VK_NULL_HANDLE;
    return r;
  }
  if ((r = vkBindBufferMemory(core.device, buffer, memory, 0)) != VK_SUCCESS) return r;
  // The mapping is kept until teardown or replacement, so later uploads and timestamp reads need
  // no map call of their own.
  if ((r = vkMapMemory(core.device, memory, 0, VK_WHOLE_SIZE, 0, &mapped)) != VK_SUCCESS) {
    mapped = nullptr;
    return r;
  }
  return VK_SUCCESS;
}

// Makes room for two 64-bit timestamps, the start at index 0 and the end at index 1. The GPU fills
// them through a query copy, hence the transfer destination usage, and VulkanSubmission::wait
// reads them through the mapping. On failure the partly made handles stay in the context for
// createContext to tear down.
bool createStamps(VulkanCore& core, SubmitContext& context) {
  void* mapped = nullptr;
  if (makeMappedBuffer(core, 2 * sizeof(std::uint64_t), VK_BUFFER_USAGE_TRANSFER_DST_BIT, 0, context.stamps,
                       context.stampsMemory, mapped) != VK_SUCCESS) {
    return false;
  }
  context.stampsMapped = static_cast<const std::uint64_t*>(mapped);
  return true;
}

}  // namespace

// Builds the parts of a context that don't depend on a command list. The descriptor pool and arena
// are left to prepareDescriptors and prepareArena, which size them by need. Each step runs only if
// the earlier ones worked, and any failure destroys what exists and returns null.
std::unique_ptr<SubmitContext> createContext(VulkanCore& core) {
  auto context = std::make_unique<SubmitContext>();
  auto poolInfo = vk<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
  // The pool isn't created with the flag for resetting single command buffers, so both buffers are
  // reset together through vkResetCommandPool in submitList.
  poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
  poolInfo.queueFamilyIndex = core.queueFamily;
  bool ok = vkCreateCommandPool(core.device, &poolInfo, nullptr, &context->pool) == VK_SUCCESS;
  if (ok) {
    auto alloc = vk<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    alloc.commandPool = context->pool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    // One buffer holds the first-use layout transitions and the other the list itself. They are
    // separate because the images needing a transition are known only after the list has been
    // recorded, while the transitions must run before it.
    alloc.commandBufferCount = 2;
    VkCommandBuffer buffers[2];
    ok = vkAllocateCommandBuffers(core.device, &alloc, buffers) == VK_SUCCESS;
    if (ok) {
      context->initCommands = buffers[0];
      context->commands = buffers[1];
    }
  }
  if (ok) {
    auto fenceInfo = vk<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    ok = vkCreateFence(core.device, &fenceInfo, nullptr, &context->fence) == VK_SUCCESS;
  }
  // A zero mask means no timestamps: the query pool and the stamps stay null, and submitList and
  // wait test for that before using them.
  if (ok && core.timestampMask) {
    auto queryInfo = vk<VkQueryPoolCreateInfo>(VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO);
    queryInfo.queryType = VK_QUERY_TYPE_TIMESTAMP;
    queryInfo.queryCount = 2;
    ok = vkCreateQueryPool(core.device, &queryInfo, nullptr, &context->timestamps) == VK_SUCCESS;
    if (ok) ok = createStamps(core, *context);
  }
  if (!ok) {
    destroyContext(core, *context);
    return nullptr;
  }
  return context;
}

// Works on a partly built context too, since each handle is tested before it is destroyed. The GPU
// must be done with the context. Memory is unmapped and its buffer destroyed before it is freed,
// and the command buffers go with their pool.
void destroyContext(VulkanCore& core, SubmitContext& c) {
  for (auto fb : c.framebuffers) vkDestroyFramebuffer(core.device, fb, nullptr);
  c.framebuffers.clear();
  if (c.arenaMapped) vkUnmapMemory(core.device, c.arenaMemory);
  if (c.arena) vkDestroyBuffer(core.device, c.arena, nullptr);
  if (c.arenaMemory) vkFreeMemory(core.device, c.arenaMemory, nullptr);
  if (c.descriptors) vkDestroyDescriptorPool(core.device, c.descriptors, nullptr);
  if (c.stampsMapped) vkUnmapMemory(core.device, c.stampsMemory);
  if (c.stamps) vkDestroyBuffer(core.device, c.stamps, nullptr);
  if (c.stampsMemory) vkFreeMemory(core.device, c.stampsMemory, nullptr);
  if (c.timestamps) vkDestroyQueryPool(core.device, c.timestamps, nullptr);
  if (c.fence) vkDestroyFence(core.device, c.fence, nullptr);
  if (c.pool) vkDestroyCommandPool(core.device, c.pool, nullptr);
  // Clearing the fields keeps stale handles from being destroyed a second time.
  c = SubmitContext{};
}

namespace {

// Owns a context while the GPU works on it, and holds the core so that the device outlives the
// context. The context goes back to the core only after its fence has signalled, which is what
// lets submitList reset its pools and overwrite its arena without further waiting.
class VulkanSubmission final : public Submission {
 public:
  VulkanSubmission(std::shared_ptr<VulkanCore> core, std::unique_ptr<SubmitContext> context)
      : core_(std::move(core)), context_(std::move(context)) {}

  ~VulkanSubmission() override {
    // Dropping a submission that nobody waited for blocks here, because the GPU may still be using
    // the framebuffers, descriptor sets and arena.
    if (!waited_) wait();
    // Framebuffers belong to one submission, so they are removed before the context is reused; the
    // pools and the arena are kept for the next list.
    for (auto fb : context_->framebuffers) vkDestroyFramebuffer(core_->device, fb, nullptr);
    context_->framebuffers.clear();
    // After a failed wait the context is destroyed instead of being passed on to another
    // submission.
    if (healthy_) {
      core_->returnContext(std::move(context_));
    } else {
      destroyContext(*core_, *context_);
    }
  }

  SubmissionResult wait() override {
    waited_ = true;
    SubmissionResult result;
    // The timeout is the largest 64-bit value, in effect no limit. The fence isn't reset here, so
    // a second call after success returns at once with the same times.
    VkResult r = vkWaitForFences(core_->device, 1, &context_->fence, VK_TRUE, UINT64_MAX);
    if (r != VK_SUCCESS) {
      healthy_ = false;
      result.ok = false;
      result.error = "the GPU failed the command buffer: " + describe(r);
      return result;
    }
    if (context_->stampsMapped) {
      // The device gives the period in nanoseconds per tick, and the factor 1e-9 turns that into
      // seconds. With a period of 50, a masked stamp of 2,000,000 ticks becomes 0.1 seconds. The
      // mask drops the bits that the queue doesn't supply.
      const double period = core_->properties.limits.timestampPeriod * 1e-9;
      result.gpuStartTime = static_cast<double>(context_->stampsMapped[0] & core_->timestampMask) * period;
      result.gpuEndTime = static_cast<double>(context_->stampsMapped[1] & core_->timestampMask) * period;
    }
    return result;
  }

 private:
  std::shared_ptr<VulkanCore> core_;
  std::unique_ptr<SubmitContext> context_;
  bool waited_ = false;
  bool healthy_ = true;
};

// Adds up what the whole list will take from the descriptor pool. There is one set for each
// dispatch and each draw, even when a pipeline repeats, because bindResources allocates a new set
// every time. Copies need none.
DescriptorCounts countDescriptors(const CommandList& list) {
  DescriptorCounts need;
  auto add = [&](const std::vector<BoundResource>& resources,
                 std::span<const ShaderBinding> bindings) {
    ++need.sets;
    for (const auto& r : resources) {
      if (r.kind == BindingKind::SampledTexture) ++need.sampledImages;
      if (r.kind == BindingKind::StorageTexture) ++need.storageImages;
      if (r.kind == BindingKind::StorageBuffer) ++need.storageBuffers;
      if (r.kind == BindingKind::UniformBuffer) ++need.uniformBuffers;
    }
    for (const auto& b : bindings) {
      // Samplers are counted from the declared bindings, since bindResources writes no sampler
      // descriptors, yet a set whose layout contains samplers still draws them from the pool.
      if (b.kind == BindingKind::Sampler) need.samplers += b.count;
    }
  };
  for (const auto& command : list.commands) {
    if (auto* d = std::get_if<DispatchCommand>(&command)) {
      add(d->resources, d->pipeline->function->bindingList());
    } else if (auto* p = std::get_if<RenderPassCommand>(&command)) {
      for (const auto& draw : p->draws) add(draw.resources, draw.pipeline->bindings);
    }
  }
  return need;
}

// Leaves the context with a pool that can serve the list, reusing the old one when it is large
// enough. Must run before recording, because bindResources allocates from this pool, and only when
// the GPU has finished with the sets allocated earlier.
VkResult prepareDescriptors(VulkanCore& core, SubmitContext& c, const DescriptorCounts& need) {
  if (need.sets == 0) return VK_SUCCESS;
  // The reset returns all sets at once; the pool is created without the flag that would let them
  // be freed one by one.
  if (c.descriptors && c.capacity.covers(need)) return vkResetDescriptorPool(core.device, c.descriptors, 0);
  if (c.descriptors) vkDestroyDescriptorPool(core.device, c.descriptors, nullptr);
  c.descriptors = VK_NULL_HANDLE;
  // No capacity shrinks, and doubling the need keeps slightly larger lists from forcing a new
  // pool. Starting from 0, a need of 10 gives max(0, 20, 16) = 20; with 40 in hand and a need of 5
  // it stays 40. The floor of 16 also keeps each pool size above zero, as Vulkan requires, when a
  // kind isn't used.
  auto grow = [](std::uint32_t have, std::uint32_t want) { return std::max({have, want * 2, 16u}); };
  c.capacity = {grow(c.capacity.sets, need.sets), grow(c.capacity.sampledImages, need.sampledImages),
                grow(c.capacity.storageImages, need.storageImages),
                grow(c.capacity.storageBuffers, need.storageBuffers),
                grow(c.capacity.uniformBuffers, need.uniformBuffers),
                grow(c.capacity.samplers, need.samplers)};
  const VkDescriptorPoolSize sizes[] = {
      {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, c.capacity.sampledImages},
      {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, c.capacity.storageImages},
      {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, c.capacity.storageBuffers},
      {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, c.capacity.uniformBuffers},
      {VK_DESCRIPTOR_TYPE_SAMPLER, c.capacity.samplers},
  };
  auto info = vk<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
  info.maxSets = c.capacity.sets;
  info.poolSizeCount = 5;
  info.pPoolSizes = sizes;
  VkResult r = vkCreateDescriptorPool(core.device, &info, nullptr, &c.descriptors);
  if (r != VK_SUCCESS) {
    c.descriptors = VK_NULL_HANDLE;
    // Zero capacities match the missing pool, so no later check can take the old numbers for real
    // room.
    c.capacity = {};
  }
  return r;
}

// Copies the list's inline bytes into a mapped buffer that shaders read as storage or uniform
// data. An empty arena leaves the buffer alone. The write happens on the CPU before vkQueueSubmit,
// which makes it visible to the GPU without a barrier.
VkResult prepareArena(VulkanCore& core, SubmitContext& c, const std::vector<std::byte>& bytes) {
  if (bytes.empty()) return VK_SUCCESS;
  // The old buffer is dropped without copying its contents, since the new list's bytes are written
  // from the start anyway.
  if (bytes.size() > c.arenaCapacity) {
    if (c.arenaMapped) vkUnmapMemory(core.device, c.arenaMemory);
    if (c.arena) vkDestroyBuffer(core.device, c.arena, nullptr);
    if (c.arenaMemory) vkFreeMemory(core.device, c.arenaMemory, nullptr);
    c.arena = VK_NULL_HANDLE;
    c.arenaMemory = VK_NULL_HANDLE;
    c.arenaMapped = nullptr;
    c.arenaCapacity = 0;
    // 10,000 bytes get the minimum of 65,536, while 40,000 bytes get 80,000, so modest growth in
    // later lists doesn't reallocate.
    const std::size_t capacity = std::max<std::size_t>(bytes.size() * 2, 64 * 1024);
    const VkResult r = makeMappedBuffer(core, capacity, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                                        VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, c.arena, c.arenaMemory, c.arenaMapped);
    if (r != VK_SUCCESS) return r;
    // Set only once the buffer is mapped; until then the capacity stays 0, so a failed attempt
    // never looks usable.
    c.arenaCapacity = capacity;
  }
  std::memcpy(c.arenaMapped, bytes.data(), bytes.size());
  return VK_SUCCESS;
}

// Global memory barriers are enough for images as well, because no layout changes here. Writes
// appear on the destination side so that a later write is ordered after an earlier one, not only a
// later read.
void fullBarrier(VkCommandBuffer cb) {
  auto barrier = vk<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
  barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0,
                       1, &barrier, 0, nullptr, 0, nullptr);
}

// Valid only between two dispatches: it neither waits for nor covers copies, draws or other
// stages.
void computeBarrier(VkCommandBuffer cb) {
  auto barrier = vk<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
  barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
  barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;
  vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                       0, 1, &barrier, 0, nullptr, 0, nullptr);
}

const VkImageSubresourceLayers kColorLayers{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};

// Records commands one at a time into a command buffer that is already open, with one record
// overload for each command type. The barriers between commands are submitList's job. While
// recording it gathers images and framebuffers, which submitList and the submission's destructor
// deal with later.
class Recorder {
 public:
  Recorder(VulkanCore& core, SubmitContext& context, VkCommandBuffer cb)
      : core_(core), c_(context), cb_(cb) {}

  std::unordered_set<VulkanImage*> images;  // every image the list touches

  // Allocates, fills and binds a descriptor set as set 0, together with the pipeline. A fresh set
  // for each call matters: the GPU reads sets when it executes, so rewriting a shared one would
  // disturb commands recorded earlier. The pool must already have been sized by
  // prepareDescriptors.
  VkResult bindResources(VkPipelineBindPoint point, const VulkanPipelineParts& parts,
                         const std::vector<BoundResource>& resources) {
    VkPipeline pipeline = VK_NULL_HANDLE;
    // A pipeline that failed to build is reported here, before anything is allocated or recorded
    // for the command.
    if (VkResult r = parts.ready(pipeline); r != VK_SUCCESS) return r;
    auto alloc = vk<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    alloc.descriptorPool = c_.descriptors;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &parts.setLayout;
    VkDescriptorSet set;
    if (VkResult r = vkAllocateDescriptorSets(core_.device, &alloc, &set); r != VK_SUCCESS) return r;
    std::vector<VkDescriptorImageInfo> imageInfos;
    std::vector<VkDescriptorBufferInfo> bufferInfos;
    std::vector<VkWriteDescriptorSet> writes;
    // The writes keep pointers into these two vectors, so neither may reallocate during the loop.
    // Each resource adds one entry to just one of them, which makes the resource count a
    // sufficient bound for both.
    imageInfos.reserve(resources.size());
    bufferInfos.reserve(resources.size());
    const VkDeviceSize maxRange = core_.properties.limits.maxStorageBufferRange;
    const VkDeviceSize maxUniformRange = core_.properties.limits.maxUniformBufferRange;
    for (const auto& r : resources) {
      auto write = vk<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
      write.dstSet = set;
      write.dstBinding = r.binding;
      write.dstArrayElement = r.element;
      write.descriptorCount = 1;
      if (r.texture) {
        auto& texture = static_cast<VulkanTexture&>(*r.texture);
        // The set is keyed by image, not by texture, so textures that share an image lead to a
        // single layout transition.
        images.insert(texture.image.get());
        imageInfos.push_back({VK_NULL_HANDLE, texture.view, VK_IMAGE_LAYOUT_GENERAL});
        write.descriptorType = r.kind == BindingKind::SampledTexture ? VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE
                                                                     : VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
        write.pImageInfo = &imageInfos.back();
      } else {
        VkBuffer buffer = r.inArena ? c_.arena : static_cast<VulkanBuffer&>(*r.buffer).buffer;
        const bool uniform = r.kind == BindingKind::UniformBuffer;
        // The range is cut to the device's limit for its kind. With a uniform limit of 65,536, a
        // range of 100,000 is bound as 65,536.
        bufferInfos.push_back(
            {buffer, r.offset, std::min<VkDeviceSize>(r.range, uniform ? maxUniformRange : maxRange)});
        write.descriptorType = uniform ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        write.pBufferInfo = &bufferInfos.back();
      }
      writes.push_back(write);
    }
    vkUpdateDescriptorSets(core_.device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0,
                           nullptr);
    vkCmdBindPipeline(cb_, point, pipeline);
    vkCmdBindDescriptorSets(cb_, point, parts.layout, 0, 1, &set, 0, nullptr);
    return VK_SUCCESS;
  }

  VkResult record(const DispatchCommand& d) {
    const auto& pipeline = static_cast<const VulkanComputePipeline&>(*d.pipeline);
    if (VkResult r = bindResources(VK_PIPELINE_BIND_POINT_COMPUTE, pipeline.parts, d.resources); r != VK_SUCCESS) {
      return r;
    }
    vkCmdDispatch(cb_, d.groups[0], d.groups[1], d.groups[2]);
    return VK_SUCCESS;
  }

  // Draws into a single colour attachment. A framebuffer is made for each pass, and the target
  // joins the image set so that its first use gets a layout transition.
  VkResult record(const RenderPassCommand& p) {
    auto& target = static_cast<VulkanTexture&>(*p.target);
    images.insert(target.image.get());
    const VkExtent2D extent{p.target->info.width, p.target->info.height};
    VkRenderPass pass = core_.renderPass(target.image->format, p.loadAction);
    if (!pass) return VK_ERROR_INITIALIZATION_FAILED;
    auto fbInfo = vk<VkFramebufferCreateInfo>(VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO);
    fbInfo.renderPass = pass;
    fbInfo.attachmentCount = 1;
    fbInfo.pAttachments = &target.view;
    fbInfo.width = extent.width;
    fbInfo.height = extent.height;
    fbInfo.layers = 1;
    VkFramebuffer framebuffer;
    if (VkResult r = vkCreateFramebuffer(core_.device, &fbInfo, nullptr, &framebuffer); r != VK_SUCCESS) {
      return r;
    }
    // Handed to the context at once, so that it is released both when a later step fails and when
    // the submission ends.
    c_.framebuffers.push_back(framebuffer);
    VkClearValue clear{};
    for (int i = 0; i < 4; ++i) clear.color.float32[i] = static_cast<float>(p.clearColor[i]);
    auto begin = vk<VkRenderPassBeginInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO);
    begin.renderPass = pass;
    begin.framebuffer = framebuffer;
    VkRect2D area{{0, 0}, extent};
    // A zero width or height selects the whole target. Otherwise the origin is clamped first, so
    // that the unsigned subtraction can't wrap: on a target 256 wide, x = 200 and width 100 give
    // min(100, 56) = 56.
    if (p.area[2] > 0 && p.area[3] > 0) {
      const std::uint32_t x = std::min(p.area[0], extent.width), y = std::min(p.area[1], extent.height);
      area = {{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)},
              {std::min(p.area[2], extent.width - x), std::min(p.area[3], extent.height - y)}};
    }
    begin.renderArea = area;
    begin.clearValueCount = 1;
    begin.pClearValues = &clear;
    // Descriptor sets are written before the pass begins recording draws.
    vkCmdBeginRenderPass(cb_, &begin, VK_SUBPASS_CONTENTS_INLINE);
    // The viewport spans the whole target while the scissor follows the area, so a smaller area
    // clips the drawing without scaling it.
    const VkViewport viewport{0, 0, static_cast<float>(extent.width), static_cast<float>(extent.height), 0, 1};
    vkCmdSetViewport(cb_, 0, 1, &viewport);
    vkCmdSetScissor(cb_, 0, 1, &area);
    VkResult result = VK_SUCCESS;
    for (const auto& draw : p.draws) {
      const auto& pipeline = static_cast<const VulkanRenderPipeline&>(*draw.pipeline);
      result = bindResources(VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.parts, draw.resources);
      // Leaves the loop but not the function: the render pass must still be ended before
      // submitList can end the command buffer.
      if (result != VK_SUCCESS) break;
      vkCmdDraw(cb_, draw.vertexCount, draw.instanceCount, draw.vertexStart, draw.baseInstance);
    }
    vkCmdEndRenderPass(cb_);
    return result;
  }

  VkResult record(const CopyCommand& copy) {
    // Looking up an image also registers it for its first-use transition, so copies should fetch
    // their images through this helper.
    auto imageOf = [&](const std::shared_ptr<TextureObject>& t) {
      auto* image = static_cast<VulkanTexture&>(*t).image.get();
      images.insert(image);
      return image->image;
    };
    auto bufferOf = [](const std::shared_ptr<BufferObject>& b) {
      return static_cast<VulkanBuffer&>(*b).buffer;
    };
    switch (copy.kind) {
      case CopyCommand::Kind::TextureToTexture: {
        VkImageCopy region{};
        region.srcSubresource = region.dstSubresource = kColorLayers;
        region.srcOffset = {static_cast<std::int32_t>(copy.sourceOrigin.x),
                            static_cast<std::int32_t>(copy.sourceOrigin.y), 0};
        region.dstOffset = {static_cast<std::int32_t>(copy.destinationOrigin.x),
                            static_cast<std::int32_t>(copy.destinationOrigin.y), 0};
        region.extent = {copy.size.width, copy.size.height, 1};
        vkCmdCopyImage(cb_, imageOf(copy.sourceTexture), VK_IMAGE_LAYOUT_GENERAL,
                       imageOf(copy.destinationTexture), VK_IMAGE_LAYOUT_GENERAL, 1, &region);
        break;
      }
      case CopyCommand::Kind::BufferToTexture:
      case CopyCommand::Kind::TextureToBuffer: {
        const bool upload = copy.kind == CopyCommand::Kind::BufferToTexture;
        const auto& texture = upload ? copy.destinationTexture : copy.sourceTexture;
        VkBufferImageCopy region{};
        region.bufferOffset = copy.bufferOffset;
        // Vulkan counts the row length in texels, not bytes: 1,024 bytes per row at 4 bytes per
        // pixel become 256.
        region.bufferRowLength = static_cast<std::uint32_t>(copy.bytesPerRow / bytesPerPixel(texture->info.format));
        region.imageSubresource = kColorLayers;
        region.imageExtent = {copy.size.width, copy.size.height, 1};
        if (upload) {
          vkCmdCopyBufferToImage(cb_, bufferOf(copy.sourceBuffer), imageOf(texture), VK_IMAGE_LAYOUT_GENERAL, 1,
                                 &region);
        } else {
          vkCmdCopyImageToBuffer(cb_, imageOf(texture), VK_IMAGE_LAYOUT_GENERAL, bufferOf(copy.destinationBuffer), 1,
                                 &region);
        }
        break;
      }
      case CopyCommand::Kind::BufferToBuffer: {
        const VkBufferCopy region{copy.sourceOffset, copy.destinationOffset, copy.length};
        vkCmdCopyBuffer(cb_, bufferOf(copy.sourceBuffer), bufferOf(copy.destinationBuffer), 1, &region);
        break;
      }
    }
    return VK_SUCCESS;
  }

 private:
  VulkanCore& core_;
  SubmitContext& c_;
  VkCommandBuffer cb_;
};

// Visits pipelines in list order, once for each dispatch or draw, so a pipeline used twice is
// visited twice. Copies have none and are skipped.
template <class Each>
void forEachPipeline(const CommandList& list, Each each) {
  for (const auto& command : list.commands) {
    if (const auto* dispatch = std::get_if<DispatchCommand>(&command)) {
      each(static_cast<const VulkanComputePipeline&>(*dispatch->pipeline).parts);
    } else if (const auto* pass = std::get_if<RenderPassCommand>(&command)) {
      for (const auto& draw : pass->draws) each(static_cast<const VulkanRenderPipeline&>(*draw.pipeline).parts);
    }
  }
}

}  // namespace

// Doesn't stop at the first unfinished pipeline, so that a single call hurries them all. A false
// answer means that recording the list now may have to wait in bindResources.
bool pipelinesBuilt(const CommandList& list) {
  // Every one still to be built is hurried: the list will wait for them.
  bool built = true;
  forEachPipeline(list, [&built](const VulkanPipelineParts& parts) {
    if (parts.built()) return;
    parts.hurry();
    built = false;
  });
  return built;
}

// The results of ready are dropped here, because bindResources calls it again while recording and
// passes any failure on to submitList.
void waitForPipelines(const CommandList& list) {
  forEachPipeline(list, [](const VulkanPipelineParts& parts) {
    VkPipeline pipeline;
    parts.ready(pipeline);
  });
}

// Takes a context, prepares its pools and arena, records the list, adds first-use transitions and
// submits. On success the context moves into the returned submission; on failure it is destroyed,
// status is set and null is returned.
std::unique_ptr<Submission> submitList(const std::shared_ptr<VulkanCore>& core, const CommandList& list,
                                       Status& status) {
  auto context = core->takeContext();
  if (!context) {
    status = Status::failure("could not prepare a command buffer");
    return nullptr;
  }
  auto fail = [&](VkResult r) -> std::unique_ptr<Submission> {
    status = Status::failure("could not record the command buffer: " + describe(r));
    destroyContext(*core, *context);
    return nullptr;
  };
  VkResult r = prepareDescriptors(*core, *context, countDescriptors(list));
  if (r == VK_SUCCESS) r = prepareArena(*core, *context, list.arena);
  // Resets both command buffers, which is allowed because a context comes back to the core only
  // after its fence has signalled.
  if (r == VK_SUCCESS) r = vkResetCommandPool(core->device, context->pool, 0);
  if (r != VK_SUCCESS) return fail(r);

  VkCommandBuffer cb = context->commands;
  auto begin = vk<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(cb, &begin);
  if (context->timestamps) {
    // Queries must be reset before they are written again, and the reset has to be recorded
    // outside a render pass, so it comes first.
    vkCmdResetQueryPool(cb, context->timestamps, 0, 2);
    vkCmdWriteTimestamp(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, context->timestamps, 0);
  }
  Recorder recorder(*core, *context, cb);
  const Command* previous = nullptr;
  for (const auto& command : list.commands) {
    // The first command has no predecessor and gets the full barrier, which also orders it after
    // work submitted earlier to the same queue.
    if (previous && std::holds_alternative<DispatchCommand>(*previous) &&
        std::holds_alternative<DispatchCommand>(command)) {
      computeBarrier(cb);
    } else {
      fullBarrier(cb);
    }
    previous = &command;
    // The variant's type picks the matching record overload. The buffer is ended even after a
    // failure, and then the whole context is discarded.
    r = std::visit([&](const auto& c) { return recorder.record(c); }, command);
    if (r != VK_SUCCESS) {
      vkEndCommandBuffer(cb);
      return fail(r);
    }
  }
  // Make everything visible to the host once the fence signals.
  auto toHost = vk<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
  toHost.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
  vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &toHost,
                       0, nullptr, 0, nullptr);
  if (context->timestamps) {
    vkCmdWriteTimestamp(cb, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, context->timestamps, 1);
    // The wait flag makes the copy hold until both queries are available, and the stride of 8
    // bytes puts them at indexes 0 and 1 of the mapped stamps.
    vkCmdCopyQueryPoolResults(cb, context->timestamps, 0, 2, context->stamps, 0, sizeof(std::uint64_t),
                              VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
    // The earlier host barrier was recorded before this copy and doesn't cover it, so the stamps
    // need one of their own.
    auto stamped = vk<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    stamped.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    stamped.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &stamped, 0,
                         nullptr, 0, nullptr);
  }
  if ((r = vkEndCommandBuffer(cb)) != VK_SUCCESS) return fail(r);
  // A reused fence is still signalled from its last submission, and vkQueueSubmit requires an
  // unsignalled one.
  if ((r = vkResetFences(core->device, 1, &context->fence)) != VK_SUCCESS) return fail(r);

  // Vulkan requires access to a queue to be synchronised by the caller. The lock is held from the
  // first initialised check to the end of the submit, so another thread that finds an image marked
  // can only submit after its transition is in the queue.
  std::lock_guard lock(core->queueMutex);
  // Images used for the first time leave UNDEFINED in a command buffer that
  // runs just before this one; under the queue lock no other submission can
  // slip in between.
  std::vector<VkImageMemoryBarrier> first;
  for (VulkanImage* image : recorder.images) {
    // The exchange marks the image and tells whether it was marked before. A transition out of
    // UNDEFINED may discard the contents, so it must not be repeated for an image already in use.
    if (image->initialised.exchange(true)) continue;
    auto barrier = vk<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image->image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    first.push_back(barrier);
  }
  VkCommandBuffer buffers[2] = {context->initCommands, cb};
  std::uint32_t bufferCount = 1;
  if (!first.empty()) {
    vkBeginCommandBuffer(context->initCommands, &begin);
    vkCmdPipelineBarrier(context->initCommands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                         VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0, nullptr, 0, nullptr,
                         static_cast<std::uint32_t>(first.size()), first.data());
    vkEndCommandBuffer(context->initCommands);
    bufferCount = 2;
  }
  auto submit = vk<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
  submit.commandBufferCount = bufferCount;
  // With no transitions the pointer skips the unrecorded init buffer: a count of 1 starts at
  // buffers + 1, which is the list itself. With transitions both are submitted, in array order.
  submit.pCommandBuffers = bufferCount == 2 ? buffers : buffers + 1;
  if ((r = vkQueueSubmit(core->queue, 1, &submit, context->fence)) != VK_SUCCESS) {
    status = Status::failure("the GPU refused the command buffer: " + describe(r));
    destroyContext(*core, *context);
    return nullptr;
  }
  return std::make_unique<VulkanSubmission>(core, std::move(context));
}

}  // namespace orvelune::gpu::detail
