// Picking the thumbnail source from the loaded movie: the movie is looked
// through in the background, and the result counts only while nothing has
// changed the thumbnail source or the media since the pick began.
#include "boundary.h"
#include "host.h"
#include "representative_frame.h"

namespace orvelune::capi {

// Shared by the caller's handle and the pick in flight.
struct RequestState {
  bool active = true;
  ov_representative_fn fn = nullptr;
  void* ctx = nullptr;
};

namespace {

// Picks run here, one after another, away from the main thread.
exec::SerialQueue& pickQueue() {
  static exec::SerialQueue queue(ORVELUNE_BUNDLE_ID ".representative-frame");
  return queue;
}

// What the pick started from, to tell whether its result still counts.
struct PickStart {
  std::uint64_t epoch = 0;
  std::uint64_t generation = 0;
  std::weak_ptr<preview::OVLPreviewRenderer> renderer;
  std::shared_ptr<MediaSlot> media;
  std::shared_ptr<ThumbnailSourceState> thumbnailSource;

  bool current() const {
    return thumbnailSource->alive && thumbnailSource->epoch == epoch && media->source &&
           media->source->generation == generation && !renderer.expired();
  }
};

void deliverPick(RequestState& request, const PickStart& start, const media::PixelBufferRef& picture) {
  if (!request.active) return;
  if (!start.current()) {
    request.fn(request.ctx, OV_STATUS_CANCELLED, false);
    return;
  }
  if (picture) start.renderer.lock()->setThumbnailSourceImage(picture);
  request.fn(request.ctx, OV_STATUS_OK, picture != nullptr);
}

}  // namespace
}  // namespace orvelune::capi

struct ov_representative_request {
  std::shared_ptr<orvelune::capi::RequestState> state;
};

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_pick_thumbnail_source(ov_host_handle* host, ov_representative_fn fn, void* ctx,
                                                       ov_representative_request** out) {
  using namespace orvelune::capi;
  return guarded([&]() -> ov_status {
    if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid representative source request");
    *out = nullptr;
    if (host == nullptr || fn == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid representative source request");
    const std::shared_ptr<MediaSource> source = host->mediaSlot->source;
    if (!source || source->kind != OV_MEDIA_MOVIE || source->url.empty()) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "representative source requires a movie");
    }
    host->thumbnailSource->advance();
    PickStart start{host->thumbnailSource->epoch, source->generation, host->renderer, host->mediaSlot,
                    host->thumbnailSource};
    auto request = std::make_shared<RequestState>(RequestState{true, fn, ctx});
    *out = new ov_representative_request{request};
    pickQueue().async([request, start = std::move(start), movie = source->url, main = orvelune::exec::mainQueue()] {
      orvelune::media::PixelBufferRef picture = pickRepresentativeFrame(movie);
      main->async([request, start, picture = std::move(picture)] { deliverPick(*request, start, picture); });
    });
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT void ov_representative_request_destroy(ov_representative_request* request) {
  if (request == nullptr) return;
  request->state->active = false;
  request->state->fn = nullptr;
  request->state->ctx = nullptr;
  delete request;
}

}  // extern "C"
