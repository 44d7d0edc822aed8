// The media facade: creating and destroying it, subscriptions and the
// delivery of notifications, the refresh timer, the renderer's callbacks into
// it and the services the host's own functions use.
#include "media_facade.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "boundary.h"
#include "host.h"
#include "media_json.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::capi {

namespace {

// Least time between two rounds of live, output and recording documents. It is tested once a tick,
// so at 30 ticks a second 7 ticks (0.233 s) are too soon and the 8th (0.267 s) sends them.
constexpr double kSlowNotificationSeconds = 0.25;
// Integer division drops the fraction: 33,333,333 ns here and 8,333,333 ns for the fast rate.
constexpr auto kRefreshInterval = std::chrono::nanoseconds(1'000'000'000 / 30);
constexpr auto kFastRefreshInterval = std::chrono::nanoseconds(1'000'000'000 / 120);

}  // namespace

MediaState::MediaState(std::weak_ptr<preview::OVLPreviewRenderer> renderer_, std::shared_ptr<MediaSlot> mediaSlot_,
                       std::shared_ptr<ThumbnailSourceState> thumbnailSource_,
                       std::shared_ptr<exec::MainQueue> main, std::shared_ptr<const media::MediaClock> clock)
    : renderer(std::move(renderer_)),
      mediaSlot(std::move(mediaSlot_)),
      thumbnailSource(std::move(thumbnailSource_)),
      main_(std::move(main)),
      clock_(std::move(clock)) {}

MediaState::~MediaState() = default;

std::uint64_t MediaState::mediaGeneration() const {
  return mediaSlot && mediaSlot->source ? mediaSlot->source->generation : 0;
}

void MediaState::emit(std::uint32_t kind, const nlohmann::json& document) {
  if (!alive) return;
  // The document is written once and the same text goes to all subscribers. The notification
  // points into this local string, so a callback that needs the text later must copy it before
  // returning.
  const std::optional<std::string> text = documentText(document);
  if (!text) return;
  const ov_media_notification notification{sizeof(ov_media_notification), kind,
                                           ov_string{sizeof(ov_string), 0, text->data(), text->size()}};
  // The copy keeps every subscription alive while callbacks cancel them.
  const std::vector<std::shared_ptr<Subscription>> snapshot = subscriptions;
  for (const auto& subscription : snapshot) {
    // Tested right before the call, because an earlier callback may have cancelled this one: with
    // A, B and C subscribed, A cancelling B leaves B in the copy, yet B is not called. A
    // subscription added by a callback is not in the copy and first hears the next document.
    if (subscription->active) subscription->fn(subscription->ctx, &notification);
  }
}

void MediaState::notify(std::uint32_t kind) {
  if (!alive) return;
  const std::function<nlohmann::json(MediaState&)>* builder = nullptr;
  switch (kind) {
    case OV_MEDIA_NOTIFICATION_LIVE: builder = &documents.live; break;
    case OV_MEDIA_NOTIFICATION_OUTPUT: builder = &documents.output; break;
    case OV_MEDIA_NOTIFICATION_RECORDING: builder = &documents.recording; break;
    // The audio kind ends here too: its builder takes withHits and is reached through notifyAudio.
    // Screen sources have no builder and are sent with emit directly.
    default: return;
  }
  if (*builder) emit(kind, (*builder)(*this));
}

void MediaState::notifyAudio(bool withHits) {
  if (alive && documents.audio) emit(OV_MEDIA_NOTIFICATION_AUDIO, documents.audio(*this, withHits));
}

void MediaState::startTimer() {
  // Stopping first leaves a single timer, and lets a repeated call pick up a changed fastRefresh.
  stopTimer();
  if (!alive || subscriptions.empty()) return;
  // The state owns the timer, so a strong pointer here would form a cycle and keep both alive. The
  // pointer locked for a tick holds the state until that tick returns, even if a callback destroys
  // the facade.
  timer_ = std::make_unique<exec::Timer>(*main_, [weak = weak_from_this()] {
    if (auto state = weak.lock()) state->tick();
  });
  const auto interval = fastRefresh ? kFastRefreshInterval : kRefreshInterval;
  timer_->start(interval, interval);
}

void MediaState::stopTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

void MediaState::tick() {
  if (!alive || renderer.expired()) return;
  notifyAudio(true);
  const double now = clock_->now();
  // nextSlowNotification starts at 0, so the slow documents go out on the first tick once the
  // clock is at or past 0.
  if (now < nextSlowNotification) return;
  nextSlowNotification = now + kSlowNotificationSeconds;
  for (const std::uint32_t kind :
       {OV_MEDIA_NOTIFICATION_LIVE, OV_MEDIA_NOTIFICATION_OUTPUT, OV_MEDIA_NOTIFICATION_RECORDING}) {
    // Each notify tests alive again, so a callback that ends the facade in the middle of this loop
    // silences the remaining kinds.
    notify(kind);
  }
}

void invalidateMediaState(const std::shared_ptr<MediaState>& state) {
  if (!state || !state->alive) return;
  // Cleared before anything is torn down, so whatever calls back in from here on finds an ended
  // state and a second call returns at once.
  state->alive = false;
  state->stopTimer();
  // Clearing the list alone would not stop an emit that is walking its own copy; the flag does.
  for (const auto& subscription : state->subscriptions) subscription->active = false;
  state->subscriptions.clear();
  // The callbacks hold the state strongly, so dropping them also releases the renderer's share of
  // it. A renderer already gone took its callbacks with it.
  if (auto renderer = state->renderer.lock()) {
    renderer->onAudioChanged = nullptr;
    renderer->onLiveSourceEnded = nullptr;
    renderer->onSourceBEnded = nullptr;
    renderer->onOutputsChanged = nullptr;
    renderer->onRecordingFailed = nullptr;
    renderer->onRecordingChanged = nullptr;
    renderer->onTransportSeek = nullptr;
  }
}

std::optional<std::string> mediaAudioDeviceUID(const ov_host_handle& host) {
  return host.mediaState ? host.mediaState->audioDeviceUID : std::nullopt;
}

void mediaClearSourceB(ov_host_handle& host) {
  if (!host.mediaState) return;
  // Makes a pending camera answer for Source B stale: one asked as request 4 finds the counter at
  // 5 and cameraAnswered drops it.
  ++host.mediaState->startRequests[1];
  host.mediaState->liveSources[1].reset();
}

void mediaClearHitBaseline(ov_host_handle& host) {
  if (host.mediaState && host.mediaState->alive) host.mediaState->baselineRequest = false;
}

void mediaNoteSourceReplaced(ov_host_handle& host) {
  if (!host.mediaState || !host.mediaState->alive) return;
  // The main input was replaced, so a camera answer still pending for slot 0 must not start over
  // the new source.
  ++host.mediaState->startRequests[0];
  // A recording runs on across loads; what it reports must stay readable.
  const auto renderer = host.mediaState->renderer.lock();
  if (renderer && (renderer->isRecording() || renderer->recordingFinishing())) return;
  // Reached with no recording running or finishing, so the path and error belong to an earlier
  // one.
  host.mediaState->recordingPath.reset();
  host.mediaState->recordingError.reset();
}

MediaState* checkedMedia(ov_media* media) {
  // The result is borrowed from the handle and does not hold the renderer; callers lock the
  // renderer themselves when they need it.
  if (media == nullptr || !media->state || !media->state->alive || media->state->renderer.expired()) return nullptr;
  return media->state.get();
}

ov_status failDeadMedia() { return fail(OV_STATUS_INVALID_ARGUMENT, "media or its host is no longer alive"); }

namespace {

// The renderer reports changes to the facade through these; each does nothing
// once the state has ended.
void installRendererCallbacks(ov_host_handle* host, const std::shared_ptr<MediaState>& state,
                              preview::OVLPreviewRenderer& renderer) {
  renderer.onTransportSeek = [host, state](double seconds) {
    if (state->alive) ov_host_transport_seek(host, seconds);
  };
  // No alive test is needed here, as notifyAudio makes it. The hits are left out; the timer's
  // ticks ask for them.
  renderer.onAudioChanged = [state] { state->notifyAudio(false); };
  renderer.onLiveSourceEnded = [state](const std::string& message) {
    if (!state->alive) return;
    // Stored before notifying, because the live document is built inside notify and reads the
    // message from the state.
    state->endedMessages[0] = message;
    state->notify(OV_MEDIA_NOTIFICATION_LIVE);
  };
  renderer.onSourceBEnded = [state](const std::string& message) {
    if (!state->alive) return;
    state->endedMessages[1] = message;
    state->notify(OV_MEDIA_NOTIFICATION_LIVE);
  };
  renderer.onOutputsChanged = [state] { state->notify(OV_MEDIA_NOTIFICATION_OUTPUT); };
  // A recording outlives loads and source changes, so its report counts
  // whatever was loaded meanwhile.
  renderer.onRecordingFailed = [state](const Error& error) {
    if (!state->alive) return;
    state->recordingError = error.message;
    state->recordingPath.reset();
    state->notify(OV_MEDIA_NOTIFICATION_RECORDING);
  };
  renderer.onRecordingChanged = [state](bool stopping, const std::filesystem::path& file,
                                        const std::optional<Error>& error) {
    if (!state->alive) return;
    // While stopping is true the path and error keep their values, and subscribers just get a
    // fresh document.
    if (!stopping) {
      state->recordingPath = file.empty() ? std::nullopt : std::optional(file.string());
      state->recordingError = error ? std::optional(error->message) : std::nullopt;
    }
    state->notify(OV_MEDIA_NOTIFICATION_RECORDING);
  };
}

ov_status createMedia(ov_host_handle* host, ov_media** out) {
  if (host == nullptr || out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "host/out is NULL");
  *out = nullptr;
  // A host has one living facade at a time. An ended state may still sit in mediaState; it does
  // not block a new facade and is replaced below.
  if (host->mediaState && host->mediaState->alive) {
    return fail(OV_STATUS_BUSY, "host already has a media facade");
  }
  auto state = std::make_shared<MediaState>(host->renderer, host->mediaSlot, host->thumbnailSource, exec::mainQueue(),
                                            media::hostClock());
  // Set before the renderer's callbacks are installed, since a notification without its builder is
  // silently not sent.
  state->documents = mediaDocuments();
  // Allocated before the host or the renderer is touched, so running out of memory here leaves
  // both as they were.
  auto handle = std::make_unique<ov_media>(ov_media{state});
  installRendererCallbacks(host, state, *host->renderer);
  host->mediaState = state;
  *out = handle.release();
  return OV_STATUS_OK;
}

ov_status subscribe(ov_media* media, ov_media_notification_fn fn, void* ctx, ov_media_subscription** out) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr || fn == nullptr || out == nullptr) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "invalid subscription");
  }
  *out = nullptr;
  // Shared by the handle, the state's list and the copies emit makes, so cancelling through the
  // handle is seen by all of them.
  auto subscription = std::make_shared<Subscription>(Subscription{true, fn, ctx});
  auto handle = std::make_unique<ov_media_subscription>(ov_media_subscription{subscription, media->state});
  state->subscriptions.push_back(subscription);
  // The timer runs while somebody is subscribed. A second subscriber joins the running timer and
  // does not reset its rhythm.
  if (!state->timerRunning()) state->startTimer();
  *out = handle.release();
  return OV_STATUS_OK;
}

}  // namespace
}  // namespace orvelune::capi

extern "C" {

OV_CAPI_EXPORT ov_status ov_media_create(ov_host_handle* host, ov_media** out) {
  return orvelune::capi::guarded([&] { return orvelune::capi::createMedia(host, out); });
}

OV_CAPI_EXPORT void ov_media_destroy(ov_media* media) {
  if (media == nullptr) return;
  orvelune::capi::guarded([&] {
    // The host and the renderer's callbacks also hold the state, so deleting the handle alone
    // would leave it alive and its timer running.
    orvelune::capi::invalidateMediaState(media->state);
    delete media;
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_media_subscribe(ov_media* media, ov_media_notification_fn fn, void* ctx,
                                            ov_media_subscription** out) {
  return orvelune::capi::guarded([&] { return orvelune::capi::subscribe(media, fn, ctx, out); });
}

OV_CAPI_EXPORT ov_status ov_media_cancel(ov_media_subscription* subscription) {
  using namespace orvelune::capi;
  return guarded([&]() -> ov_status {
    if (subscription == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "subscription is NULL");
    // Cleared first, so an emit in progress skips this subscription even though its copy still
    // holds it.
    subscription->subscription->active = false;
    if (auto state = subscription->state.lock()) {
      // Finds nothing when the facade has already ended and cleared its list, which does no harm.
      std::erase(state->subscriptions, subscription->subscription);
      // The last subscriber takes the timer along; the next subscribe starts it again.
      if (state->subscriptions.empty()) state->stopTimer();
    }
    delete subscription;
    return OV_STATUS_OK;
  });
}

}  // extern "C"
