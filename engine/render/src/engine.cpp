// Engine creation: every pipeline of the shader library is built once, here;
// no frame ever builds or looks up a pipeline.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine_impl.h"
#include "orvelune/log.h"
#include "orvelune_shaders/engineShaderLibrary.h"

namespace orvelune::gpu {

namespace {

struct Built {
  ComputePipelineHandle pipeline;
  Status status;
};

// Builds the pipelines on several threads (a software device compiles each
// one on the CPU); results stay in their places. The longest shaders go
// first, so that none of them starts last and keeps the others waiting.
std::vector<Built> buildAll(Device& device, const std::vector<ComputePipelineDescriptor>& descriptors) {
  std::vector<Built> built(descriptors.size());
  std::vector<std::size_t> order(descriptors.size());
  std::vector<std::size_t> words(descriptors.size(), 0);
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    order[i] = i;
    const ComputePipelineDescriptor& d = descriptors[i];
    if (const ShaderFunction* function = d.library ? d.library->find(d.function) : nullptr) {
      words[i] = function->wordCount;
    }
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return words[a] > words[b]; });
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t n = next++; n < order.size(); n = next++) {
      const std::size_t i = order[n];
      built[i].pipeline = device.newComputePipeline(descriptors[i], built[i].status);
    }
  };
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (auto& helper : helpers) helper.join();
  return built;
}

}  // namespace

Engine::Impl::~Impl() {
  if (!device) return;
  if (lineSampleBuffer) device->release(lineSampleBuffer);
  for (ComputePipelineHandle pipeline : kernels) {
    if (pipeline) device->release(pipeline);
  }
  for (auto& variants : tube) {
    for (ComputePipelineHandle pipeline : variants) {
      if (pipeline) device->release(pipeline);
    }
  }
  for (const auto& [key, pipeline] : variants_) device->release(pipeline);
  for (const auto& [key, twin] : twins_) {
    if (twin) device->release(twin);
  }
  if (scanProcessor) device->release(scanProcessor);
}

Engine::Engine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Engine::~Engine() = default;

std::unique_ptr<Engine> Engine::create(std::shared_ptr<Device> device, Status& status) {
  return create(std::move(device), engineShaderLibrary(), status);
}

std::unique_ptr<Engine> Engine::create(std::shared_ptr<Device> device,
                                       const ShaderLibrary& library, Status& status) {
  if (!device) {
    device = Device::createSystemDefault(status);
    if (!device) {
      status = Status::failure("no Metal device");
      return nullptr;
    }
  }
  if (library.functions().empty()) {
    status = Status::failure("failed to load embedded metallib: unknown error");
    return nullptr;
  }

  auto impl = std::make_unique<Impl>();
  impl->device = device;
  impl->library = &library;

  // Every kernel and tube variant is compiled at once; the first failure in
  // table order is the one reported, as if they were built one by one.
  std::vector<ComputePipelineDescriptor> descriptors;
  for (const char* name : kKernelNames) {
    if (library.find(name)) descriptors.push_back({&library, name, {}, {0, 0, 0}});
  }
  const std::size_t kernelsFound = descriptors.size();
  const bool tubePresent = library.find("tube") != nullptr;
  if (tubePresent) {
    for (bool fullRaster : {false, true}) {
      for (bool splatBeam : {false, true}) {
        descriptors.push_back(
            {&library, "tube", {{"kFullRaster", fullRaster}, {"kSplatBeam", splatBeam}}, {0, 0, 0}});
      }
    }
  }
  std::vector<Built> built = buildAll(*device, descriptors);
  // Whatever fails below, the pipelines made so far go with `impl`.
  std::size_t at = 0;
  for (std::size_t k = 0; k < kKernelCount; ++k) {
    if (!library.find(kKernelNames[k])) {
      for (std::size_t rest = at; rest < built.size(); ++rest) {
        if (built[rest].pipeline) device->release(built[rest].pipeline);
      }
      status = Status::failure(std::string("metallib is missing kernel '") + kKernelNames[k] + "'");
      return nullptr;
    }
    Built& b = built[at++];
    impl->kernels[k] = b.pipeline;
    impl->noteOrigin(b.pipeline, kKernelNames[k], {});
    if (!b.pipeline) {
      for (std::size_t rest = at; rest < built.size(); ++rest) {
        if (built[rest].pipeline) device->release(built[rest].pipeline);
      }
      status = Status::failure(std::string("failed to build pipeline '") + kKernelNames[k] +
                               "': " + (b.status.message.empty() ? "unknown error" : b.status.message));
      return nullptr;
    }
  }
  if (!tubePresent) {
    status = Status::failure("failed to build pipeline 'tube': the shader library has no function 'tube'");
    return nullptr;
  }
  for (int variant = 0; variant < 4; ++variant) {
    Built& b = built[kernelsFound + static_cast<std::size_t>(variant)];
    impl->tube[variant >> 1][variant & 1] = b.pipeline;
    impl->noteOrigin(b.pipeline, "tube", descriptors[kernelsFound + static_cast<std::size_t>(variant)].constants);
    if (!b.pipeline) {
      for (int rest = variant + 1; rest < 4; ++rest) {
        Built& later = built[kernelsFound + static_cast<std::size_t>(rest)];
        if (later.pipeline) device->release(later.pipeline);
      }
      status = Status::failure("failed to build pipeline 'tube': " +
                               (b.status.message.empty() ? std::string("unknown error") : b.status.message));
      return nullptr;
    }
  }

  impl->beamFormat =
      device->info().rgba32FloatBlending ? PixelFormat::RGBA32Float : PixelFormat::RGBA16Float;
  Status renderStatus;
  impl->scanProcessor = device->newRenderPipeline(
      {&library, "splatVertex", "splatFragment", {}, impl->beamFormat, true, "Orvelune scan processor"},
      renderStatus);
  if (!impl->scanProcessor) {
    status = Status::failure("failed to build scan-processor pipeline: " +
                             (renderStatus.message.empty() ? std::string("unknown error") : renderStatus.message));
    return nullptr;
  }

  impl->pool = std::make_shared<TexturePool>(device);
  impl->hostMemoryQueue = device->newCommandQueue("Orvelune host-memory path");
  // The next start finds the compiled pipelines on disk.
  device->savePipelineCache();
  log::write(log::Level::Info, "engine", "engine ready on %s", device->info().name.c_str());
  status = Status::success();
  return std::unique_ptr<Engine>(new Engine(std::move(impl)));
}

ComputePipelineHandle Engine::Impl::specialised(Kernel k, const Specialisation& s) {
  return variant(static_cast<std::size_t>(k), kernelName(k), s, {}, kernel(k));
}

ComputePipelineHandle Engine::Impl::specialisedTube(bool fullRaster, bool splatBeam,
                                                    const Specialisation& s) {
  const std::size_t slot = kKernelCount + (fullRaster ? 2 : 0) + (splatBeam ? 1 : 0);
  return variant(slot, "tube", s, {{"kFullRaster", fullRaster}, {"kSplatBeam", splatBeam}},
                 tube[fullRaster][splatBeam]);
}

ComputePipelineHandle Engine::Impl::variant(std::size_t slot, const char* name,
                                            const Specialisation& s,
                                            std::vector<FunctionConstant> constants,
                                            ComputePipelineHandle plain) {
  // A software device takes a tenth of a second or so for a pipeline, so the
  // frame's new ones compile side by side while it is encoded; looks share
  // few enough combinations that the cap is only a safeguard.
  constexpr std::size_t kMostVariants = 256;
#ifdef ORVELUNE_QA_HOOKS
  if (!specialising) return plain;
#endif
  const VariantKey key{slot, s};
  std::lock_guard lock(variantLock_);
  if (auto found = variants_.find(key); found != variants_.end()) {
    return found->second ? found->second : plain;
  }
  if (variants_.size() >= kMostVariants || !library) return plain;
  for (FunctionConstant& c : functionConstants(s)) constants.push_back(std::move(c));
  // A fixed count unrolls the kernel's loops where it is built to.
  std::string function = name;
  if (s.count != kAnyCount && library->find(function + "Unrolled")) function += "Unrolled";
  Status status;
  const ComputePipelineHandle made =
      device->newComputePipeline({library, function, constants, {0, 0, 0}, true}, status);
  if (!made) {
    log::write(log::Level::Error, "engine", "no specialised pipeline '%s': %s", function.c_str(),
               status.message.c_str());
  }
  if (made) origins_[made] = {std::move(function), std::move(constants)};
  variants_.emplace(key, made);
  return made ? made : plain;
}

void Engine::Impl::noteOrigin(ComputePipelineHandle pipeline, std::string function,
                              std::vector<FunctionConstant> constants) {
  if (!pipeline) return;
  std::lock_guard lock(variantLock_);
  origins_[pipeline] = {std::move(function), std::move(constants)};
}

Engine::Impl::FragmentTwin Engine::Impl::fragmentTwin(ComputePipelineHandle pipeline,
                                                      std::span<const TextureHandle> bound,
                                                      std::uint64_t pixels) {
  const DeviceInfo& info = device->info();
  if (!library || !info.software || !info.uniformStandardLayout) return {};
  bool large = pixels >= kLeastTwinPixels;
#ifdef ORVELUNE_QA_HOOKS
  const Twins use = drawingTwins.load();
  if (use == Twins::Never) return {};
  large = large || use == Twins::Always;
#endif
  if (!large) return {};
  std::lock_guard lock(variantLock_);
  const auto found = origins_.find(pipeline);
  if (found == origins_.end()) return {};
  Origin& origin = found->second;
  auto twinName = [&origin] { return origin.function + "Fragment"; };
  if (!origin.examined) {
    origin.examined = true;
    const ShaderFunction* kernel = library->find(origin.function);
    if (kernel && library->find(twinName())) {
      int written = 0;
      for (const ShaderBinding& b : kernel->bindingList()) {
        if (b.kind == BindingKind::StorageTexture && b.access == BindingAccess::Write) {
          origin.target = b.binding;
          ++written;
        }
      }
      if (written != 1) origin.target.reset();
    }
  }
  const std::optional<std::uint32_t> into = origin.target;
  if (!into || *into >= bound.size()) return {};
  const auto picture = device->textureInfo(bound[*into]);
  if (!picture || picture->swizzled || !(picture->drawable || (picture->usage & kTextureUsageRenderTarget))) {
    return {};
  }
  const std::pair key{pipeline.bits(), picture->format};
  if (auto twin = twins_.find(key); twin != twins_.end()) return {twin->second, *into};
  // Made once for each kernel and format; the name is built here, off the
  // path every dispatch takes.
  const std::string name = twinName();
  Status status;
  const RenderPipelineHandle twin = device->newRenderPipeline(
      {library, "fullFrame", name, origin.constants, picture->format, false, name, true}, status);
  if (!twin) {
    log::write(log::Level::Error, "engine", "no fragment pipeline '%s': %s", name.c_str(),
               status.message.c_str());
  }
  twins_.emplace(key, twin);
  return {twin, *into};
}

const std::shared_ptr<Device>& Engine::device() const { return impl_->device; }

const std::shared_ptr<TexturePool>& Engine::texturePool() const { return impl_->pool; }

CommandQueue& Engine::hostMemoryQueue() const { return *impl_->hostMemoryQueue; }

#ifdef ORVELUNE_QA_HOOKS
void Engine::limitFeedbackImages(int count) { impl_->feedbackImageLimit = count; }
void Engine::specialisePipelines(bool on) { impl_->specialising = on; }
void Engine::drawWithFragmentTwins(Twins use) { impl_->drawingTwins = use; }
#endif

}  // namespace orvelune::gpu
