/*
 * Turns a movie player's callbacks into media events for the host and brings seeks to rest on the
 * newest target. Callbacks arrive on the player's thread and are handed to the main queue, where
 * they do nothing once the source is no longer alive. For a movie LOADED goes out before READY,
 * and READY also needs a picture in the renderer. When a player seek lands, its target is compared
 * with the current one: a newer target is sought next, otherwise the seek settles and SEEKED is
 * sent.
 */
#include "media_source.h"

#include <cmath>

#include "orvelune/media/video_source.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::capi {

namespace {
// How close the clock must come to a seek's target for the seek to settle on
// its own; further off, the parked hit seek settles it.
constexpr double kSettledSeconds = 0.5;
// Asks the player for a time report about four times a second; each becomes a TICK.
constexpr double kTickSeconds = 0.25;
}  // namespace

// Size and picture fields stay zero when the renderer is gone. Duration and frame rate hold what
// the source knows so far, which for a movie is filled in just before LOADED.
ov_media_info MediaSource::info() const {
  ov_media_info record{};
  record.size = sizeof(ov_media_info);
  record.kind = kind;
  record.duration = duration;
  record.frame_rate = frameRate;
  record.generation = generation;
  if (auto shown = renderer.lock()) {
    const preview::PixelSize size = shown->imageSize();
    record.width = size.width;
    record.height = size.height;
    record.hdr = shown->sourceIsHDR() ? 1 : 0;
  }
  return record;
}

void MediaSource::emit(std::uint32_t eventKind, bool finished) {
  if (!alive) return;
  ov_media_event event{};
  event.size = sizeof(ov_media_event);
  event.kind = eventKind;
  event.info = info();
  if (auto movie = player.lock()) {
    const double time = movie->player().currentTime();
    // Hosts get a finite time that is not negative: NaN, infinity and values below zero become 0.
    event.time = std::isfinite(time) && time > 0 ? time : 0;
    event.playing = movie->player().rate() != 0 ? 1 : 0;
  }
  event.seeking = seekInFlight ? 1 : 0;
  event.finished = finished ? 1 : 0;
  listeners->deliver(&event);
}

void MediaSource::emitReadyIfShown() {
  // A movie's first picture can be on screen before the player has told its
  // duration; its READY waits for LOADED, so that it carries them.
  if (!alive || readySent || (kind == OV_MEDIA_MOVIE && !loadedSent)) return;
  auto shown = renderer.lock();
  if (!shown || shown->imageSize().width < 1) return;
  // Set before the event goes out, so a listener that leads back here during delivery does not
  // cause a second READY.
  readySent = true;
  emit(OV_MEDIA_EVENT_READY);
}

// The task holds a strong reference, so the source still exists when it runs. The flag is read at
// that moment rather than when the task is queued.
void MediaSource::onMain(std::function<void(MediaSource&)> task) {
  main->async([self = shared_from_this(), task = std::move(task)] {
    if (self->alive) task(*self);
  });
}

void MediaSource::observeMovie() {
  auto movie = player.lock();
  if (!movie) return;
  media::MediaPlayer& moviePlayer = movie->player();
  // The player calls these on its own thread.
  auto self = shared_from_this();
  observers.push_back(moviePlayer.addPeriodicObserver(kTickSeconds, [self](double) {
    self->onMain([](MediaSource& source) {
      source.emitReadyIfShown();
      source.emit(OV_MEDIA_EVENT_TICK);
    });
  }));
  observers.push_back(moviePlayer.addEndObserver(
      [self] { self->onMain([](MediaSource& source) { source.emit(OV_MEDIA_EVENT_ENDED); }); }));
  observers.push_back(moviePlayer.addRateObserver(
      [self](double) { self->onMain([](MediaSource& source) { source.emit(OV_MEDIA_EVENT_RATE_CHANGED); }); }));
  // Duration and rate are read in the player's callback and carried over as plain values. A movie
  // without a video track still gets its LOADED, with frame rate 0.
  moviePlayer.loadVideoTrack([self, known = &moviePlayer](std::optional<media::VideoTrackInfo> track) {
    const double seconds = known->duration();
    const double rate = track ? track->nominalFrameRate : 0;
    self->onMain([seconds, rate](MediaSource& source) {
      source.duration = std::isfinite(seconds) ? seconds : 0;
      source.frameRate = std::isfinite(rate) ? rate : 0;
      source.loadedSent = true;
      source.emit(OV_MEDIA_EVENT_LOADED);
      source.emitReadyIfShown();
    });
  });
}

void MediaSource::stopObserving() {
  // Cleared first, so tasks already queued find the source stopped even though their observers had
  // fired before removal.
  alive = false;
  if (auto movie = player.lock()) {
    for (const auto id : observers) movie->player().removeObserver(id);
  }
  observers.clear();
}

void MediaSource::seekToChaseTime() {
  auto movie = player.lock();
  if (!movie || renderer.expired()) return;
  seekInFlight = true;
  playerSeekOutstanding = true;
  // A copy, because chaseTicks may move on while the player is seeking; 900 ticks mean 1.5
  // seconds.
  const std::int64_t sought = chaseTicks;
  movie->player().seek(double(sought) / double(kChaseTimescale),
                       [self = shared_from_this(), sought](bool) {
                         self->main->async([self, sought] { self->seekLanded(sought); });
                       });
}

void MediaSource::seekLanded(std::int64_t sought) {
  if (!alive) return;
  playerSeekOutstanding = false;
  // If 600 was sought and the target is now 900, the player seeks again and no SEEKED is sent for
  // 600.
  if (chaseTicks != sought) {
    seekToChaseTime();
    return;
  }
  auto shown = renderer.lock();
  if (!seekInFlight || !shown) return;
  // When nothing could be parked and hits still wait for a movie frame, the seek stays in flight
  // instead of settling here.
  if (!shown->pullAndParkMovieHitSeek() && shown->performHitsAwaitingMovieFrame()) return;
  // Parking just now may have settled the seek already.
  if (!seekInFlight) return;
  const double clock = shown->clockSeconds();
  const double target = double(chaseTicks) / double(kChaseTimescale);
  // For a target of 1.5 s, a clock at 1.2 settles and one at 0.9 does not. The flag is cleared
  // before the event, which therefore says that no seek is running.
  if (std::isfinite(clock) && std::isfinite(target) && std::abs(clock - target) <= kSettledSeconds) {
    seekInFlight = false;
    shown->resetFeedback();
    emit(OV_MEDIA_EVENT_SEEKED, true);
  }
}

}  // namespace orvelune::capi
