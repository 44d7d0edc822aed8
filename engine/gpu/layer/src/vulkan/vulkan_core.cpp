/*
 * Brings up a Vulkan device, keeps what its users share, and exposes it as a backend. Creation
 * picks a physical device, makes the logical device and its queue, fills in the limits and loads
 * the pipeline cache from disk. The resulting core holds render passes and idle submit contexts,
 * each behind its own lock, and tears everything down in its destructor. The backend class holds a
 * reference to the core and forwards to helpers that make resources and submit work. Driver
 * threads take their scheduling from the thread that creates the device, so the order of steps
 * during creation matters.
 */
#include "vulkan_core.h"

#include <malloc.h>
#include <pwd.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "orvelune/log.h"
#include "thread_scheduling.h"
#include "vulkan_submit.h"

namespace orvelune::gpu::detail {

// Codes without a text of their own keep their number: VK_TIMEOUT, which is 2, becomes "Vulkan
// error 2".
std::string describe(VkResult result) {
  switch (result) {
    case VK_SUCCESS: return "success";
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "out of host memory";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "out of GPU memory";
    case VK_ERROR_INITIALIZATION_FAILED: return "initialisation failed";
    case VK_ERROR_DEVICE_LOST: return "the GPU device was lost";
    case VK_ERROR_MEMORY_MAP_FAILED: return "memory could not be mapped";
    case VK_ERROR_LAYER_NOT_PRESENT: return "a layer is missing";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "an extension is missing";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "a feature is missing";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "no compatible driver";
    case VK_ERROR_TOO_MANY_OBJECTS: return "too many objects";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "format not supported";
    case VK_ERROR_FRAGMENTED_POOL: return "fragmented pool";
    case VK_ERROR_OUT_OF_POOL_MEMORY: return "out of pool memory";
    case VK_ERROR_INVALID_SHADER_NV: return "invalid shader";
    default: return "Vulkan error " + std::to_string(static_cast<int>(result));
  }
}

// Each format maps to the Vulkan one with the same channel order and width, so pixel data needs no
// conversion. Invalid gives VK_FORMAT_UNDEFINED, which can't be used to create an ordinary image.
VkFormat vulkanFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::R16Unorm: return VK_FORMAT_R16_UNORM;
    case PixelFormat::R32Float: return VK_FORMAT_R32_SFLOAT;
    case PixelFormat::RG16Unorm: return VK_FORMAT_R16G16_UNORM;
    case PixelFormat::RGBA8Unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case PixelFormat::BGRA8Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case PixelFormat::RG32Float: return VK_FORMAT_R32G32_SFLOAT;
    case PixelFormat::RGBA16Unorm: return VK_FORMAT_R16G16B16A16_UNORM;
    case PixelFormat::RGBA16Float: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case PixelFormat::RGBA32Float: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case PixelFormat::Invalid: break;
  }
  return VK_FORMAT_UNDEFINED;
}

// Also runs for a core whose creation stopped halfway, hence the check on each handle. Children go
// before their parents: everything made from the device, then the device, then the messenger, then
// the instance.
VulkanCore::~VulkanCore() {
  if (device) {
    // The GPU may still be using contexts and render passes; destroying them before it is idle
    // would be invalid. The cache is saved next, while both it and the device still exist.
    vkDeviceWaitIdle(device);
    saveCache();
    {
      std::lock_guard lock(contextMutex_);
      for (auto& context : contexts_) destroyContext(*this, *context);
      contexts_.clear();
    }
    // An entry can be null if its creation failed; Vulkan ignores a null handle here.
    for (auto& [key, pass] : renderPasses_) vkDestroyRenderPass(device, pass, nullptr);
    if (pipelineCache) vkDestroyPipelineCache(device, pipelineCache, nullptr);
    if (linearClamp) vkDestroySampler(device, linearClamp, nullptr);
    if (nearestClamp) vkDestroySampler(device, nearestClamp, nullptr);
    vkDestroyDevice(device, nullptr);
  }
  if (messenger) {
    // The debug messenger's functions belong to an extension, so they are looked up through the
    // instance rather than linked.
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance, messenger, nullptr);
  }
  if (instance) vkDestroyInstance(instance, nullptr);
}

// Returns the first allowed type with all required and preferred flags, else the first with the
// required ones, else -1. With typeBits 0b110, where type 1 has only the required flags and type 2
// has both sets, the result is 2; if type 2 lacked the preferred ones it would be 1. Callers must
// check for -1 before using it as an index.
int VulkanCore::memoryType(std::uint32_t typeBits, VkMemoryPropertyFlags required,
                           VkMemoryPropertyFlags preferred) const {
  int fallback = -1;
  for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
    if (!(typeBits & (1u << i))) continue;
    const auto flags = memory.memoryTypes[i].propertyFlags;
    if ((flags & required) != required) continue;
    if ((flags & preferred) == preferred) return static_cast<int>(i);
    if (fallback < 0) fallback = static_cast<int>(i);
  }
  return fallback;
}

VkFormatFeatureFlags VulkanCore::formatFeatures(VkFormat format) const {
  VkFormatProperties props{};
  vkGetPhysicalDeviceFormatProperties(physical, format, &props);
  // These features hold for optimally tiled images only; linear images and texel buffers have
  // separate sets.
  return props.optimalTilingFeatures;
}

// Makes one render pass for each pair of format and load action and keeps it until the core goes,
// so callers must not destroy it. The lock is held through creation so that two threads asking for
// the same pair can't both make one.
VkRenderPass VulkanCore::renderPass(VkFormat format, LoadAction load) {
  std::lock_guard lock(renderPassMutex_);
  auto& pass = renderPasses_[{format, load}];
  if (pass) return pass;
  VkAttachmentDescription attachment{};
  attachment.format = format;
  attachment.samples = VK_SAMPLE_COUNT_1_BIT;
  // Any action other than Clear or Load leaves the old contents undefined, so the pass must then
  // draw every pixel that is read later.
  attachment.loadOp = load == LoadAction::Clear  ? VK_ATTACHMENT_LOAD_OP_CLEAR
                      : load == LoadAction::Load ? VK_ATTACHMENT_LOAD_OP_LOAD
                                                 : VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  // Starting from GENERAL rather than UNDEFINED keeps the old pixels, which Load depends on.
  // Images must already be in that layout when the pass begins, and they stay in it afterwards.
  attachment.initialLayout = VK_IMAGE_LAYOUT_GENERAL;
  attachment.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
  VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_GENERAL};
  VkSubpassDescription subpass{};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = 1;
  subpass.pColorAttachments = &reference;
  // Everything before the pass is visible to it, and the pass to what follows.
  VkSubpassDependency dependencies[2]{};
  // The first dependency runs from outside into subpass 0, the second from subpass 0 back out.
  for (int i = 0; i < 2; ++i) {
    dependencies[i].srcSubpass = i == 0 ? VK_SUBPASS_EXTERNAL : 0;
    dependencies[i].dstSubpass = i == 0 ? 0 : VK_SUBPASS_EXTERNAL;
    dependencies[i].srcStageMask = i == 0 ? VK_PIPELINE_STAGE_ALL_COMMANDS_BIT : VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT;
    dependencies[i].dstStageMask = i == 0 ? VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT : VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    dependencies[i].srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    dependencies[i].dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  }
  auto info = vk<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
  info.attachmentCount = 1;
  info.pAttachments = &attachment;
  info.subpassCount = 1;
  info.pSubpasses = &subpass;
  info.dependencyCount = 2;
  info.pDependencies = dependencies;
  // The map entry is reset to null on failure, so the next request for the same pair tries again.
  if (vkCreateRenderPass(device, &info, nullptr, &pass) != VK_SUCCESS) pass = VK_NULL_HANDLE;
  return pass;
}

// Reuses the context returned last, or makes a new one when none is idle. The lock is released
// before creation, so a slow one doesn't hold up other threads taking or returning contexts.
std::unique_ptr<SubmitContext> VulkanCore::takeContext() {
  {
    std::lock_guard lock(contextMutex_);
    if (!contexts_.empty()) {
      auto context = std::move(contexts_.back());
      contexts_.pop_back();
      return context;
    }
  }
  return createContext(*this);
}

// The next taker gets the context with no further check here, so the GPU must be done with it
// before it comes back. The pool isn't trimmed while the core lives; it grows to as many contexts
// as were out at once.
void VulkanCore::returnContext(std::unique_ptr<SubmitContext> context) {
  std::lock_guard lock(contextMutex_);
  contexts_.push_back(std::move(context));
}

// ---- the pipeline cache on disk ---------------------------------------------

namespace {

// Tries XDG_CACHE_HOME, then HOME, then the home directory in the user database. A HOME of
// /home/user gives /home/user/.cache/orvelune. An empty path means there is no usable place, and
// the device then runs without a cache file.
std::filesystem::path userCacheDirectory() {
  // Only absolute locations; a relative one would follow the working folder.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "orvelune";
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir;
  }
  if (home && home[0] == '/') return std::filesystem::path(home) / ".cache" / "orvelune";
  return {};
}

// A missing, short or foreign file gives an empty vector, which the caller treats as having no
// saved cache, not as an error.
std::vector<char> readCache(const std::filesystem::path& file, const VkPhysicalDeviceProperties& p) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Header: length, version, vendor, device, cache UUID. Hand over only data
  // that this very device and driver wrote.
  if (data.size() < 16 + VK_UUID_SIZE) return {};
  std::uint32_t header[4];
  // Copied out rather than read in place, since a char buffer makes no promise of alignment for
  // 32-bit words.
  std::memcpy(header, data.data(), sizeof header);
  if (header[1] != VK_PIPELINE_CACHE_HEADER_VERSION_ONE || header[2] != p.vendorID ||
      header[3] != p.deviceID ||
      std::memcmp(data.data() + 16, p.pipelineCacheUUID, VK_UUID_SIZE) != 0) {
    return {};
  }
  return data;
}

}  // namespace

// Writes the cache to a temporary file beside the real one and renames it into place, so a reader
// sees either the old file or the complete new one. Having no cache, no path or no data counts as
// success.
Status VulkanCore::saveCache() {
  if (!pipelineCache || cacheFile.empty()) return {};
  std::size_t size = 0;
  if (vkGetPipelineCacheData(device, pipelineCache, &size, nullptr) != VK_SUCCESS || size == 0) {
    return {};
  }
  std::vector<char> data(size);
  // The call sets size to the bytes really written, which is why the write below uses size and not
  // the vector's length. If the cache has grown since the first call, the result is VK_INCOMPLETE
  // and the save fails.
  if (vkGetPipelineCacheData(device, pipelineCache, &size, data.data()) != VK_SUCCESS) {
    return Status::failure("could not read the pipeline cache");
  }
  std::error_code error;
  // The error is not looked at here: if the directory can't be made, opening the file below fails
  // and reports it.
  std::filesystem::create_directories(cacheFile.parent_path(), error);
  // Two devices of one process may save at once.
  static std::atomic<unsigned> saves{0};
  // The process id keeps two programs apart and the counter keeps two saves in one program apart,
  // as in a name ending in ".tmp4321-0".
  const auto temp = cacheFile.string() + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(saves++);
  FILE* out = std::fopen(temp.c_str(), "wbe");
  if (!out) return Status::failure("could not write the pipeline cache in " + cacheFile.parent_path().string());
  // The data must reach the disk before the rename; otherwise a power cut could leave the final
  // name on an incomplete file.
  const bool written = std::fwrite(data.data(), 1, size, out) == size && std::fflush(out) == 0 &&
                       fsync(fileno(out)) == 0;
  std::fclose(out);
  if (!written || std::rename(temp.c_str(), cacheFile.c_str()) != 0) {
    // A failed save leaves the previous cache file as it was and removes its own temporary one.
    std::remove(temp.c_str());
    return Status::failure("could not write the pipeline cache " + cacheFile.string());
  }
  return {};
}

// ---- creation -------------------------------------------------------------

namespace {

VKAPI_ATTR VkBool32 VKAPI_CALL onValidationMessage(
    VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT,
    const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
  // Severity bits grow with seriousness, so this comparison takes in warnings and errors.
  if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
    // The layers can call this from whichever thread made the Vulkan call, so the count is atomic.
    static_cast<VulkanCore*>(user)->validationMessages.fetch_add(1);
    const char* text = data && data->pMessage ? data->pMessage : "(no message)";
    log::write(log::Level::Error, "engine", "vulkan validation: %s", text);
    std::fprintf(stderr, "orvelune: vulkan validation: %s\n", text);
  }
  // VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would abort it.
  return VK_FALSE;
}

// Can be called before an instance exists, as layers are listed globally. With no layers installed
// the list is empty and the answer is false.
bool hasLayer(const char* name) {
  std::uint32_t count = 0;
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> layers(count);
  vkEnumerateInstanceLayerProperties(&count, layers.data());
  return std::any_of(layers.begin(), layers.end(),
                     [&](const VkLayerProperties& l) { return std::strcmp(l.layerName, name) == 0; });
}

// A software device's textures are large blocks of the C library's heap.
// By default a freed large block raises the size from which blocks get a
// mapping of their own; past that, textures come from the heap and their
// pages stay with the process after release, and resident memory grows with
// every texture made and freed (over a gigabyte in half a minute of a
// playing movie). A fixed threshold gives each texture back as it goes.
void keepLargeBlocksMapped() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The threshold is 1 MiB and holds for the whole process. A 1920 by 1080 texture at 8 bytes a
    // pixel takes about 16.6 million bytes, far above it, and so gets its own mapping. A threshold
    // set through the environment stays in force.
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr) mallopt(M_MMAP_THRESHOLD, 1 << 20);
  });
}

// Lower is better: real GPUs before virtual ones before software.
int rank(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_OTHER: return 3;
    // Software devices land here, along with any type not listed, so they are chosen only when
    // nothing else qualifies.
    default: return 4;
  }
}

// A software device renders on threads its driver starts with the device,
// which wake for every dispatch and all wait for the slowest. Started with a
// short scheduler slice, they take a core from a long-running thread (an
// encoder's, say) at once rather than when its slice runs out. Threads
// inherit the slice from the thread that starts them; this one gets its own
// back afterwards. Kernels without slices of choice ignore the request.
class ShortSlices {
 public:
  // Acts on the calling thread, so the object must be created and ended on the same one. Threads
  // under other policies, such as real-time ones, are left alone, because the slice belongs to the
  // normal policies.
  ShortSlices() {
    const std::optional<ThreadScheduling> own = schedulingOfThisThread();
    if (!own || (own->policy != SCHED_OTHER && own->policy != SCHED_BATCH)) return;
    // Starts from the thread's own attributes because the kernel sets them together; a fresh
    // structure would reset the nice value too.
    ThreadScheduling shorter = *own;
    shorter.slice = kSliceNanoseconds;
    // Remembered only if the kernel accepted the change, so end() never restores something that
    // wasn't altered.
    if (setSchedulingOfThisThread(shorter)) saved_ = own;
  }
  ~ShortSlices() { end(); }
  ShortSlices(const ShortSlices&) = delete;
  ShortSlices& operator=(const ShortSlices&) = delete;

  // Safe to call twice: the first call clears the saved attributes and later ones do nothing.
  // Creation calls it as soon as the device exists, and the destructor covers the early returns.
  void end() {
    if (saved_) setSchedulingOfThisThread(*saved_);
    saved_.reset();
  }

 private:
  // Half a millisecond.
  static constexpr std::uint64_t kSliceNanoseconds = 500'000;
  std::optional<ThreadScheduling> saved_;  // while the short slice is on
};

// Those threads split each dispatch into equal shares, one each, so one
// thread that loses its core for a moment (to the thread that submits, or
// to an encoder's) holds up all the others. With two threads a core instead
// of the driver's one, shares are half as long and the cores even them out:
// on eight cores a look of many passes renders up to a tenth sooner, and an
// export a little sooner. Asked for before the driver loads; a count the
// user set stays.
void askForDriverThreads() {
  // This also catches the value set below for an earlier device, so the first count chosen stays
  // for the whole process.
  if (std::getenv("LP_NUM_THREADS")) return;
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
  // Counts the cores this thread may run on, not those in the machine: limited to 4 of 16, it asks
  // for 8 threads. With a single core the driver's own choice stands.
  const int count = CPU_COUNT(&cores);
  if (count > 1) setenv("LP_NUM_THREADS", std::to_string(2 * count).c_str(), 0);
}

VkSampler makeSampler(VkDevice device, VkFilter filter) {
  auto info = vk<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
  info.magFilter = filter;
  info.minFilter = filter;
  info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = info.addressModeV = info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  // Sampling stays on the base level.
  info.maxLod = 0.0f;
  VkSampler sampler = VK_NULL_HANDLE;
  vkCreateSampler(device, &info, nullptr, &sampler);
  return sampler;
}

}  // namespace

// Does the whole creation on the calling thread. Each failure sets the status and returns null,
// and the core's destructor then releases whatever had been made so far.
static std::shared_ptr<VulkanCore> createVulkanCoreHere(const DeviceOptions& options, Status& status) {
  const char* noDevice = "no Metal device";
  bool validation = options.validation.value_or(false);
  // An explicit option wins over the environment, where only the exact value "1" turns validation
  // on.
  if (!options.validation) {
    const char* env = std::getenv("ORVELUNE_VULKAN_VALIDATION");
    validation = env && std::strcmp(env, "1") == 0;
  }
  auto core = std::make_shared<VulkanCore>();
  // Both this and the short slice must come before vkCreateInstance, which loads the driver;
  // threads already started would not pick them up.
  askForDriverThreads();
  ShortSlices driverThreads;

  auto app = vk<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
  app.pApplicationName = "Orvelune";
  app.pEngineName = "Orvelune";
  app.apiVersion = VK_API_VERSION_1_2;
  std::vector<const char*> layers, extensions;
  if (validation) {
    if (!hasLayer("VK_LAYER_KHRONOS_validation")) {
      status = Status::failure("Vulkan validation was asked for but VK_LAYER_KHRONOS_validation is not installed");
      return nullptr;
    }
    layers.push_back("VK_LAYER_KHRONOS_validation");
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }
  auto instanceInfo = vk<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
  instanceInfo.pApplicationInfo = &app;
  instanceInfo.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
  instanceInfo.ppEnabledLayerNames = layers.data();
  instanceInfo.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  instanceInfo.ppEnabledExtensionNames = extensions.data();
  // With validation on, hazards between passes are checked too.
  const VkValidationFeatureEnableEXT checks[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
  auto features = vk<VkValidationFeaturesEXT>(VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT);
  features.enabledValidationFeatureCount = 1;
  features.pEnabledValidationFeatures = checks;
  if (validation) instanceInfo.pNext = &features;
  if (vkCreateInstance(&instanceInfo, nullptr, &core->instance) != VK_SUCCESS) {
    // After a failed call the handle's value can't be relied on, so it is nulled to keep the
    // destructor from destroying it. The device and the pipeline cache get the same treatment
    // below.
    core->instance = VK_NULL_HANDLE;
    status = Status::failure(noDevice);
    return nullptr;
  }
  if (validation) {
    auto messengerInfo = vk<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
    messengerInfo.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    // Performance hints are left out: images stay in the GENERAL layout on
    // purpose, which the layers would otherwise flag on every copy.
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    messengerInfo.pfnUserCallback = onValidationMessage;
    // A plain pointer is enough, because the core's destructor removes the messenger before the
    // core's members go.
    messengerInfo.pUserData = core.get();
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(core->instance, "vkCreateDebugUtilsMessengerEXT"));
    if (create) create(core->instance, &messengerInfo, nullptr, &core->messenger);
  }

  // Device: the best-ranked one that speaks Vulkan 1.2 and has a queue for
  // both compute and graphics.
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(core->instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(core->instance, &count, devices.data());
  // Larger than any rank, so the first suitable device is always taken. After that only a strictly
  // better rank replaces it: integrated (1), discrete (0), software (4) ends with the discrete
  // one, and a tie keeps the device listed first.
  int best = 1 << 30;
  for (VkPhysicalDevice candidate : devices) {
    VkPhysicalDeviceProperties props;
    vkGetPhysicalDeviceProperties(candidate, &props);
    if (props.apiVersion < VK_API_VERSION_1_2) continue;
    std::uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(candidate, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(candidate, &familyCount, families.data());
    for (std::uint32_t f = 0; f < familyCount; ++f) {
      const auto wanted = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
      if ((families[f].queueFlags & wanted) != wanted) continue;
      if (rank(props.deviceType) < best) {
        best = rank(props.deviceType);
        core->physical = candidate;
        core->queueFamily = f;
        core->properties = props;
        const std::uint32_t bits = families[f].timestampValidBits;
        // Keeps only the bits of a timestamp that the queue fills in: 36 valid bits give
        // 0xFFFFFFFFF. Zero means the queue has no timestamps. 64 is handled apart because
        // shifting a 64-bit value by 64 is undefined.
        core->timestampMask = bits == 0 ? 0 : bits >= 64 ? ~0ull : (1ull << bits) - 1;
      }
      // One suitable queue family is enough for a device, so the rest aren't examined.
      break;
    }
  }
  if (!core->physical) {
    status = Status::failure(noDevice);
    return nullptr;
  }
  vkGetPhysicalDeviceMemoryProperties(core->physical, &core->memory);

  VkPhysicalDeviceFeatures available{};
  vkGetPhysicalDeviceFeatures(core->physical, &available);
  VkPhysicalDeviceFeatures enabled{};
  // Each feature is switched on only where the device offers it, as asking for a missing one makes
  // vkCreateDevice fail. Everything not copied here stays off, so a shader that needs another
  // feature needs a line here as well.
  enabled.shaderStorageImageWriteWithoutFormat = available.shaderStorageImageWriteWithoutFormat;
  enabled.shaderStorageImageReadWithoutFormat = available.shaderStorageImageReadWithoutFormat;
  enabled.shaderInt64 = available.shaderInt64;
  enabled.fragmentStoresAndAtomics = available.fragmentStoresAndAtomics;
  const float priority = 1.0f;
  auto queueInfo = vk<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
  queueInfo.queueFamilyIndex = core->queueFamily;
  queueInfo.queueCount = 1;
  queueInfo.pQueuePriorities = &priority;
  auto deviceInfo = vk<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
  deviceInfo.queueCreateInfoCount = 1;
  deviceInfo.pQueueCreateInfos = &queueInfo;
  deviceInfo.pEnabledFeatures = &enabled;
  // Records read through uniform buffers keep the storage buffers' layout.
  auto standardLayout = vk<VkPhysicalDeviceUniformBufferStandardLayoutFeatures>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_UNIFORM_BUFFER_STANDARD_LAYOUT_FEATURES);
  auto features2 = vk<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
  features2.pNext = &standardLayout;
  vkGetPhysicalDeviceFeatures2(core->physical, &features2);
  // The query above filled in this structure; the same one, cut loose from the query's chain, now
  // asks for the feature. Without support it isn't passed on at all.
  if (standardLayout.uniformBufferStandardLayout) {
    standardLayout.pNext = nullptr;
    deviceInfo.pNext = &standardLayout;
  }
  if (VkResult r = vkCreateDevice(core->physical, &deviceInfo, nullptr, &core->device); r != VK_SUCCESS) {
    core->device = VK_NULL_HANDLE;
    status = Status::failure(std::string(noDevice) + " (" + describe(r) + ")");
    return nullptr;
  }
  vkGetDeviceQueue(core->device, core->queueFamily, 0, &core->queue);
  // The threads the driver starts with the device have the short slice by now, so this one takes
  // its own back before the remaining setup.
  driverThreads.end();

  auto subgroup = vk<VkPhysicalDeviceSubgroupProperties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SUBGROUP_PROPERTIES);
  auto props2 = vk<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
  props2.pNext = &subgroup;
  vkGetPhysicalDeviceProperties2(core->physical, &props2);

  const auto& limits = core->properties.limits;
  DeviceInfo& info = core->info;
  info.name = core->properties.deviceName;
  info.software = core->properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
  if (info.software) keepLargeBlocksMapped();
  // Kept at 1 or more, so it can be used as a divisor.
  info.threadExecutionWidth = std::max(1u, subgroup.subgroupSize);
  // Capped even where the device allows more: 2048 becomes 1024, while 256 stays 256. The texture
  // side is limited in the same way.
  info.maxThreadsPerThreadgroup = std::min(limits.maxComputeWorkGroupInvocations, 1024u);
  info.maxTextureSide = std::min(limits.maxImageDimension2D, 16384u);
  info.maxThreadgroupMemory = limits.maxComputeSharedMemorySize;
  // At least 4 bytes, one 32-bit word: a device that reports 1 gives 4, and one that reports 64
  // keeps 64.
  info.bufferOffsetAlignment =
      static_cast<std::uint32_t>(std::max<VkDeviceSize>(limits.minStorageBufferOffsetAlignment, 4));
  // Vulkan doesn't require blending or linear filtering for 32-bit float formats, so both are
  // looked up on this device.
  const auto rgba32 = core->formatFeatures(VK_FORMAT_R32G32B32A32_SFLOAT);
  info.rgba32FloatBlending = rgba32 & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT;
  info.rgba32FloatFiltering = rgba32 & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
  info.uniformStandardLayout = standardLayout.uniformBufferStandardLayout;

  // Where 32-bit float textures can't be filtered, this sampler falls back to nearest for every
  // texture it is used with, because a sampler isn't tied to a format.
  core->linearClamp = makeSampler(core->device, info.rgba32FloatFiltering ? VK_FILTER_LINEAR : VK_FILTER_NEAREST);
  core->nearestClamp = makeSampler(core->device, VK_FILTER_NEAREST);

  // A directory from the options is used as given; the absolute-path rule applies only to the
  // default places.
  const auto directory = options.pipelineCacheDirectory.empty() ? userCacheDirectory()
                                                                : options.pipelineCacheDirectory;
  if (!directory.empty()) {
    char name[64];
    // Separate files keep two different GPUs from overwriting each other's cache: vendor 0x1234
    // and device 0x5678 give "vulkan-pipelines-1234-5678.bin". Longer ids simply take more digits,
    // and even two of eight digits fit the buffer.
    std::snprintf(name, sizeof name, "vulkan-pipelines-%04x-%04x.bin", core->properties.vendorID,
                  core->properties.deviceID);
    core->cacheFile = directory / name;
  }
  const auto initial = core->cacheFile.empty() ? std::vector<char>{}
                                                : readCache(core->cacheFile, core->properties);
  info.background = options.background;
  // Must follow the read above: a background device starts from the saved cache but, with its path
  // cleared, never writes one back.
  if (options.background) core->cacheFile.clear();
  auto cacheInfo = vk<VkPipelineCacheCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO);
  cacheInfo.initialDataSize = initial.size();
  cacheInfo.pInitialData = initial.empty() ? nullptr : initial.data();
  if (vkCreatePipelineCache(core->device, &cacheInfo, nullptr, &core->pipelineCache) != VK_SUCCESS) {
    // Not fatal: pipelines can be created with a null cache, and saveCache then has nothing to do.
    core->pipelineCache = VK_NULL_HANDLE;
  }
  log::write(log::Level::Info, "engine", "GPU device: %s", info.name.c_str());
  return core;
}

std::shared_ptr<VulkanCore> createVulkanCore(const DeviceOptions& options, Status& status) {
  // An ordinary device is made on the caller's thread, whose priority the driver's threads then
  // share.
  if (!options.background) return createVulkanCoreHere(options, status);
  // The driver starts its threads with the instance and the device, and
  // they take their priority from the thread that makes them.
  std::shared_ptr<VulkanCore> core;
  try {
    // A short-lived thread is lowered instead of the caller, which might lack the privileges to
    // raise itself again. Joining at once makes it sound to capture the locals by reference, and
    // core and status are complete when read below.
    std::thread([&] {
      lowerThisThread();
      core = createVulkanCoreHere(options, status);
    }).join();
  } catch (const std::system_error&) {
    status = Status::failure("no thread to make a background device on");
  }
  return core;
}

// ---- the backend -----------------------------------------------------------

namespace {

// Holds no state beyond its reference to the core, which therefore lives at least as long as the
// backend.
class VulkanBackend final : public Backend {
 public:
  explicit VulkanBackend(std::shared_ptr<VulkanCore> core) : core_(std::move(core)) {}

  const DeviceInfo& info() const override { return core_->info; }

  std::shared_ptr<TextureObject> newTexture(const TextureDescriptor& d, Status& status) override {
    return makeTexture(core_, d, status);
  }
  std::shared_ptr<TextureObject> newTextureView(const std::shared_ptr<TextureObject>& base,
                                                SwizzleChannels swizzle, Status& status) override {
    return makeTextureView(base, swizzle, status);
  }
  std::shared_ptr<BufferObject> newBuffer(std::uint64_t length, StorageMode storage,
                                          Status& status) override {
    return makeBuffer(core_, length, storage, status);
  }
  std::shared_ptr<ComputePipelineObject> newComputePipeline(
      const ShaderFunction& function, const std::vector<ResolvedConstant>& constants,
      const ComputePipelineInfo& info, bool inBackground, Status& status) override {
    return makeComputePipeline(core_, function, constants, info, inBackground, status);
  }
  std::shared_ptr<RenderPipelineObject> newRenderPipeline(
      const ShaderFunction& vertex, const ShaderFunction& fragment,
      const std::vector<ResolvedConstant>& constants, std::vector<ShaderBinding> bindings,
      const RenderPipelineDescriptor& d, Status& status) override {
    return makeRenderPipeline(core_, vertex, fragment, constants, std::move(bindings), d, status);
  }
  std::unique_ptr<Submission> submit(const CommandList& list, Status& status) override {
    return submitList(core_, list, status);
  }
  bool readyToSubmit(const CommandList& list) const override { return pipelinesBuilt(list); }
  void waitUntilReadyToSubmit(const CommandList& list) const override { waitForPipelines(list); }
  // The core also saves when it is destroyed; calling this earlier keeps the compiled pipelines
  // even if the program doesn't exit normally.
  Status savePipelineCache() override { return core_->saveCache(); }
  // Counts warnings and errors since the device was made; without validation no messenger exists
  // and it stays at zero.
  std::uint64_t validationMessageCount() const override { return core_->validationMessages.load(); }
  std::uint64_t pipelinesBuilding() const override { return core_->pipelinesBuilding->load(); }

 private:
  std::shared_ptr<VulkanCore> core_;
};

}  // namespace

// Returns null on failure, with the reason already in status from the creation step.
std::unique_ptr<Backend> createVulkanBackend(const DeviceOptions& options, Status& status) {
  auto core = createVulkanCore(options, status);
  if (!core) return nullptr;
  return std::make_unique<VulkanBackend>(std::move(core));
}

}  // namespace orvelune::gpu::detail
