/*
 * Renders one frame from a frame plan. The smart entry point takes the plan made in the
 * pre-render, checks out the layers and picks the GPU or CPU path; the classic one builds its own
 * plan from the parameters and then takes the CPU path. The GPU path works on the host's buffers
 * and queue without waiting, while the CPU path unpacks into pooled buffers, waits for the result
 * and packs it back. Both paths place the output within the source by the same rule, and both put
 * fallback pixels in the output when the engine, the placement or the submission fails.
 */
#include "smart_render.h"

#include <atomic>
#include <cstring>
#include <exception>

#include "engines.h"
#include "failure.h"
#include "halden_params.h"
#include "host_suites.h"
#include "orvelune/engine/engine.h"
#include "orvelune/host_requirements.h"
#include "orvelune/log.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/plugin/host_image.h"

namespace orvelune::ae {

namespace {

// Four channels of 32-bit float.
constexpr std::uint64_t kWorkingPixelBytes = 16;
constexpr const char* kPastTheLayer = "output reaches past the layer";

// Working rows are packed without padding, so 1920 pixels take 30720 bytes, whatever row length
// the host's own picture has.
gpu::GpuImage workingImage(const gpu::HostBuffer& buffer, const PF_LayerDef& world) {
  gpu::GpuImage image;
  image.kind = gpu::GpuImage::kBuffer;
  image.handle = buffer.buffer();
  image.width = static_cast<std::uint32_t>(world.width);
  image.height = static_cast<std::uint32_t>(world.height);
  image.bytesPerRow = image.width * kWorkingPixelBytes;
  image.layout = gpu::GpuImage::kLayoutRGBA32Float;
  return image;
}

// Sizes are widened before multiplying so that large layers do not overflow 32 bits.
std::uint64_t workingBytes(const PF_LayerDef& world) {
  const std::uint64_t bytes =
      std::uint64_t(std::max<A_long>(world.width, 0)) * kWorkingPixelBytes * std::uint64_t(std::max<A_long>(world.height, 0));
  // An empty world still asks for one pixel, 16 bytes, so that having nothing to draw is not
  // mistaken for a pool that has run out.
  return std::max<std::uint64_t>(bytes, kWorkingPixelBytes);
}

// A host picture in a pooled buffer of the working layout; the buffer joins
// `held`. Empty when the pool has none.
gpu::GpuImage unpacked(gpu::Engine& engine, const PF_LayerDef& world, HostLayout layout,
                       std::vector<gpu::HostBuffer>& held) {
  // The returned image refers to this buffer by handle, so the caller's list has to outlast the
  // GPU's use of the image.
  gpu::HostBuffer buffer = gpu::acquireHostBuffer(engine, workingBytes(world));
  if (!buffer) return {};
  if (world.width > 0 && world.height > 0) unpack(world, layout, static_cast<float*>(buffer.contents()));
  held.push_back(buffer);
  return workingImage(buffer, world);
}

std::vector<const PF_LayerDef*> checkedOutPastFrames(PF_InData* in, PF_SmartRenderCallbacks& cb, int count) {
  std::vector<const PF_LayerDef*> frames;
  for (int id = 1; id <= count; ++id) {
    PF_EffectWorld* world = nullptr;
    // The first frame without pixels ends the list, so entry 0 is id 1, entry 1 is id 2 and so on.
    // The check-in loop in smartRender derives its ids from the list's size and needs this to
    // hold.
    if (cb.checkout_layer_pixels(in->effect_ref, id, &world) != PF_Err_NONE || !world) break;
    frames.push_back(world);
  }
  return frames;
}

gpu::GpuImage gpuWorldImage(void* data, const PF_LayerDef& world) {
  gpu::GpuImage image;
  image.kind = gpu::GpuImage::kBuffer;
  // The host's pointer leads to a buffer handle, not to pixels, so it is read through once.
  if (data) image.handle = *static_cast<const gpu::BufferHandle*>(data);
  image.width = static_cast<std::uint32_t>(std::max<A_long>(world.width, 0));
  image.height = static_cast<std::uint32_t>(std::max<A_long>(world.height, 0));
  // Unlike the working images, these rows keep the host's own length, which may include padding.
  image.bytesPerRow = static_cast<std::uint64_t>(std::max<A_long>(world.rowbytes, 0));
  image.layout = gpu::GpuImage::kLayoutRGBA32Float;
  // The layout names the channel size and count; this flag carries the host's blue-first order.
  image.bgra = true;
  return image;
}

// The GPU route's fallback: the source buffer where it covers the output
// exactly, else zeros, copied on the host's queue.
void gpuFallback(gpu::CommandQueue* queue, gpu::Device* device, const gpu::GpuImage& source,
                 const gpu::GpuImage& output, bool covers) {
  if (!queue || !device || output.empty()) return;
  const std::uint64_t length = output.bytesPerRow * output.height;
  if (length == 0) return;
  // The copy is byte for byte from offset 0, so the source can serve only when it has the output's
  // size and origin.
  gpu::BufferHandle from = covers ? source.buffer() : gpu::BufferHandle{};
  gpu::BufferHandle zeros;
  if (!from) {
    zeros = device->newBuffer(length);
    if (void* bytes = device->contents(zeros)) std::memset(bytes, 0, length);
    from = zeros;
  }
  if (!from) return;
  gpu::CommandBuffer commandBuffer = queue->commandBuffer();
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyBuffer(from, 0, output.buffer(), 0, length);
  blit.endEncoding();
  commandBuffer.commit();
  if (zeros) device->release(zeros);  // kept until the copy completes
}

PF_Err renderGpu(PF_InData* in, PF_OutData* out, const PF_SmartRenderInput& input, const FramePlan& plan,
                 const PF_LayerDef& source, const PF_LayerDef& output, const std::vector<const PF_LayerDef*>& past,
                 PF_PixelFormat format) {
  // Checked before anything else because the images below are described as four-channel float
  // without a further look at the format.
  if (format != PF_PixelFormat_GPU_BGRA128) return PF_Err_UNRECOGNIZED_PARAM_TYPE;
  const HostSuite<PF_GPUDeviceSuite1> devices(in, kPFGPUDeviceSuite, kPFGPUDeviceSuiteVersion);
  if (!devices) return PF_Err_BAD_CALLBACK_PARAM;
  PF_GPUDeviceInfo info{};
  if (const PF_Err err = devices->GetDeviceInfo(in->effect_ref, input.device_index, &info); err != PF_Err_NONE) {
    return err;
  }
  auto* device = static_cast<gpu::Device*>(info.devicePV);
  auto* queue = static_cast<gpu::CommandQueue*>(info.command_queuePV);

  gpu::RenderRequest request;
  void* data = nullptr;
  if (const PF_Err err = devices->GetGPUWorldData(in->effect_ref, const_cast<PF_LayerDef*>(&source), &data);
      err != PF_Err_NONE) {
    return err;
  }
  request.source = gpuWorldImage(data, source);
  // Cleared between calls so that a call that sets nothing cannot leave the source's buffer
  // standing in as the destination.
  data = nullptr;
  if (const PF_Err err = devices->GetGPUWorldData(in->effect_ref, const_cast<PF_LayerDef*>(&output), &data);
      err != PF_Err_NONE) {
    return err;
  }
  request.destination = gpuWorldImage(data, output);
  for (const PF_LayerDef* frame : past) {
    data = nullptr;
    if (const PF_Err err = devices->GetGPUWorldData(in->effect_ref, const_cast<PF_LayerDef*>(frame), &data);
        err != PF_Err_NONE) {
      return err;
    }
    // A past frame without data still takes its place as an empty image. Skipping it would shift
    // the later ones, so that the frame three back would be read as the one two back.
    request.history.push_back(data ? gpuWorldImage(data, *frame) : gpu::GpuImage{});
  }
  if (request.source.empty() || request.destination.empty()) return PF_Err_BAD_CALLBACK_PARAM;

  Status placement;
  // Worked out before the failure handler below, which uses it to choose between copying the
  // source and clearing. A placement failure is reported only after the engine is found, but is
  // already known to the handler.
  const auto viewport = viewportOf(source, output, placement);
  const auto failed = [&](const std::string& message) {
    // No viewport means either an exact match or a failed placement, so both have to be tested
    // before the source counts as covering the output.
    gpuFallback(queue, device, request.source, request.destination, !viewport && !placement.failed);
    return renderFailed(out, message);
  };
  Status status;
  // The engine has to belong to the host's device, since the buffers and the queue used below come
  // from it.
  gpu::Engine* engine = engines().get(device, status);
  if (!engine) return failed(status.message);
  if (placement.failed) return failed(placement.message);
  request.look = plan.look;
  request.frameIndex = plan.clock.frame;
  request.frameRate = plan.clock.rate;
  request.pixelAspect = plan.pixelAspect;
  if (viewport) {
    request.viewport = *viewport;
    request.hasViewport = true;
  }
  // Committed on the host's queue and not waited for.
  if (Status submitted = gpu::submit(*engine, queue, request, {}); submitted.failed) return failed(submitted.message);
  return PF_Err_NONE;
}

}  // namespace

// Has three outcomes: no viewport and no failure when the output matches the source exactly, a
// viewport when it lies inside, and a failed status when it reaches beyond. Callers must look at
// the status as well, because an empty result alone is ambiguous.
std::optional<gpu::Viewport> viewportOf(const PF_LayerDef& source, const PF_LayerDef& output, Status& status) {
  // Origins are subtracted in 64 bits so that far-apart values cannot overflow.
  const std::int64_t dx = std::int64_t{output.origin_x} - source.origin_x;
  const std::int64_t dy = std::int64_t{output.origin_y} - source.origin_y;
  if (dx == 0 && dy == 0 && output.width == source.width && output.height == source.height) return std::nullopt;
  // With a 1920 wide source, an output 960 wide at offset 480 ends at 1440 and fits; at offset
  // 1000 it would end at 1960 and fail.
  if (dx < 0 || dy < 0 || output.width + dx > source.width || output.height + dy > source.height) {
    status = Status::failure(kPastTheLayer);
    return std::nullopt;
  }
  // Carries the full source size first, then the output's offset within it; 960 by 540 at 480, 270
  // in a 1920 by 1080 source gives 1920, 1080, 480, 270.
  return gpu::Viewport{static_cast<std::uint32_t>(source.width), static_cast<std::uint32_t>(source.height),
                       static_cast<std::uint32_t>(dx), static_cast<std::uint32_t>(dy)};
}

PF_Err renderHost(PF_OutData* out, const FramePlan& plan, HostLayout layout, const PF_LayerDef& source,
                  PF_LayerDef& output, const std::vector<const PF_LayerDef*>& pastFrames) {
  // Every failure leaves pixels the host can use: the source where it covers
  // the output, else transparent black.
  const auto failed = [&](const std::string& message) {
    fallbackOutput(&source, layout, output);
    return renderFailed(out, message);
  };
  try {
    Status status;
    // This route has no host device to match, so none is named.
    gpu::Engine* engine = engines().get(nullptr, status);
    if (!engine) return failed(status.message);

    std::vector<gpu::HostBuffer> held;
    gpu::RenderRequest request;
    request.source = unpacked(*engine, source, layout, held);
    const gpu::HostBuffer destination = gpu::acquireHostBuffer(*engine, workingBytes(output));
    if (request.source.empty() || !destination) {
      fallbackOutput(&source, layout, output);
      // Running out of memory goes back as its own code and without a message, unlike the failures
      // that pass through the handler above.
      return PF_Err_OUT_OF_MEMORY;
    }
    request.destination = workingImage(destination, output);
    for (const PF_LayerDef* frame : pastFrames) {
      request.history.push_back(unpacked(*engine, *frame, layout, held));
      // A past frame that gets no buffer fails the whole render; the history is not quietly
      // shortened, which would change the picture.
      if (request.history.back().empty()) {
        fallbackOutput(&source, layout, output);
        return PF_Err_OUT_OF_MEMORY;
      }
    }
    request.look = plan.look;
    request.frameIndex = plan.clock.frame;
    request.frameRate = plan.clock.rate;
    request.pixelAspect = plan.pixelAspect;
    Status placement;
    if (const auto viewport = viewportOf(source, output, placement)) {
      request.viewport = *viewport;
      request.hasViewport = true;
    }
    // Tested separately because a failed placement also yields no viewport and would otherwise
    // render as if the output matched the source.
    if (placement.failed) return failed(placement.message);

    gpu::CommandBuffer commandBuffer = engines().hostQueue(*engine).commandBuffer();
    if (Status encoded = gpu::encodeAndCommit(*engine, commandBuffer, request); encoded.failed) {
      return failed(encoded.message);
    }
    // The pixels are read on the CPU next, so the GPU must have finished writing them.
    commandBuffer.waitUntilCompleted();
    if (commandBuffer.status() == gpu::CommandBufferStatus::Completed) {
      // Reached only on completion, so half-written results never get to the host's picture.
      pack(static_cast<const float*>(destination.contents()), layout, output);
      return PF_Err_NONE;
    }
    const std::string error = commandBuffer.error();
    // The command buffer's status says only that it did not complete, so the error text decides
    // whether the host is told that memory ran out.
    if (error.find("out of memory") != std::string::npos) {
      fallbackOutput(&source, layout, output);
      return PF_Err_OUT_OF_MEMORY;
    }
    return failed("GPU command buffer failed: " + (error.empty() ? std::string("unknown") : error));
  } catch (...) {
    // The output gets usable pixels before the exception travels on; classicRender catches it in
    // turn to check in its layers.
    fallbackOutput(&source, layout, output);
    throw;
  }
}

PF_Err smartRender(PF_InData* in, PF_OutData* out, PF_SmartRenderExtra* extra, bool gpu) {
  if (!extra || !extra->input || !extra->cb || !extra->input->pre_render_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  // Borrowed, not owned: the host frees the plan through the deleter it was given in the
  // pre-render.
  const auto& plan = *static_cast<const FramePlan*>(extra->input->pre_render_data);
  PF_SmartRenderCallbacks& cb = *extra->cb;

  PF_EffectWorld* source = nullptr;
  PF_EffectWorld* output = nullptr;
  std::vector<const PF_LayerDef*> past;
  PF_Err result = cb.checkout_layer_pixels(in->effect_ref, 0, &source);
  // Remembered apart from the result, which later steps overwrite, so the source is checked in
  // even when the output checkout or the render fails.
  const bool sourceOut = result == PF_Err_NONE;
  if (result == PF_Err_NONE) result = cb.checkout_output(in->effect_ref, &output);
  if (result == PF_Err_NONE) {
    past = checkedOutPastFrames(in, cb, plan.historyCount);
    const HostSuite<PF_WorldSuite2> worlds(in, kPFWorldSuite, kPFWorldSuiteVersion);
    PF_PixelFormat format = PF_PixelFormat_INVALID;
    // The format comes from the source, or from the output when there is no source, so that the
    // output can still be cleared in the right layout.
    if (worlds && (source || output)) worlds->PF_GetPixelFormat(source ? source : output, &format);
    if (!source && output && !gpu) {
      // Nothing to render from: leave no stale pixels behind a failure.
      if (const auto layout = afterEffectsLayout(format)) fallbackOutput(nullptr, *layout, *output);
      result = PF_Err_INTERNAL_STRUCT_DAMAGED;
    } else if (!source || !output) {
      result = PF_Err_NONE;
    } else if (gpu) {
      result = renderGpu(in, out, *extra->input, plan, *source, *output, past, format);
    } else if (const auto layout = afterEffectsLayout(format)) {
      result = renderHost(out, plan, *layout, *source, *output, past);
    } else {
      result = PF_Err_UNRECOGNIZED_PARAM_TYPE;
    }
  }
  // Ids restart at 1 to mirror the checkout, and this runs whatever the render returned.
  for (std::size_t id = 1; id <= past.size(); ++id) cb.checkin_layer_pixels(in->effect_ref, static_cast<A_long>(id));
  if (sourceOut) cb.checkin_layer_pixels(in->effect_ref, 0);
  return result;
}

PF_Err classicRender(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output) {
  static std::atomic<bool> logged{false};
  // The exchange returns the previous value, so just one call logs, even when several threads
  // render at once.
  if (!logged.exchange(true)) log::write(log::Level::Default, "ae", "Premiere: CPU route rendering");
  if (!params || !params[0] || !output) return PF_Err_BAD_CALLBACK_PARAM;

  FramePlan plan;
  plan.look = timelineFeedbackParameters(haldenParameters(readHaldenControls(in, paramsArray(params))));
  plan.clock = frameClockOf(*in);
  plan.pixelAspect = pixelAspectOf(*in);
  const auto needed = static_cast<int>(gpu::historyFramesNeeded(plan.look, true));

  // Checked-out records stay put until they are checked in: the layers
  // inside them are what the render reads.
  std::vector<PF_ParamDef> checkedOut;
  // The source and past pointers lead into this vector's elements, so it must not grow once they
  // are taken. At most one source and the needed past frames are added: with four needed, five
  // entries against room for seven.
  checkedOut.reserve(static_cast<std::size_t>(needed) + 3);
  const auto checkinAll = [&] {
    for (PF_ParamDef& def : checkedOut) in->inter.checkin_param(in->effect_ref, &def);
  };
  const auto checkout = [&](A_long time, A_u_long scale) -> PF_ParamDef* {
    PF_ParamDef def{};
    if (in->inter.checkout_param(in->effect_ref, 0, time, in->time_step, scale, &def) != PF_Err_NONE) return nullptr;
    return &checkedOut.emplace_back(def);
  };

  const PF_LayerDef* source = &params[0]->u.ld;
  if (in->time_scale != 0) {
    // A look may ask for a time before the layer starts; the source is then held at time 0.
    const A_long t = std::max<A_long>(sourceTimeOf(*in, plan), 0);
    // The host already passed the layer at the current time, so another checkout is made only when
    // the look shows a different moment.
    if (t != in->current_time) {
      PF_ParamDef def{};
      if (const PF_Err err = in->inter.checkout_param(in->effect_ref, 0, t, in->time_step, in->time_scale, &def);
          err != PF_Err_NONE) {
        // Nothing has been stored for check-in yet, so returning directly leaves no layer behind.
        return err;
      }
      source = &checkedOut.emplace_back(def).u.ld;
    }
  }
  std::vector<const PF_LayerDef*> past;
  for (int k = 1; k <= needed; ++k) {
    const A_long time = pastFrameTimeOf(*in, plan, k);
    // Nothing lies before time 0, so the history ends here instead of repeating the first frame as
    // the source does.
    if (time < 0) break;
    const PF_ParamDef* def = checkout(time, in->time_scale);
    if (!def) break;
    // This record is already in the check-in list, so it is still returned to the host although
    // the render does not use it.
    if (!def->u.ld.data) break;
    past.push_back(&def->u.ld);
  }
  PF_Err result;
  try {
    // The layout is fixed on this route, where smartRender asks the host for the pixel format.
    result = renderHost(out, plan, HostLayout::Bgra32f, *source, *output, past);
  } catch (...) {
    checkinAll();
    throw;
  }
  // Has to follow the render, which reads pixels from the checked-out layers.
  checkinAll();
  return result;
}

}  // namespace orvelune::ae
