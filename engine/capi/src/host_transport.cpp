// The loaded movie's transport: play, pause, frame steps, the state record,
// and the chasing seek that scrubbing sends many of: one player seek is
// outstanding at a time and only the newest target is sought next.
#include <algorithm>
#include <cmath>

#include "boundary.h"
#include "host.h"
#include "orvelune/media/video_source.h"

namespace orvelune::capi {
namespace {

ov_status noMovie() { return fail(OV_STATUS_NOT_FOUND, "no movie is loaded"); }

// The pointer is borrowed from the renderer's video and null without a movie. Fetch it anew in
// each call, since a load or a clear can replace the video.
media::MediaPlayer* moviePlayer(ov_host_handle& host) {
  const auto& video = host.renderer->video();
  return video ? &video->player() : nullptr;
}

// Adds the movie test to withHost, so the body can count on both a host and a player.
template <class Body>
ov_status withPlayer(ov_host_handle* host, Body&& body) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    media::MediaPlayer* player = moviePlayer(h);
    if (player == nullptr) return noMovie();
    return body(h, *player);
  });
}

ov_status seek(ov_host_handle& host, double seconds) {
  if (!std::isfinite(seconds)) return fail(OV_STATUS_INVALID_ARGUMENT, "seek time must be finite");
  const std::shared_ptr<MediaSource> source = host.mediaSlot->source;
  if (moviePlayer(host) == nullptr || !source) return noMovie();
  double target = seconds;
  // A duration of 0 means the length is not known, so only the lower bound holds. With a duration
  // of 10, a target of 12 becomes 10 and -3 becomes 0.
  if (source->duration > 0) {
    target = std::clamp(target, 0.0, source->duration);
  } else if (target < 0) {
    target = 0;
  }
  // Whole ticks make targets comparable. With 600 ticks a second, 1.0 and 1.0004 both give 600 and
  // count as the same target.
  const auto ticks = static_cast<std::int64_t>(std::llround(target * double(kChaseTimescale)));
  // The player is already on its way to this tick. Once that seek is over, the same target is
  // sought again.
  if (source->playerSeekOutstanding && ticks == source->chaseTicks) return OV_STATUS_OK;
  // Armed before the player can be asked, and with the rounded time, so that the renderer waits
  // for the same moment the player is sent to.
  host.renderer->armMovieHitSeek(double(ticks) / double(kChaseTimescale));
  source->chaseTicks = ticks;
  // While a seek is under way only chaseTicks changes. Targets of 1, 2 and 3 seconds arriving
  // meanwhile leave just 3 to be sought.
  if (!source->playerSeekOutstanding) source->seekToChaseTime();
  return OV_STATUS_OK;
}

ov_status step(ov_host_handle& host, media::MediaPlayer& player, std::int32_t frames) {
  // Paused first so that the time read below stands still. The movie stays paused after the step.
  player.pause();
  // Frames of the movie's nominal rate, counted from the one on show.
  const double rate = host.renderer->video()->frameRate();
  // The small addition catches a product just short of a whole frame: 2.9999999 counts as frame 3,
  // not 2. At 30 frames a second and 0.1 s, a step of 1 seeks to 4/30 s, and a step of -5 gives
  // -2/30, which is raised to 0.
  const double shown = std::floor(player.currentTime() * rate + 1e-6);
  double target = (shown + double(frames)) / rate;
  const double duration = player.duration();
  // An unknown duration may not be finite and then sets no upper limit.
  if (std::isfinite(duration)) target = std::min(target, duration);
  player.seek(std::max(target, 0.0));
  return OV_STATUS_OK;
}

ov_status transportState(ov_host_handle& host, ov_transport_state* out) {
  if (out == nullptr || out->size < sizeof(ov_transport_state)) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "out must be an ov_transport_state");
  }
  media::MediaPlayer* player = moviePlayer(host);
  const std::shared_ptr<MediaSource>& source = host.mediaSlot->source;
  // Refused before the first write, so the caller's record is untouched when no movie is loaded.
  if (player == nullptr || !source) return noMovie();
  const double time = player->currentTime();
  out->size = sizeof(ov_transport_state);
  out->playing = player->rate() != 0 ? 1 : 0;
  out->seeking = source->seekInFlight ? 1 : 0;
  // A time that is NaN, infinite or negative is reported as 0.
  out->time = std::isfinite(time) && time > 0 ? time : 0;
  out->duration = source->duration;
  out->frame_rate = source->frameRate;
  return OV_STATUS_OK;
}

}  // namespace
}  // namespace orvelune::capi

using namespace orvelune::capi;
using orvelune::media::MediaPlayer;

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_transport_play(ov_host_handle* host) {
  return withPlayer(host, [](ov_host_handle&, MediaPlayer& player) {
    player.play();
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_transport_pause(ov_host_handle* host) {
  return withPlayer(host, [](ov_host_handle&, MediaPlayer& player) {
    player.pause();
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_transport_seek(ov_host_handle* host, double seconds) {
  return withHost(host, [&](ov_host_handle& h) { return seek(h, seconds); });
}

OV_CAPI_EXPORT ov_status ov_host_transport_step(ov_host_handle* host, int32_t frames) {
  return withPlayer(host, [&](ov_host_handle& h, MediaPlayer& player) { return step(h, player, frames); });
}

OV_CAPI_EXPORT ov_status ov_host_transport_state(ov_host_handle* host, ov_transport_state* out) {
  return withHost(host, [&](ov_host_handle& h) { return transportState(h, out); });
}

}  // extern "C"
