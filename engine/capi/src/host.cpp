// Creating and destroying a host: the renderer, its callbacks into the
// listener sets, and the ordered teardown.
#include "host.h"

#include <cmath>

#include "boundary.h"

namespace orvelune::capi {
namespace {

// The frame and first-drawable callbacks share ownership of the slot and the listener sets, so
// these stay valid for as long as the renderer keeps the callbacks. The slot is captured instead
// of its source because each load puts in another source, and the callbacks look it up when they
// run.
void installRendererCallbacks(ov_host_handle& host) {
  // A still reports ready with its first picture at the latest.
  host.renderer->onFrameTimed = [slot = host.mediaSlot,
                                 listeners = host.listeners[std::size_t(ListenerKind::FrameTimed)]](
                                    const preview::FrameTimes& frame) {
    if (slot->source) slot->source->emitReadyIfShown();
    const std::uint32_t flags =
        (frame.latest ? OV_FRAME_LATEST : 0u) | (frame.drawnSmaller ? OV_FRAME_DRAWN_SMALLER : 0u);
    const ov_frame_timed record{sizeof(ov_frame_timed), flags, frame.gpuMilliseconds};
    listeners->deliver(&record);
  };
  host.renderer->onFirstDrawableSubmitted = [listeners = host.listeners[std::size_t(ListenerKind::FirstDrawable)]] {
    listeners->deliver(nullptr);
  };
  // A seek that waited for its movie frame settles here.
  host.renderer->onMovieHitSeekParked = [hostHandle = &host, slot = host.mediaSlot](double seconds) {
    // Comes before the tests below, so the baseline is cleared even when no source is left to
    // report the seek.
    mediaClearHitBaseline(*hostHandle);
    const std::shared_ptr<MediaSource> source = slot->source;
    // A seek is reported once: the flag is cleared before the event goes out, and a second call
    // for the same seek stops here.
    if (!source || !source->alive || !std::isfinite(seconds) || !source->seekInFlight) return;
    source->seekInFlight = false;
    hostHandle->renderer->resetFeedback();
    source->emit(OV_MEDIA_EVENT_SEEKED, true);
  };
}

ov_status createHost(const ov_host_config* config, ov_host_handle** out) {
  // Once out is known to be usable it is set to null, so each later refusal leaves the caller with
  // a null handle and not an old value.
  if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "out_host is NULL");
  *out = nullptr;
  // Stands in for a NULL config: default backend, no device, no test hooks. It must outlive c,
  // which refers to it.
  const ov_host_config defaults{sizeof(ov_host_config), 0, {sizeof(ov_gpu_device), OV_GPU_BACKEND_DEFAULT, nullptr},
                                0, {}};
  const ov_host_config& c = config != nullptr ? *config : defaults;
  // Both sizes are tested before other fields are read, because a shorter struct may end before
  // them. A larger size is accepted.
  if (c.size < sizeof(ov_host_config) || c.gpu.size < sizeof(ov_gpu_device)) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "ov_host_config/ov_gpu_device size is smaller than this version's");
  }
  if (c.gpu.backend != OV_GPU_BACKEND_DEFAULT) {
    return fail(OV_STATUS_UNSUPPORTED, "only the default GPU backend exists on Linux");
  }
  if (c.gpu.device != nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "the default backend takes no device object");
#ifndef ORVELUNE_QA_HOOKS
  // Only the value 1 asks for the hooks; any other value leaves them off.
  if (c.enable_test_hooks == 1) return failUnsupportedHook();
#endif

  Error error;
  preview::RendererOptions options;
  options.thumbnailDevice = [] {
    Status status;
    gpu::DeviceOptions device;
    device.background = true;
    return gpu::Device::createSystemDefault(status, device);
  };
  options.buildKnobsAhead = true;
  // Made before the handle, so a failure here has nothing to tear down.
  std::shared_ptr<preview::OVLPreviewRenderer> renderer = preview::OVLPreviewRenderer::create(options, &error);
  if (!renderer) return fail(OV_STATUS_NATIVE_FAILURE, &error);
  auto host = std::make_unique<ov_host_handle>();
  host->renderer = renderer;
  host->testHooks = c.enable_test_hooks == 1;
  renderer->setPreviewCaptureEnabled(host->testHooks);
  // The sets must exist before the evaluator and the renderer callbacks are made, since both copy
  // these pointers. Made later, they would leave those copies null.
  for (auto& set : host->listeners) set = std::make_shared<ListenerSet>();
  host->eval = std::make_shared<EvalState>(host->listeners[std::size_t(ListenerKind::Eval)], exec::mainQueue());
  host->mediaSlot = std::make_shared<MediaSlot>();
  host->thumbnailSource = std::make_shared<ThumbnailSourceState>();
  installRendererCallbacks(*host);
  *out = host.release();
  return OV_STATUS_OK;
}

// The order matters. Whatever could still report to the application is silenced first: thumbnails,
// media state, listeners and evaluator. Then the source goes, the renderer lets go of the preview,
// and the host is detached. The view, the surface and the toolkit's preview follow, and the handle
// itself is last because each step reads it.
void destroyHost(ov_host_handle* host) {
  host->thumbnailSource->alive = false;
  host->thumbnailSource->advance();
  invalidateMediaState(host->mediaState);
  for (const auto& set : host->listeners) set->deactivateAll();
  host->handles.clear();
  // A delivery already queued finds nobody to deliver to.
  host->eval->kill();
  if (host->mediaSlot->source) host->mediaSlot->source->stopObserving();
  host->mediaSlot->source.reset();
  host->renderer->invalidatePreviewHost();
  detachHost(*host);
  host->eval->clear(*host->renderer);
  host->view.reset();
  host->surface.reset();
  // Null on a host that was never attached; previewOps starts out null as well, so this test
  // covers both.
  if (host->preview != nullptr) host->previewOps->destroy_preview(host->preview);
  delete host;
}

}  // namespace
}  // namespace orvelune::capi

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_create(const ov_host_config* config, ov_host_handle** out_host) {
  return orvelune::capi::guarded([&] { return orvelune::capi::createHost(config, out_host); });
}

// NULL is accepted and does nothing. The status from guarded is dropped because the function
// returns nothing.
OV_CAPI_EXPORT void ov_host_destroy(ov_host_handle* host) {
  if (host == nullptr) return;
  orvelune::capi::guarded([&] {
    orvelune::capi::destroyHost(host);
    return OV_STATUS_OK;
  });
}

}  // extern "C"
