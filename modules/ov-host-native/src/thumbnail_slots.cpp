// Thumbnails and representative frames: each request's context lives from
// the engine call to its one completion, or to the host's end, which
// destroys the request and answers the caller that it was cancelled.
#include "ov_core/native_core.h"
#include "completion.h"
#include "ov_host_native/native_host.h"

namespace ov_host_native {

using ov_host::HostError;
using ov_host::HostErrorKind;

namespace detail {

namespace {

// The completion callback and abandon() share this text, so a caller gets the same error whichever
// of them ends the request.
const HostError kThumbnailsCancelled{HostErrorKind::Cancelled, "thumbnail rendering cancelled"};
const HostError kSourceSuperseded{HostErrorKind::Cancelled, "thumbnail source superseded"};

struct ThumbnailCompletion final : Completion {
  // Runs while abandon_completions still owns the record, so it destroys the engine's request and
  // answers without calling take().
  void abandon() override {
    api->thumbnail_request_destroy(request);
    done(ov_core::err(kThumbnailsCancelled));
  }
  ov_host::RenderedImagesDone done;
  // Filled by the engine through the pointer passed with the call, and needed later to destroy the
  // request.
  ov_thumbnail_request* request = nullptr;
};

struct RepresentativeCompletion final : Completion {
  void abandon() override {
    api->representative_request_destroy(request);
    done(ov_core::err(kSourceSuperseded));
  }
  ov_host::ThumbnailSourcePicked done;
  ov_representative_request* request = nullptr;
};

void thumbnails_completed(void* ctx, ov_status status, const ov_thumbnail_image* images, std::uint64_t count) {
  // The cast relies on ctx being exactly the ThumbnailCompletion pointer that render_frame_values
  // passed.
  auto& completion = *static_cast<ThumbnailCompletion*>(ctx);
  // Ownership moves into this frame, so the record outlives the callback below, and the host's end
  // can't answer it a second time.
  const std::unique_ptr<Completion> owned = completion.take();
  completion.api->thumbnail_request_destroy(completion.request);
  if (status != OV_STATUS_OK) {
    completion.done(ov_core::err(kThumbnailsCancelled));
    return;
  }
  // Entries start empty and keep the engine's order, so a missing picture leaves a gap rather than
  // shifting its neighbours.
  ov_host::RenderedImages pictures(count);
  for (std::uint64_t i = 0; images != nullptr && i < count; ++i) {
    const ov_thumbnail_image& image = images[i];
    // The bytes are copied, so the result doesn't depend on the engine's buffers. Lengths 4, 0 and
    // a null pointer give one picture and two empty entries.
    if (image.data != nullptr && image.length != 0) pictures[i].emplace(image.data, image.data + image.length);
  }
  completion.done(std::move(pictures));
}

void representative_completed(void* ctx, ov_status status, bool found) {
  auto& completion = *static_cast<RepresentativeCompletion*>(ctx);
  const std::unique_ptr<Completion> owned = completion.take();
  completion.api->representative_request_destroy(completion.request);
  if (status != OV_STATUS_OK) {
    completion.done(ov_core::err(kSourceSuperseded));
    return;
  }
  // Finding no picture is an ordinary answer of false; only a status other than OK becomes an
  // error.
  completion.done(found);
}

}  // namespace
}  // namespace detail

void NativeHost::abandon_completions() {
  // The list is moved out before any callback runs, so a callback that changes completions_ can't
  // disturb the loop below.
  std::vector<std::unique_ptr<detail::Completion>> pending = std::move(completions_);
  completions_.clear();
  for (const auto& completion : pending) completion->abandon();
}

// A refused call reports through the return value and drops the callback uncalled; an accepted one
// returns success and answers through the callback.
HostResult<void> NativeHost::render_frame_values(std::span<const ov_host::Values> sets, std::uint32_t width,
                                                 std::uint32_t height, ov_host::RenderedImagesDone done,
                                                 bool current_frame) {
  // An empty request is answered before this returns, with no engine call. The code below takes
  // the address inside the first set and so needs at least one.
  if (sets.empty()) {
    done(ov_host::RenderedImages{});
    return {};
  }
  // The sets lie one after another, as the engine reads them.
  static_assert(sizeof(ov_host::Values) == OV_PARAM_COUNT * sizeof(double));
  auto owned = std::make_unique<detail::ThumbnailCompletion>();
  // The reference is taken before the unique_ptr moves into the list. The object keeps its heap
  // address, so the pointers given to the engine stay valid even when the list grows.
  auto& completion = *owned;
  completion.host = this;
  completion.api = &api_;
  completion.done = std::move(done);
  // Listed before the call, so that it is found whenever its completion runs.
  completions_.push_back(std::move(owned));
  const auto render = current_frame ? api_.render_current_frame : api_.render_thumbnails;
  const ov_status status = render(host_, sets.data()->data(), sets.size(), OV_PARAM_COUNT, width, height,
                                  detail::thumbnails_completed, &completion, &completion.request);
  // The record isn't touched after an accepted call, since its completion may already have run and
  // freed it.
  if (status == OV_STATUS_OK) return {};
  // The engine's message is read right after the refusal, before the record and the caller's
  // callback are discarded.
  HostError error = HostError::from_status(status, ov_core::last_error(api_.core));
  (void)completion.take();
  return ov_core::err(std::move(error));
}

HostResult<void> NativeHost::render_thumbnails(std::span<const ov_host::Values> sets, std::uint32_t width,
                                               std::uint32_t height, ov_host::RenderedImagesDone done) {
  return render_frame_values(sets, width, height, std::move(done), false);
}

HostResult<void> NativeHost::render_current_frame(std::span<const ov_host::Values> sets, std::uint32_t width,
                                                  std::uint32_t height, ov_host::RenderedImagesDone done) {
  return render_frame_values(sets, width, height, std::move(done), true);
}

HostResult<void> NativeHost::pick_thumbnail_source(ov_host::ThumbnailSourcePicked done) {
  auto owned = std::make_unique<detail::RepresentativeCompletion>();
  auto& completion = *owned;
  completion.host = this;
  completion.api = &api_;
  completion.done = std::move(done);
  // As for thumbnails, the record is in the list before the engine can answer, because the
  // callback takes it out of there.
  completions_.push_back(std::move(owned));
  const ov_status status =
      api_.pick_thumbnail_source(host_, detail::representative_completed, &completion, &completion.request);
  if (status == OV_STATUS_OK) return {};
  HostError error = HostError::from_status(status, ov_core::last_error(api_.core));
  (void)completion.take();
  return ov_core::err(std::move(error));
}

}  // namespace ov_host_native
