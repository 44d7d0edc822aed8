// The live functions of the media facade: discovering and listing live
// sources, starting one as the main input or as Source B, stopping it, the
// live picture's orientation, and the live state document.
#include <nlohmann/json.hpp>

#include "boundary.h"
#include "camera_access.h"
#include "host.h"
#include "media_facade.h"
#include "media_json.h"
#include "orvelune/live/live_error.h"
#include "orvelune/live/live_sources.h"
#include "orvelune/live/screen_capture_access.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::capi {

namespace {

using live::OVLLiveSourceInfo;
using Json = nlohmann::json;

// Indexed by the source's kind, so the order must follow the kind numbers: kind 2 reads "Window".
constexpr const char* kKindNames[] = {"Camera", "Display", "Window", "FrameShare"};

Json description(const std::optional<OVLLiveSourceInfo>& source) {
  // No source and an unknown kind both become JSON null; the range test also keeps the index below
  // inside kKindNames.
  if (!source || source->kind() < 0 || source->kind() > 3) return nullptr;
  return Json{{"kind", kKindNames[source->kind()]},
              {"id", source->identifier()},
              {"name", source->name()},
              {"detail", source->detail()}};
}

Json descriptions(const std::vector<OVLLiveSourceInfo>& sources) {
  // Starts as an array, since a default value is null: with no sources the text is [] and not
  // null.
  Json list = Json::array();
  for (const OVLLiveSourceInfo& source : sources) list.push_back(description(source));
  return list;
}

std::vector<OVLLiveSourceInfo> candidates(const MediaState& state, std::uint32_t kind) {
  switch (kind) {
    case live::kLiveSourceCamera: return cameraAccess()->cameras();
    case live::kLiveSourceFrameShare: return live::OVLLiveSources::syphonServers();
    // Displays and windows come from the list the last successful fetch left in the state, so this
    // is empty until ov_media_fetch_screen_sources has delivered. Cameras and frame shares are
    // looked up anew on each call.
    default: {
      std::vector<OVLLiveSourceInfo> screens;
      for (const OVLLiveSourceInfo& source : state.screenSources) {
        if (source.kind() == std::int64_t(kind)) screens.push_back(source);
      }
      return screens;
    }
  }
}

ov_status startInSlot(MediaState& state, std::uint32_t slot, const OVLLiveSourceInfo& source) {
  // Not tested for null: startLive and cameraAnswered both make sure the renderer is there before
  // calling.
  auto renderer = state.renderer.lock();
  Error error;
  if (slot == 1) {
    // A failed start returns before the state is written, so the slot keeps its earlier source and
    // ended message and no notification goes out from here.
    if (!renderer->startSourceBLive(source, &error)) return fail(OV_STATUS_UNAVAILABLE, &error);
    state.endedMessages[1].reset();
    state.liveSources[1] = source;
  } else {
    state.thumbnailSource->advance();
    if (!renderer->startLiveSource(source, &error)) return fail(OV_STATUS_UNAVAILABLE, &error);
    state.endedMessages[0].reset();
    state.liveSources[0] = source;
    // The live source replaces the loaded still or movie.
    if (state.mediaSlot && state.mediaSlot->source) {
      // The slot is shared with the host, so the host loses the still or movie as well, and
      // mediaGeneration answers 0 from now on. Observation stops before the source is let go.
      state.mediaSlot->source->stopObserving();
      state.mediaSlot->source.reset();
    }
  }
  // Sent last, so the document describes the slot as it now stands.
  state.notify(OV_MEDIA_NOTIFICATION_LIVE);
  return OV_STATUS_OK;
}

// The answer to a camera question asked earlier; a later start or stop of
// the slot makes it moot.
void cameraAnswered(const std::shared_ptr<MediaState>& state, std::uint32_t slot, std::uint64_t request,
                    const OVLLiveSourceInfo& source, bool granted) {
  // Say slot 0 asked as request 3 and was then stopped: the counter is 4, and the answer is
  // dropped without a message.
  if (!state->alive || state->renderer.expired() || state->startRequests[slot] != request) return;
  // On success startInSlot has already notified. Otherwise the call that asked returned
  // OV_STATUS_OK long ago, so the reason can reach the host only through the ended message and a
  // live notification.
  if (granted && startInSlot(*state, slot, source) == OV_STATUS_OK) return;
  state->endedMessages[slot] = granted ? "Could not start the camera." : "Camera access was denied.";
  state->notify(OV_MEDIA_NOTIFICATION_LIVE);
}

ov_status startLive(ov_media* media, std::uint32_t slot, std::uint32_t kind, const char* bytes,
                    std::uint64_t length) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  std::optional<std::string> identifier;
  // A null pointer with length 0 counts as empty text, and one with another length leaves no
  // identifier; both are refused below.
  if (bytes != nullptr || length == 0) {
    const std::string_view text(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
    // The identifier comes with a length, so it may hold a zero byte or broken UTF-8; either
    // leaves it unset.
    if (text.find('\0') == std::string_view::npos && isUtf8(text)) identifier = std::string(text);
  }
  if (kind > 3 || slot > 1 || !identifier || identifier->empty()) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "invalid live source");
  }
  std::optional<OVLLiveSourceInfo> match;
  for (const OVLLiveSourceInfo& candidate : candidates(*state, kind)) {
    // The search runs to the end, so among candidates with the same identifier the last one wins.
    if (candidate.kind() == std::int64_t(kind) && candidate.identifier() == *identifier) match = candidate;
  }
  if (!match) return fail(OV_STATUS_NOT_FOUND, "live source ID not found; refresh discovery");
  // Counted after the lookup, so an unknown ID does not cancel a camera question still pending for
  // this slot. From here on an older answer is stale.
  const std::uint64_t request = ++state->startRequests[slot];
  // Cameras alone go through the permission check below.
  if (kind != live::kLiveSourceCamera) return startInSlot(*state, slot, *match);

  const std::shared_ptr<CameraAccess> access = cameraAccess();
  switch (access->authorization()) {
    case CameraAuthorization::Authorized: return startInSlot(*state, slot, *match);
    case CameraAuthorization::Denied: return fail(OV_STATUS_UNAVAILABLE, live::message::kCameraNotAllowed);
    case CameraAuthorization::NotDetermined: break;
  }
  // The answer is passed on to the main queue, where the slot is started. The weak pointer keeps
  // an unanswered question from holding the state alive, and the source is copied because match
  // ends with this call.
  access->request([weak = std::weak_ptr(state->shared_from_this()), main = exec::mainQueue(), slot, request,
                   source = *match](bool granted) {
    main->async([weak, slot, request, source, granted] {
      if (auto state = weak.lock()) cameraAnswered(state, slot, request, source, granted);
    });
  });
  // Here OK means the question was asked, not that the camera runs; the outcome follows as a live
  // notification.
  return OV_STATUS_OK;
}

ov_status stopLive(ov_media* media, std::uint32_t slot) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  if (slot > 1) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid source slot");
  // Raised even when nothing is running, so that stopping also withdraws a camera start still
  // waiting for permission.
  ++state->startRequests[slot];
  auto renderer = state->renderer.lock();
  if (slot == 0) {
    renderer->stopLiveSource();
  } else {
    renderer->clearSourceB();
  }
  // Dropped before notifying. The ended message stays, as it is cleared by the next successful
  // start in the slot.
  state->liveSources[slot].reset();
  state->notify(OV_MEDIA_NOTIFICATION_LIVE);
  return OV_STATUS_OK;
}

void screensFetched(const std::weak_ptr<MediaState>& weak, std::vector<OVLLiveSourceInfo> sources,
                    const std::optional<live::OVLLiveError>& error) {
  auto state = weak.lock();
  // The fetch may finish after the facade was destroyed; its result is then dropped.
  if (!state || !state->alive) return;
  // A fetch that failed keeps what an earlier one found.
  if (!error) state->screenSources = sources;
  state->emit(OV_MEDIA_NOTIFICATION_SCREEN_SOURCES,
              Json{{"sources", descriptions(sources)}, {"error", error ? Json(error->message) : Json(nullptr)}});
}

}  // namespace

Json liveStateDocument(MediaState& state) {
  auto renderer = state.renderer.lock();
  // An empty object still counts as a document, so it can be written and sent.
  if (!renderer) return Json::object();
  // Until the live source's first frame the size is none: the picture
  // before it is not the live one.
  const preview::PixelSize size = renderer->awaitingLiveFrame() ? preview::PixelSize{} : renderer->imageSize();
  // The sources are gated by what the renderer reports, because liveSources can still name a
  // source that ended or was replaced by a load. After a movie replaces a camera, source_a is null
  // though slot 0 may still hold the camera.
  return Json{{"live", renderer->isLive()},
              {"window_stalled", renderer->liveWindowStalled()},
              {"has_source_b", renderer->hasSourceB()},
              {"source_a", renderer->isLive() ? description(state.liveSources[0]) : Json(nullptr)},
              {"source_b", renderer->hasSourceB() ? description(state.liveSources[1]) : Json(nullptr)},
              {"width", size.width},
              {"height", size.height},
              {"is_hdr", renderer->sourceIsHDR()},
              {"latency_ms", renderer->liveLatencyMilliseconds()},
              {"latency_peak_ms", renderer->liveLatencyPeakMilliseconds()},
              {"arrival_ms", renderer->liveArrivalMilliseconds()},
              {"latency_samples", renderer->liveLatencySamples()},
              {"flip", renderer->liveFlipsVertically()},
              {"mirror", renderer->liveMirrors()},
              {"ended", state.endedMessages[0] ? Json(*state.endedMessages[0]) : Json(nullptr)},
              {"source_b_ended", state.endedMessages[1] ? Json(*state.endedMessages[1]) : Json(nullptr)}};
}

}  // namespace orvelune::capi

using namespace orvelune::capi;

extern "C" {

OV_CAPI_EXPORT bool ov_media_screen_capture_access(void) {
  // A plain bool has no room for an error, so a failed query reads as no access.
  try {
    return orvelune::live::screenCaptureAvailable();
  } catch (...) {
    return false;
  }
}

OV_CAPI_EXPORT ov_status ov_media_start_discovery(ov_media* media) {
  return guarded([&]() -> ov_status {
    // Discovery itself takes no state, yet a living facade is required to start it.
    if (checkedMedia(media) == nullptr) return failDeadMedia();
    orvelune::live::OVLLiveSources::startDiscovery();
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_string ov_media_live_sources_json(ov_media* media, uint32_t kind) {
  return guardedString([&]() -> ov_string {
    MediaState* state = checkedMedia(media);
    if (state == nullptr) {
      failDeadMedia();
      // The status and text were just set by failDeadMedia; this value tells the caller to look at
      // them.
      return kFailedString;
    }
    if (kind > 3) return failedString(OV_STATUS_INVALID_ARGUMENT, "invalid live source kind");
    // For displays and windows this lists what was last fetched and starts no fetch of its own.
    return json(descriptions(candidates(*state, kind)));
  });
}

OV_CAPI_EXPORT ov_status ov_media_fetch_screen_sources(ov_media* media) {
  return guarded([&]() -> ov_status {
    MediaState* state = checkedMedia(media);
    if (state == nullptr) return failDeadMedia();
    // The result arrives as a screen sources notification, so a caller has to be subscribed to see
    // it; OK below says just that the fetch was requested.
    orvelune::live::OVLLiveSources::fetchScreenSourcesWithCompletion(
        [weak = std::weak_ptr(state->shared_from_this())](auto sources, auto error) {
          screensFetched(weak, std::move(sources), error);
        });
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_media_start_live(ov_media* media, uint32_t slot, uint32_t kind, const char* id,
                                             uint64_t length) {
  return guarded([&] { return startLive(media, slot, kind, id, length); });
}

OV_CAPI_EXPORT ov_status ov_media_stop_live(ov_media* media, uint32_t slot) {
  return guarded([&] { return stopLive(media, slot); });
}

OV_CAPI_EXPORT ov_status ov_media_set_live_orientation(ov_media* media, bool flip, bool mirror) {
  return guarded([&]() -> ov_status {
    MediaState* state = checkedMedia(media);
    if (state == nullptr) return failDeadMedia();
    auto renderer = state->renderer.lock();
    // Kept by the renderer and not in the state; the live document reads both back as flip and
    // mirror. No notification is sent from here.
    renderer->setLiveFlipsVertically(flip);
    renderer->setLiveMirrors(mirror);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_string ov_media_live_state_json(ov_media* media) {
  return guardedString([&]() -> ov_string {
    MediaState* state = checkedMedia(media);
    if (state == nullptr) {
      failDeadMedia();
      return kFailedString;
    }
    // The same document that notify pushes, built on request, so it works without a subscription.
    return json(liveStateDocument(*state));
  });
}

}  // extern "C"
