// Engine creation: the kernels of the shader library are checked here and
// each built the first time a frame asks for it, on a thread of its own, so
// that a start waits for no pipeline and the first picture only for its own.
#include <algorithm>
#include <vector>

#include "engine_impl.h"
#include "orvelune/log.h"
#include "orvelune/plan/frame_plan.h"
#include "orvelune_shaders/engineShaderLibrary.h"
#include "working_budget.h"

namespace orvelune::gpu {

// Also runs when create gives up after making the Impl; the pipeline tables are then still empty
// and the loops release nothing. Empty handles are skipped throughout, since failed builds leave
// them in the tables.
Engine::Impl::~Impl() {
  if (!device) return;
  // The next start finds the pipelines built by this one on disk, where the
  // device keeps them.
  device->savePipelineCache();
  if (lineSampleBuffer) device->release(lineSampleBuffer);
  for (ComputePipelineHandle pipeline : kernels) {
    if (pipeline) device->release(pipeline);
  }
  for (auto& variants : tube) {
    for (ComputePipelineHandle pipeline : variants) {
      if (pipeline) device->release(pipeline);
    }
  }
  for (ComputePipelineHandle pipeline : variants_.clear()) {
    if (pipeline) device->release(pipeline);
  }
  for (const auto& [key, twin] : twins_) {
    if (twin) device->release(twin);
  }
}

Engine::Engine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Engine::~Engine() = default;

std::unique_ptr<Engine> Engine::create(std::shared_ptr<Device> device, Status& status) {
  return create(std::move(device), engineShaderLibrary(), status);
}

std::unique_ptr<Engine> Engine::create(std::shared_ptr<Device> device,
                                       const ShaderLibrary& library, Status& status) {
  // A caller without a device gets the system's default one. The status set by that attempt is
  // replaced by a fixed message.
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
  // Only the address is kept. The library must outlive the engine, because pipelines are built
  // from it long after creation.
  impl->library = &library;

  // Pipelines are built on demand, so a missing function would otherwise show up only in the
  // middle of a frame. Checking the names makes creation fail instead.
  for (const char* name : kKernelNames) {
    if (!library.find(name)) {
      status = Status::failure(std::string("metallib is missing kernel '") + name + "'");
      return nullptr;
    }
  }
  if (!library.find("tube")) {
    status = Status::failure("failed to build pipeline 'tube': the shader library has no function 'tube'");
    return nullptr;
  }
  // Looks draw the tube through variants built for them, so its four plain
  // pipelines are built only when a frame without them asks, or with every
  // kernel ahead: translating the tube for nothing cost an export seconds of
  // processor time. Their constants are checked here.
  const auto declared = library.find("tube")->constantList();
  for (const char* name : {"kFullRaster", "kSplatBeam"}) {
    // Name and type must both match: a constant called kSplatBeam that isn't a boolean is refused
    // like a missing one.
    if (std::none_of(declared.begin(), declared.end(), [name](const SpecConstant& c) {
          return std::string_view(c.name) == name && c.type == ConstantType::Bool;
        })) {
      status = Status::failure(std::string("failed to build pipeline 'tube': function 'tube' has no boolean "
                                           "function constant '") + name + "'");
      return nullptr;
    }
  }

  impl->pool = std::make_shared<TexturePool>(device);
  impl->hostMemoryQueue = device->newCommandQueue("Orvelune host-memory path");
  log::write(log::Level::Info, "engine", "engine ready on %s", device->info().name.c_str());
  status = Status::success();
  return std::unique_ptr<Engine>(new Engine(std::move(impl)));
}

// Returns the kernel's plain pipeline, building it on first use. The lock is held across the
// request, so two threads asking for the same kernel can't both build it. A failure is remembered
// in kernelFailed_: later calls return the empty handle without trying or logging again.
ComputePipelineHandle Engine::Impl::kernel(Kernel k) {
  const auto slot = static_cast<std::size_t>(k);
  {
    std::lock_guard lock(kernelLock_);
    if (kernels[slot] || kernelFailed_[slot]) return kernels[slot];
    Status status;
    kernels[slot] = device->newComputePipeline({library, kKernelNames[slot], {}, {0, 0, 0}, true}, status);
    if (!kernels[slot]) {
      kernelFailed_[slot] = true;
      log::write(log::Level::Error, "engine", "failed to build pipeline '%s': %s", kKernelNames[slot],
                 status.message.empty() ? "unknown error" : status.message.c_str());
      return {};
    }
  }
  // Called after kernelLock_ is released, because noteOrigin takes variantLock_. Neither lock is
  // taken in this file while the other is held, which rules out a deadlock between them; keep it
  // so.
  noteOrigin(kernels[slot], kKernelNames[slot], {});
  return kernels[slot];
}

// The same scheme as kernel(), with one slot for each of the four settings of the two booleans.
ComputePipelineHandle Engine::Impl::plainTube(bool fullRaster, bool splatBeam) {
  const std::vector<FunctionConstant> constants{{"kFullRaster", fullRaster}, {"kSplatBeam", splatBeam}};
  ComputePipelineHandle pipeline;
  {
    std::lock_guard lock(kernelLock_);
    ComputePipelineHandle& slot = tube[fullRaster][splatBeam];
    if (slot || tubeFailed_[fullRaster][splatBeam]) return slot;
    Status status;
    slot = device->newComputePipeline({library, "tube", constants, {0, 0, 0}, true}, status);
    if (!slot) {
      tubeFailed_[fullRaster][splatBeam] = true;
      log::write(log::Level::Error, "engine", "failed to build pipeline 'tube': %s",
                 status.message.empty() ? "unknown error" : status.message.c_str());
      return {};
    }
    pipeline = slot;
  }
  noteOrigin(pipeline, "tube", constants);
  return pipeline;
}

ComputePipelineHandle Engine::Impl::specialised(Kernel k, const Specialisation& s, std::uint64_t frame,
                                               bool onceSettled) {
  // The kernel's own pipeline only where no variant can be had: built
  // beside the variant, it would double the first frame's compiling.
  const ComputePipelineHandle made = variant(static_cast<std::size_t>(k), kernelName(k), s, {}, {}, frame, onceSettled);
  // variant() is given an empty plain pipeline, so an empty result means that no variant is to be
  // had, whether it failed, isn't settled yet or is switched off. Only then is the plain one asked
  // for.
  return made ? made : kernel(k);
}

ComputePipelineHandle Engine::Impl::specialisedTube(bool fullRaster, bool splatBeam,
                                                    const Specialisation& s, std::uint64_t frame,
                                                    bool onceSettled) {
  // The tube's four forms take the slots after the last kernel, so their keys can't collide with a
  // kernel's. Full raster without splat beam gives kKernelCount + 2.
  const std::size_t slot = kKernelCount + (fullRaster ? 2 : 0) + (splatBeam ? 1 : 0);
  const ComputePipelineHandle made =
      variant(slot, "tube", s, {{"kFullRaster", fullRaster}, {"kSplatBeam", splatBeam}}, {}, frame, onceSettled);
  return made ? made : plainTube(fullRaster, splatBeam);
}

// The number returned identifies the frame to the variant store: lookups and insertions carry it,
// and endFrame hands it back.
std::uint64_t Engine::Impl::beginFrame() {
  std::lock_guard lock(variantLock_);
  return variants_.beginFrame();
}

void Engine::Impl::endFrame(std::uint64_t frame) {
  std::lock_guard lock(variantLock_);
  variants_.endFrame(frame);
}

void Engine::Impl::keepVariants(std::uint64_t bytes, std::size_t count) {
  std::vector<ComputePipelineHandle> evicted;
  {
    std::lock_guard lock(variantLock_);
    // A smaller budget can push variants out at once. They are collected under the lock and
    // released after it, since releaseVariants locks variantLock_ itself.
    evicted = variants_.setBudget({bytes, count});
  }
  releaseVariants(std::move(evicted));
}

std::pair<std::uint64_t, std::size_t> Engine::Impl::variantsKept() {
  std::lock_guard lock(variantLock_);
  // Both figures are read under one lock, so they describe the same moment.
  return {variants_.bytes(), variants_.size()};
}

std::uint64_t Engine::Impl::nextVariantFrame() {
  std::lock_guard lock(variantLock_);
  return variants_.nextFrame();
}

void Engine::Impl::releaseVariantsUnusedSince(std::uint64_t frame) {
  std::vector<ComputePipelineHandle> released;
  {
    std::lock_guard lock(variantLock_);
    released = variants_.releaseUnusedSince(frame);
  }
  releaseVariants(std::move(released));
}

// Looks the key up, builds the pipeline if it is new, and stores the result, which may push others
// out. `plain` is returned wherever no variant can be given. The lock is held from the lookup to
// the insertion, so one key is never built twice by threads that ask together.
ComputePipelineHandle Engine::Impl::variant(std::size_t slot, const char* name,
                                            const Specialisation& s,
                                            std::vector<FunctionConstant> constants,
                                            ComputePipelineHandle plain, std::uint64_t frame,
                                            bool onceSettled) {
  // A software device takes a tenth of a second or so for a pipeline, so the
  // frame's new ones compile side by side while it is encoded.
#ifdef ORVELUNE_QA_HOOKS
  if (!specialising) return plain;
#endif
  if (!library) return plain;
  const VariantKey key{slot, s};
  std::vector<ComputePipelineHandle> evicted;
  ComputePipelineHandle made;
  {
    std::lock_guard lock(variantLock_);
    // Null means that the key is unknown; a pointer to an empty handle means that an earlier build
    // failed, and the caller gets `plain` without another attempt.
    if (const ComputePipelineHandle* found = variants_.find(key, frame)) return *found ? *found : plain;
    // With onceSettled, a key that the store doesn't yet call settled is neither built nor stored,
    // so a look still being changed doesn't compile a pipeline for each passing value.
    if (onceSettled && !variants_.settled(key, slot, frame)) return plain;
    for (FunctionConstant& c : functionConstants(s)) constants.push_back(std::move(c));
    // A fixed count unrolls the kernel's loops where it is built to.
    std::string function = name;
    // A fixed count turns "tube" into "tubeUnrolled", but only if the library has that function.
    // Otherwise the ordinary function is used with the same constants.
    if (s.count != kAnyCount && library->find(function + "Unrolled")) function += "Unrolled";
    Status status;
    made = device->newComputePipeline({library, function, constants, s.group, true}, status);
    if (!made) {
      log::write(log::Level::Error, "engine", "no specialised pipeline '%s': %s", function.c_str(),
                 status.message.c_str());
    }
    // A build that failed is kept too, weighing nothing, so that it is not
    // tried again every frame.
    std::uint64_t bytes = 0;
    if (made) {
      // An estimate from the size of the shader code: 1000 words are 4000 bytes, times the
      // compiled-size factor. It must be worked out before the next line moves `function` away.
      bytes = library->find(function)->wordCount * 4 * kCompiledBytesPerSpirvByte;
      // The origin lets fragmentTwin build a matching render pipeline later. The key stored with
      // it marks the pipeline as a variant, whose twins count towards the budget.
      origins_[made] = {std::move(function), std::move(constants), {}, false, key, bytes};
    }
    evicted = variants_.insert(key, made, bytes, frame);
  }
  releaseVariants(std::move(evicted));
  return made ? made : plain;
}

// Must be called without variantLock_, which it takes itself. The records go first and the device
// objects afterwards, so fragmentTwin can't find an origin or a twin belonging to a pipeline
// already released.
void Engine::Impl::releaseVariants(std::vector<ComputePipelineHandle> evicted) {
  if (evicted.empty()) return;
  std::vector<RenderPipelineHandle> twins;
  {
    std::lock_guard lock(variantLock_);
    for (ComputePipelineHandle pipeline : evicted) {
      if (!pipeline) continue;
      origins_.erase(pipeline);
      // A pipeline can have a twin for each picture format, so the whole map is searched and not
      // just the first match. erase returns the next entry, which is why the loop header doesn't
      // advance.
      for (auto at = twins_.begin(); at != twins_.end();) {
        if (at->first.first != pipeline.bits()) {
          ++at;
          continue;
        }
        if (at->second) twins.push_back(at->second);
        at = twins_.erase(at);
      }
    }
  }
  // Outside the lock: a pipeline no command buffer holds goes at once, and
  // one still compiling is waited for.
  for (ComputePipelineHandle pipeline : evicted) {
    if (pipeline) device->release(pipeline);
  }
  for (RenderPipelineHandle twin : twins) device->release(twin);
}

void Engine::Impl::buildEveryKernel() {
  for (std::size_t k = 0; k < kKernelCount; ++k) kernel(static_cast<Kernel>(k));
  // The upper bit is the full raster and the lower the splat beam: 2 builds plainTube(true,
  // false).
  for (int variant = 0; variant < 4; ++variant) plainTube(variant >> 1, variant & 1);
}

// For plain pipelines only. No variant key is recorded, so their twins are never charged to the
// variant budget; variant() writes its own origins under the lock it already holds.
void Engine::Impl::noteOrigin(ComputePipelineHandle pipeline, std::string function,
                              std::vector<FunctionConstant> constants) {
  if (!pipeline) return;
  std::lock_guard lock(variantLock_);
  origins_[pipeline] = {std::move(function), std::move(constants)};
}

// Finds or builds a render pipeline that does a compute kernel's work by drawing, and tells which
// bound texture it draws into. An empty result means that the kernel has no usable twin for this
// dispatch.
Engine::Impl::FragmentTwin Engine::Impl::fragmentTwin(ComputePipelineHandle pipeline,
                                                      std::span<const TextureHandle> bound,
                                                      std::uint64_t pixels) {
  const DeviceInfo& info = device->info();
  // Only software devices that report the standard uniform layout use twins, and only from
  // kLeastTwinPixels upwards. These tests come before the lock, so other dispatches don't pay for
  // it.
  if (!library || !info.software || !info.uniformStandardLayout) return {};
  bool large = pixels >= kLeastTwinPixels;
#ifdef ORVELUNE_QA_HOOKS
  const Twins use = drawingTwins.load();
  if (use == Twins::Never) return {};
  large = large || use == Twins::Always;
#endif
  if (!large) return {};
  std::unique_lock lock(variantLock_);
  const auto found = origins_.find(pipeline);
  if (found == origins_.end()) return {};
  // A reference into origins_, valid only while the lock is held.
  Origin& origin = found->second;
  auto twinName = [&origin] { return origin.function + "Fragment"; };
  // The bindings are examined once for each pipeline. Where the library has no fragment function
  // of that name, the target stays empty and later calls give up early.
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
      // The twin draws into a single picture, so the kernel must have exactly one write-only
      // storage texture. With two, the last one found would be left as the target, hence the
      // reset.
      if (written != 1) origin.target.reset();
    }
  }
  const std::optional<std::uint32_t> into = origin.target;
  // The binding number is used as an index into the bound textures, so it has to be below their
  // count.
  if (!into || *into >= bound.size()) return {};
  const auto picture = device->textureInfo(bound[*into]);
  // The picture must be something that can be drawn into: a drawable or a texture with
  // render-target usage, and not one seen through a swizzle.
  if (!picture || picture->swizzled || !(picture->drawable || (picture->usage & kTextureUsageRenderTarget))) {
    return {};
  }
  // The format is part of the key because a render pipeline is built for one target format; the
  // same kernel writing another format needs a second twin.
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
  // A failed twin is stored as an empty handle, so the build and its log line aren't repeated on
  // the next dispatch.
  twins_.emplace(key, twin);
  if (!twin || !origin.variant) return {twin, *into};
  // A variant's twins go with it, and weigh with it.
  const std::uint64_t bytes = library->find(name)->wordCount * 4 * kCompiledBytesPerSpirvByte;
  origin.bytes += bytes;
  // The added weight can take the store over its budget and push variants out. The origin's own
  // total is raised first, while the reference is still good.
  std::vector<ComputePipelineHandle> evicted = variants_.charge(*origin.variant, bytes);
  // releaseVariants takes this lock and may erase origins, so the lock goes first and `origin`
  // isn't touched afterwards.
  lock.unlock();
  releaseVariants(std::move(evicted));
  return {twin, *into};
}

void Engine::buildKernelsAhead() { impl_->buildEveryKernel(); }

// The mark is the store's next frame number. Taken now and handed to releaseSpecialisedUnusedSince
// later, it separates the variants used from here on from those left idle.
std::uint64_t Engine::restMark() const { return impl_->nextVariantFrame(); }

void Engine::releaseSpecialisedUnusedSince(std::uint64_t mark) { impl_->releaseVariantsUnusedSince(mark); }

std::uint64_t Engine::frameTextureBytes(const CRTParameters& look, std::uint32_t sourceWidth,
                                        std::uint32_t sourceHeight, std::uint32_t outputWidth,
                                        std::uint32_t outputHeight, std::uint64_t history) {
  // Plans a frame without encoding it, for the whole output with frame index 0, 30 frames a
  // second, square pixels, and neither audio nor a measured line structure. The result is
  // therefore an estimate for the look and sizes, not for one particular request.
  const FramePlan plan = planEffects(look, sourceWidth, sourceHeight, outputWidth, outputHeight,
                                     {0, 0, outputWidth, outputHeight}, false, 0, {0, 30.0}, history, nullptr,
                                     nullptr, 1.0f)
                             .plan;
  return gpu::frameTextureBytes(plan, look, outputWidth, outputHeight);
}

const std::shared_ptr<Device>& Engine::device() const { return impl_->device; }

const std::shared_ptr<TexturePool>& Engine::texturePool() const { return impl_->pool; }

CommandQueue& Engine::hostMemoryQueue() const { return *impl_->hostMemoryQueue; }

#ifdef ORVELUNE_QA_HOOKS
// These hooks only set values that the engine reads later, so a change affects the pipelines and
// frames asked for afterwards.
void Engine::limitFeedbackImages(int count) { impl_->feedbackImageLimit = count; }
void Engine::specialisePipelines(bool on) { impl_->specialising = on; }
void Engine::drawWithFragmentTwins(Twins use) { impl_->drawingTwins = use; }
void Engine::filmWholeScreen(bool on) { impl_->filmingWholeScreen = on; }
std::pair<std::uint64_t, std::size_t> Engine::specialisedPipelinesKept() const { return impl_->variantsKept(); }
void Engine::keepSpecialisedPipelines(std::uint64_t bytes, std::size_t count) { impl_->keepVariants(bytes, count); }
#endif

}  // namespace orvelune::gpu
