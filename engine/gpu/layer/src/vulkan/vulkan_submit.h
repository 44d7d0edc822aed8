// Per-submission Vulkan state, reused from one command buffer to the next.
#pragma once

#include "vulkan_core.h"

namespace orvelune::gpu::detail {

struct DescriptorCounts {
  std::uint32_t sets = 0;
  std::uint32_t sampledImages = 0;
  std::uint32_t storageImages = 0;
  std::uint32_t storageBuffers = 0;
  std::uint32_t uniformBuffers = 0;
  std::uint32_t samplers = 0;

  bool covers(const DescriptorCounts& need) const {
    return sets >= need.sets && sampledImages >= need.sampledImages &&
           storageImages >= need.storageImages && storageBuffers >= need.storageBuffers &&
           uniformBuffers >= need.uniformBuffers && samplers >= need.samplers;
  }
};

struct SubmitContext {
  VkCommandPool pool = VK_NULL_HANDLE;
  VkCommandBuffer initCommands = VK_NULL_HANDLE;  // first-use layout changes
  VkCommandBuffer commands = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  VkQueryPool timestamps = VK_NULL_HANDLE;
  // The two timestamps copied where the host reads them once the fence
  // signals: asking the pool for them waits, on a software device, until
  // the whole queue has run dry.
  VkBuffer stamps = VK_NULL_HANDLE;
  VkDeviceMemory stampsMemory = VK_NULL_HANDLE;
  const std::uint64_t* stampsMapped = nullptr;
  VkDescriptorPool descriptors = VK_NULL_HANDLE;
  DescriptorCounts capacity;
  VkBuffer arena = VK_NULL_HANDLE;
  VkDeviceMemory arenaMemory = VK_NULL_HANDLE;
  void* arenaMapped = nullptr;
  std::size_t arenaCapacity = 0;
  std::vector<VkFramebuffer> framebuffers;
};

std::unique_ptr<SubmitContext> createContext(VulkanCore& core);
void destroyContext(VulkanCore& core, SubmitContext& context);

}  // namespace orvelune::gpu::detail
