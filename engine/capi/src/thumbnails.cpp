// Thumbnail jobs across the interface: the request checks, delivery of the
// renderer's pictures as PNG bytes (encoded off the main queue) exactly once
// (or never, once the request is destroyed), and the choice of the picture
// thumbnails render over.
#include <cmath>
#include <vector>

#include "boundary.h"
#include "host.h"
#include "orvelune/exec/queue.h"
#include "orvelune/media/png_data.h"
#include "orvelune/parameter_schema.h"

namespace orvelune::capi {

namespace {

// The limits on a request are inclusive: 1 to 4096 value sets, and 8 to 4096 pixels for each side.
constexpr std::uint64_t kMaxSets = 4096;
constexpr std::uint32_t kMinSide = 8;
constexpr std::uint32_t kMaxSide = 4096;

}  // namespace

// Shared by the caller's handle and the job's completion.
struct ThumbnailState {
  // Cleared when the caller destroys the request; a completion still on its way then does nothing.
  bool active = true;
  bool delivered = false;
  // Null until the renderer's call has returned, hence the null checks where it is used.
  std::shared_ptr<preview::Job> job;
  ov_thumbnail_fn fn = nullptr;
  void* ctx = nullptr;
  // The number of value sets asked for, which is also the number of images a successful delivery
  // reports, even if fewer pictures arrived.
  std::uint64_t count = 0;
};

}  // namespace orvelune::capi

// The caller owns this handle and must destroy it. The state behind it lives on for as long as a
// completion still holds it.
struct ov_thumbnail_request {
  std::shared_ptr<orvelune::capi::ThumbnailState> state;
};

namespace orvelune::capi {
namespace {

// PNG encoding runs here, off the main queue that the interface shares.
exec::SerialQueue& encodingQueue() {
  static exec::SerialQueue queue(ORVELUNE_BUNDLE_ID ".thumbnail-png");
  return queue;
}

// Entry i belongs to value set i. A missing, null or unencodable picture leaves its entry empty
// instead of shifting the later ones: count 3 with the pictures [A, null] gives [PNG of A, empty,
// empty].
std::vector<std::vector<std::uint8_t>> encodeAll(const std::vector<media::PixelBufferRef>& pictures,
                                                 std::uint64_t count) {
  std::vector<std::vector<std::uint8_t>> pngs(count);
  for (std::uint64_t i = 0; i < count && i < pictures.size(); ++i) {
    const media::PixelBuffer* picture = pictures[i].get();
    if (picture == nullptr) continue;
    auto png = media::encodePng(picture->planeData(0), std::uint32_t(picture->width()),
                                std::uint32_t(picture->height()), picture->bytesPerRow(0), media::ByteOrder::BGRA);
    if (png) pngs[i] = std::move(*png);
  }
  return pngs;
}

// Runs on the main queue. The images point into pngs, which goes away after the callback, so the
// receiver must copy any bytes it wants to keep.
void deliver(ThumbnailState& state, ov_status status, const std::vector<std::vector<std::uint8_t>>& pngs) {
  if (!state.active || state.delivered) return;
  // Set before the callback runs, so nothing the callback sets off can deliver a second time.
  state.delivered = true;
  const std::uint64_t count = status == OV_STATUS_OK ? state.count : 0;
  // Each image starts without data and with length 0, which is how the receiver recognises a
  // picture that could not be made.
  std::vector<ov_thumbnail_image> images(count, ov_thumbnail_image{sizeof(ov_thumbnail_image), 0, nullptr, 0});
  for (std::uint64_t i = 0; i < count && i < pngs.size(); ++i) {
    if (pngs[i].empty()) continue;
    images[i].data = pngs[i].data();
    images[i].length = pngs[i].size();
  }
  state.fn(state.ctx, status, images.data(), count);
}

ov_status renderThumbnails(ov_host_handle* host, const double* values, std::uint64_t setCount,
                           std::uint64_t valuesPerSet, std::uint32_t width, std::uint32_t height, ov_thumbnail_fn fn,
                           void* ctx, ov_thumbnail_request** out, bool currentFrame) {
  // Cleared before the checks, so a refused request leaves null in the caller's variable and not
  // an old handle.
  if (out != nullptr) *out = nullptr;
  // The set count is bounded here, before it sizes any allocation.
  if (out == nullptr || values == nullptr || host == nullptr || fn == nullptr || setCount == 0 ||
      setCount > kMaxSets || valuesPerSet != OVLParameterSchema::descriptors().size() || width < kMinSide ||
      width > kMaxSide || height < kMinSide || height > kMaxSide) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "invalid thumbnail request");
  }
  preview::OVLPreviewRenderer::ValueSets sets(setCount);
  for (std::uint64_t s = 0; s < setCount; ++s) {
    // The sets lie one after another in a flat array: with 3 values per set, set 2 starts at index
    // 6.
    const double* first = values + s * valuesPerSet;
    for (std::uint64_t i = 0; i < valuesPerSet; ++i) {
      // A single NaN or infinity refuses the whole request before any rendering starts.
      if (!std::isfinite(first[i])) return fail(OV_STATUS_INVALID_ARGUMENT, "nonfinite thumbnail value");
    }
    sets[s].assign(first, first + valuesPerSet);
  }

  auto state = std::make_shared<ThumbnailState>();
  state->fn = fn;
  state->ctx = ctx;
  state->count = setCount;
  // Held by a unique_ptr until the renderer has accepted the job, so an exception on the way frees
  // the handle and leaves *out null.
  auto handle = std::make_unique<ov_thumbnail_request>(ov_thumbnail_request{state});
  // Delivery comes on a later turn, never inside the renderer's call.
  auto done = [state, main = exec::mainQueue()](std::vector<media::PixelBufferRef> pictures) {
    // Cancellation is read when the pictures arrive; a job that is still null counts as not
    // cancelled.
    const ov_status status = state->job && state->job->isCancelled() ? OV_STATUS_CANCELLED : OV_STATUS_OK;
    const std::uint64_t count = status == OV_STATUS_OK ? state->count : 0;
    // A cancelled job passes a count of 0, so nothing is encoded, but it still takes both hops and
    // reports its status through deliver.
    encodingQueue().async([state, status, main, count, pictures = std::move(pictures)] {
      auto pngs = encodeAll(pictures, count);
      main->async([state, status, pngs = std::move(pngs)] { deliver(*state, status, pngs); });
    });
  };
  const preview::PixelSize size{width, height};
  preview::OVLPreviewRenderer& renderer = *host->renderer;
  // The two exported render functions differ just in which renderer method gets the sets; checks,
  // delivery and cancelling are shared.
  state->job = currentFrame ? renderer.renderCurrentFrameForValueSets(std::move(sets), size, std::move(done))
                            : renderer.renderThumbnailsForValueSets(std::move(sets), size, std::move(done));
  *out = handle.release();
  return OV_STATUS_OK;
}

}  // namespace
}  // namespace orvelune::capi

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_render_thumbnails(ov_host_handle* host, const double* values, uint64_t set_count,
                                                   uint64_t values_per_set, uint32_t width, uint32_t height,
                                                   ov_thumbnail_fn fn, void* ctx, ov_thumbnail_request** out) {
  return orvelune::capi::guarded([&] {
    return orvelune::capi::renderThumbnails(host, values, set_count, values_per_set, width, height, fn, ctx, out, false);
  });
}

OV_CAPI_EXPORT ov_status ov_host_render_current_frame(ov_host_handle* host, const double* values, uint64_t set_count,
                                                      uint64_t values_per_set, uint32_t width, uint32_t height,
                                                      ov_thumbnail_fn fn, void* ctx, ov_thumbnail_request** out) {
  return orvelune::capi::guarded([&] {
    return orvelune::capi::renderThumbnails(host, values, set_count, values_per_set, width, height, fn, ctx, out, true);
  });
}

// Cancelling may come too late to stop a completion already queued, so the state is also made
// inactive, which deliver checks first. No lock guards that flag: call this on the main queue,
// where deliver runs.
OV_CAPI_EXPORT void ov_thumbnail_request_destroy(ov_thumbnail_request* request) {
  if (request == nullptr) return;
  orvelune::capi::ThumbnailState& state = *request->state;
  if (state.job) state.job->cancel();
  state.active = false;
  state.fn = nullptr;
  state.ctx = nullptr;
  delete request;
}

OV_CAPI_EXPORT ov_status ov_host_set_thumbnail_source_png(ov_host_handle* host, const uint8_t* bytes, uint64_t length) {
  using namespace orvelune;
  return capi::guarded([&]() -> ov_status {
    if (host == nullptr || bytes == nullptr || length == 0) {
      return capi::fail(OV_STATUS_INVALID_ARGUMENT, "host or PNG is empty");
    }
    media::PixelBufferRef picture = media::decodePng(bytes, std::size_t(length));
    if (!picture) return capi::fail(OV_STATUS_UNAVAILABLE, "thumbnail source image cannot be decoded");
    // Reached after a successful decode, so a bad PNG disturbs nothing. Moving the epoch on makes
    // a pick begun earlier report cancelled instead of replacing this picture.
    host->thumbnailSource->advance();
    host->renderer->setThumbnailSourceImage(picture);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_use_current_thumbnail_frame(ov_host_handle* host) {
  return orvelune::capi::withHost(host, [](ov_host_handle& h) {
    // Outdates any pick in flight here too, or its result would later override this choice.
    h.thumbnailSource->advance();
    h.renderer->setThumbnailSourceImage(nullptr);
    return OV_STATUS_OK;
  });
}

}  // extern "C"
