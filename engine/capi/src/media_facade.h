// The media facade's shared state: what the facade functions of the sound,
// live, output and recording families keep between calls, the subscribers
// their documents are pushed to, and the refresh timer that pushes them.
// Held by the facade handle, the host and every renderer callback; once not
// alive it answers nothing and sends nothing.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/exec/timer.h"
#include "orvelune/live/live_source_info.h"
#include "orvelune/media/media_player.h"
#include "orvelune/ov_capi.h"

struct ov_host_handle;
namespace orvelune::preview {
class OVLPreviewRenderer;
}

namespace orvelune::capi {

struct MediaSlot;
struct ThumbnailSourceState;
class MediaState;

// The documents the facade pushes. Each is built by the family that owns the
// document; a kind without a builder is not sent.
struct MediaDocuments {
  std::function<nlohmann::json(MediaState&, bool withHits)> audio;
  std::function<nlohmann::json(MediaState&)> live;
  std::function<nlohmann::json(MediaState&)> output;
  std::function<nlohmann::json(MediaState&)> recording;
};
MediaDocuments mediaDocuments();
nlohmann::json audioStateDocument(MediaState& state, bool withHits);
nlohmann::json liveStateDocument(MediaState& state);

struct Subscription {
  bool active = true;
  ov_media_notification_fn fn = nullptr;
  void* ctx = nullptr;
};

class MediaState : public std::enable_shared_from_this<MediaState> {
 public:
  MediaState(std::weak_ptr<preview::OVLPreviewRenderer> renderer, std::shared_ptr<MediaSlot> mediaSlot,
             std::shared_ptr<ThumbnailSourceState> thumbnailSource, std::shared_ptr<exec::MainQueue> main,
             std::shared_ptr<const media::MediaClock> clock);
  ~MediaState();
  MediaState(const MediaState&) = delete;
  MediaState& operator=(const MediaState&) = delete;

  bool alive = true;
  std::weak_ptr<preview::OVLPreviewRenderer> renderer;
  std::optional<std::string> audioDeviceUID;
  std::vector<live::OVLLiveSourceInfo> screenSources;
  // Slot 0 the main input, slot 1 Source B.
  std::array<std::optional<live::OVLLiveSourceInfo>, 2> liveSources;
  std::shared_ptr<MediaSlot> mediaSlot;
  std::shared_ptr<ThumbnailSourceState> thumbnailSource;
  std::optional<std::vector<double>> analysisValues;
  double hitSensitivity = 0.5;
  double minimumHitGap = 0.2;
  bool baselineRequest = true;
  bool fastRefresh = false;
  std::array<std::optional<std::string>, 2> endedMessages;
  std::array<std::uint64_t, 2> startRequests{};
  std::optional<std::string> recordingError;
  std::optional<std::string> recordingPath;
  double nextSlowNotification = 0;
  std::vector<std::shared_ptr<Subscription>> subscriptions;
  MediaDocuments documents;

  // The generation of the loaded still or movie; 0 without one.
  std::uint64_t mediaGeneration() const;

  // Sends the document to every active subscriber, in order of
  // subscription. Only objects and arrays are sent; anything else, or a
  // document that cannot be written, leaves status 9 and the writer's text as
  // the calling thread's last error and reaches nobody.
  void emit(std::uint32_t kind, const nlohmann::json& document);
  // Builds the kind's document and sends it, when the kind has a builder.
  void notify(std::uint32_t kind);
  void notifyAudio(bool withHits);

  // (Re)starts the refresh timer at the current rate while alive and
  // subscribed to; stops it otherwise.
  void startTimer();
  void stopTimer();
  bool timerRunning() const { return timer_ != nullptr; }
  // One refresh: sound every tick, the slower documents at most every 0.25 s.
  void tick();

 private:
  std::shared_ptr<exec::MainQueue> main_;
  std::shared_ptr<const media::MediaClock> clock_;
  std::unique_ptr<exec::Timer> timer_;
};

// Ends the state: the timer stops, subscriptions end and the renderer's
// callbacks go. Nothing for none or an already ended state.
void invalidateMediaState(const std::shared_ptr<MediaState>& state);

// Services of the facade for the host's own functions.
std::optional<std::string> mediaAudioDeviceUID(const ov_host_handle& host);
void mediaClearSourceB(ov_host_handle& host);
void mediaClearHitBaseline(ov_host_handle& host);
void mediaNoteSourceReplaced(ov_host_handle& host);

// The state behind a facade handle when the handle, its state and the
// renderer are all still alive; else none, and the function refuses with
// "media or its host is no longer alive".
MediaState* checkedMedia(ov_media* media);
ov_status failDeadMedia();

}  // namespace orvelune::capi

struct ov_media {
  std::shared_ptr<orvelune::capi::MediaState> state;
};

// Refers to its facade weakly, so it can be cancelled after the facade or
// the host is gone.
struct ov_media_subscription {
  std::shared_ptr<orvelune::capi::Subscription> subscription;
  std::weak_ptr<orvelune::capi::MediaState> state;
};
