// The Vulkan device shared by every object made on it: instance, device, the
// one queue, fixed samplers, render passes, the pipeline cache and the pool of
// per-submission contexts. Objects hold it by shared reference, so it goes
// last.
#pragma once

#include <vulkan/vulkan.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../backend.h"
#include "build_turns.h"

namespace orvelune::gpu::detail {

std::string describe(VkResult result);

// A zeroed Vulkan structure with its type filled in.
template <class T>
T vk(VkStructureType type) {
  T value{};
  value.sType = type;
  return value;
}
VkFormat vulkanFormat(PixelFormat format);

struct SubmitContext;

struct VulkanCore {
  ~VulkanCore();

  // Index of a memory type with `required` flags among `typeBits`, one that
  // also has `preferred` when there is such; -1 when none.
  int memoryType(std::uint32_t typeBits, VkMemoryPropertyFlags required,
                 VkMemoryPropertyFlags preferred) const;
  VkFormatFeatureFlags formatFeatures(VkFormat format) const;
  // Colour-only pass of one attachment kept in the GENERAL layout.
  VkRenderPass renderPass(VkFormat format, LoadAction load);

  std::unique_ptr<SubmitContext> takeContext();
  void returnContext(std::unique_ptr<SubmitContext> context);

  Status saveCache();

  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  std::uint32_t queueFamily = 0;
  VkPhysicalDeviceProperties properties{};
  VkPhysicalDeviceMemoryProperties memory{};
  std::uint64_t timestampMask = 0;  // 0: the queue has no timestamps
  VkSampler linearClamp = VK_NULL_HANDLE;
  VkSampler nearestClamp = VK_NULL_HANDLE;
  VkPipelineCache pipelineCache = VK_NULL_HANDLE;
  std::filesystem::path cacheFile;
  DeviceInfo info;

  std::mutex queueMutex;  // vkQueueSubmit and first-use layout changes
  std::atomic<std::uint64_t> validationMessages{0};
  // Background builds not yet done; their threads hold the count, never the
  // device.
  std::shared_ptr<std::atomic<std::uint64_t>> pipelinesBuilding = std::make_shared<std::atomic<std::uint64_t>>(0);

 private:
  std::mutex renderPassMutex_;
  std::map<std::pair<VkFormat, LoadAction>, VkRenderPass> renderPasses_;
  std::mutex contextMutex_;
  std::vector<std::unique_ptr<SubmitContext>> contexts_;
};

std::shared_ptr<VulkanCore> createVulkanCore(const DeviceOptions& options, Status& status);

// An image and its memory; textures and their swizzled views share one.
struct VulkanImage {
  ~VulkanImage();
  std::shared_ptr<VulkanCore> core;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkFormat format = VK_FORMAT_UNDEFINED;
  // Set once the image has left the UNDEFINED layout; every use after that
  // sees it in GENERAL.
  std::atomic<bool> initialised{false};
};

struct VulkanTexture : TextureObject {
  ~VulkanTexture() override;
  std::shared_ptr<VulkanImage> image;
  VkImageView view = VK_NULL_HANDLE;
};

struct VulkanBuffer : BufferObject {
  ~VulkanBuffer() override;
  std::shared_ptr<VulkanCore> core;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memoryHandle = VK_NULL_HANDLE;
};

// A pipeline compiling on a thread of its own; `done` is ready once
// `pipeline` and `result` are set.
struct PipelineBuild {
  std::shared_future<void> done;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkResult result = VK_NOT_READY;
  BuildTurns::Ticket turn;
};

struct VulkanPipelineParts {
  std::shared_ptr<VulkanCore> core;
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  std::shared_ptr<PipelineBuild> build;  // instead of `pipeline`, while or once built in the background
  // The pipeline, waiting for a background build to end.
  VkResult ready(VkPipeline& out) const;
  // Whether ready() would return at once.
  bool built() const;
  // Puts a background build that has not started ahead of those nothing waits for.
  void hurry() const;
  void destroy();
};

struct VulkanComputePipeline : ComputePipelineObject {
  ~VulkanComputePipeline() override { parts.destroy(); }
  VulkanPipelineParts parts;
};

struct VulkanRenderPipeline : RenderPipelineObject {
  ~VulkanRenderPipeline() override { parts.destroy(); }
  VulkanPipelineParts parts;
};

std::shared_ptr<TextureObject> makeTexture(const std::shared_ptr<VulkanCore>& core,
                                           const TextureDescriptor& descriptor, Status& status);
std::shared_ptr<TextureObject> makeTextureView(const std::shared_ptr<TextureObject>& base,
                                               SwizzleChannels swizzle, Status& status);
std::shared_ptr<BufferObject> makeBuffer(const std::shared_ptr<VulkanCore>& core,
                                         std::uint64_t length, StorageMode storage, Status& status);
std::shared_ptr<ComputePipelineObject> makeComputePipeline(
    const std::shared_ptr<VulkanCore>& core, const ShaderFunction& function,
    const std::vector<ResolvedConstant>& constants, const ComputePipelineInfo& info,
    bool inBackground, Status& status);
std::shared_ptr<RenderPipelineObject> makeRenderPipeline(
    const std::shared_ptr<VulkanCore>& core, const ShaderFunction& vertex,
    const ShaderFunction& fragment, const std::vector<ResolvedConstant>& constants,
    std::vector<ShaderBinding> bindings, const RenderPipelineDescriptor& descriptor,
    Status& status);
// Whether every pipeline the list runs is built.
bool pipelinesBuilt(const CommandList& list);
void waitForPipelines(const CommandList& list);
std::unique_ptr<Submission> submitList(const std::shared_ptr<VulkanCore>& core,
                                       const CommandList& list, Status& status);

}  // namespace orvelune::gpu::detail
