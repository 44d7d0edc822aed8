// The GPU render engine: one per device, created once, then asked frame after
// frame to encode the emulation chain of a look into a command buffer. It
// neither commits nor waits; the caller commits.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/gpu/shader_library.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/line_structure.h"
#include "orvelune/status.h"

namespace orvelune::gpu {

struct PassLog;

class Engine {
 public:
  // An engine over the program's shader library on `device` (the system's
  // default device when null): every kernel is checked here and built the
  // first time a frame runs it, so a start waits for none. Either a complete
  // engine, with `status` set to success, or null with `status` naming the
  // first thing that went wrong.
  static std::unique_ptr<Engine> create(std::shared_ptr<Device> device, Status& status);
  // The same with another shader library (tests use one that lacks a kernel).
  static std::unique_ptr<Engine> create(std::shared_ptr<Device> device,
                                        const ShaderLibrary& library, Status& status);

  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Encodes one frame of `request` into `commandBuffer`. When `log` is given,
  // every pass is appended to it. The request is not kept after the call.
  Status encode(CommandBuffer& commandBuffer, const RenderRequest& request,
                PassLog* log = nullptr);

  // Blends `current` towards `first` by `amount` (0 … 1), in place, so that
  // a loop's end runs into its start. 0 encodes nothing.
  Status blendLoopSeam(CommandBuffer& commandBuffer, const GpuImage& first,
                       const GpuImage& current, float amount);

  // The scan-line structure of a picture, as frame encoding measures it
  // when a look locks to the source's lines. A texture (8-bit BGRA only) is
  // read back on `commandBuffer` and never waited for: a new size gives
  // nothing until a read-back has come back, and the result is refreshed
  // at most every half second. A buffer image (RGBA float rows) is measured
  // at once, waiting for the GPU.
  std::optional<LineStructure> measureLines(const GpuImage& image, CommandBuffer& commandBuffer);

#ifdef ORVELUNE_QA_HOOKS
  // Tests: each frame gets at most `count` feedback images, as if the pool
  // had run dry after them; negative lifts the limit.
  void limitFeedbackImages(int count);
  // Tests: frames use every kernel's own pipeline, which decides each path
  // from its record, instead of the ones specialised for the record.
  void specialisePipelines(bool on);
  // Tests: where frames draw with the fragment twins a software device uses
  // instead of dispatching their kernels.
  enum class Twins { Never, LargePictures, Always };
  void drawWithFragmentTwins(Twins use);
  // Tests: under a filming camera's lens the tube draws the whole screen
  // instead of the part the lens reads.
  void filmWholeScreen(bool on);
  // Tests: the specialised pipelines kept, and what they weigh by the
  // engine's estimate.
  std::pair<std::uint64_t, std::size_t> specialisedPipelinesKept() const;
  // Tests: keeps at most this many specialised pipelines, weighing at most
  // `bytes` by the engine's estimate.
  void keepSpecialisedPipelines(std::uint64_t bytes, std::size_t count);
#endif

  // Where a picture starts resting on its look: frames encoded from here on
  // count as its own.
  std::uint64_t restMark() const;
  // Lets go of the pipelines built for combinations of settings that no
  // frame since `mark` has asked for (a sweep's, a look left), once the
  // picture has rested on its look long enough to have asked for its own.
  void releaseSpecialisedUnusedSince(std::uint64_t mark);

  // Starts building, each on a thread of its own, every kernel no frame has
  // run yet, so that later frames (thumbnails of many looks) find them
  // built. Returns at once.
  void buildKernelsAhead();

  // At least the bytes of working textures a frame of `look` takes, the
  // look as it is, from a source of `sourceWidth` × `sourceHeight` into a
  // picture of `outputWidth` × `outputHeight` with `history` past frames:
  // what a budget that counts every texture weighs it at.
  static std::uint64_t frameTextureBytes(const CRTParameters& look, std::uint32_t sourceWidth,
                                         std::uint32_t sourceHeight, std::uint32_t outputWidth,
                                         std::uint32_t outputHeight, std::uint64_t history);

  const std::shared_ptr<Device>& device() const;
  const std::shared_ptr<TexturePool>& texturePool() const;
  // The engine's own queue, for work on host memory that the editor
  // plug-ins run apart from their host's queue.
  CommandQueue& hostMemoryQueue() const;

  struct Impl;

 private:
  explicit Engine(std::unique_ptr<Impl> impl);

  // Requests that render through an intermediate and then bring the result
  // to the destination: a BGRA buffer, a look that keeps the tube's shape,
  // and a view into a frame too large to render whole.
  Status encodeIntoBGRA(CommandBuffer& commandBuffer, const RenderRequest& request, PassLog* log);
  Status encodeTubeShaped(CommandBuffer& commandBuffer, const RenderRequest& request, PassLog* log);
  Status encodeMagnified(CommandBuffer& commandBuffer, const RenderRequest& request, PassLog* log);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvelune::gpu
