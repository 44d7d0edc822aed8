// The movie transport as the model drives it: play, pause, seek and step,
// and the loop range in force on the timeline.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// The timeline without a movie, a song or a take to measure it by.
constexpr double kDefaultTimeline = 8;

}  // namespace

// Pauses a playing movie through pause, which also closes a take or pass; otherwise starts it,
// rewinding first if it stands at its end.
void Model::toggle_play() {
  if (!transport) return;
  if (transport->playing) {
    pause();
    return;
  }
  // At the end, play starts again from the beginning.
  const double frame = transport->frame_rate > 0 ? 1 / transport->frame_rate : 1.0 / 30;
  // The end means within one frame of the duration. At 25 frames per second a frame is 0.04, so in
  // a 10 second movie a time of 9.97 is past 9.96 and play restarts at 0. An unknown rate counts
  // as 30.
  if (transport->duration > 0 && transport->time >= transport->duration - frame)
    if (auto sought = try_seek(0); !sought) set_problem(sought.error().message);
  if (auto played = host->play(); !played) {
    set_problem(played.error().message);
  } else if (transport) {
    transport->playing = true;
  }
}

// The take and the recorded pass end first, so the pass is closed at the performance time read
// before the host pauses. If the host refuses, the transport is read back from it rather than
// assumed to be stopped.
void Model::pause() {
  if (!transport) return;
  end_take(std::nullopt);
  end_current_pass();
  if (auto paused = host->pause(); paused) {
    transport->playing = false;
    awaiting_transport = false;
    return;
  } else {
    set_problem(paused.error().message);
  }
  if (auto now = host->transport_state(); !now) {
    set_problem(now.error().message);
  } else {
    transport = *now;
  }
}

// Without a transport, or for a time that is not finite, this does nothing and reports success.
// With a duration of 10, a seek to 12 lands on 10; with no known duration only the lower bound 0
// applies.
ov_host::HostResult<void> Model::try_seek(double t) {
  if (!transport || !std::isfinite(t)) return {};
  t = transport->duration > 0 ? std::clamp(t, 0.0, transport->duration) : std::max(t, 0.0);
  // Ended before the jump, so the pass closes at the time it was left and not at the seek target.
  end_take(std::nullopt);
  end_current_pass();
  auto sought = host->seek(t);
  if (sought && transport) {
    transport->time = t;
    transport->seeking = true;
  }
  return sought;
}

void Model::seek(double t) {
  if (auto sought = try_seek(t); !sought) set_problem(sought.error().message);
}

void Model::step_frames(std::int32_t frames) {
  if (!transport) return;
  pause();
  if (auto stepped = host->step_frames(frames); !stepped) {
    set_problem(stepped.error().message);
    return;
  }
  if (auto now = host->transport_state(); !now) {
    set_problem(now.error().message);
  } else if (*now) {
    // The new position comes from the host, since only a frame count was sent. An empty answer
    // keeps the last known transport.
    transport = *now;
  }
}

void Model::end_current_pass() {
  if (recording_pass) end_performance_pass(performance_time());
}

// A movie with no known duration is measured by its events: one at 12 gives 12 + 1 = 13, and none
// past 7 gives the default 8. Without a movie the song counts first, then the take with at least
// 0.1, so the length stays above 0.
double Model::timeline_length() const {
  const auto& document = state.session.perform_document;
  if (media.kind == ov_host::MediaKind::Movie) {
    if (transport && transport->duration > 0) return transport->duration;
    double length = kDefaultTimeline;
    if (document)
      for (const auto& event : document->events) length = std::max(length, event.time + 1);
    return length;
  }
  if (perform.song_duration > 0) return perform.song_duration;
  if (document && document->take) return std::max(document->take->duration, 0.1);
  return kDefaultTimeline;
}

// Gives the loop only where it can run: with a movie, or with sound from a file. The stored range
// is left unchanged; only the returned one is cut to the timeline.
std::optional<std::pair<double, double>> Model::active_loop_range() const {
  const auto& document = state.session.perform_document;
  if (!document || !document->loop_range || !document->loop_range->enabled) return std::nullopt;
  const bool movie = media.kind == ov_host::MediaKind::Movie;
  if (!movie && state.session.audio_source != "file") return std::nullopt;
  double start = document->loop_range->start;
  double end = document->loop_range->end;
  if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || !(start < end)) return std::nullopt;
  end = std::min(end, timeline_length());
  if (!movie) {
    // Only the part of the song that plays can loop.
    start = std::max(start, state.session.song_in);
    // An out point not after the in point sets no limit. With in 5 and out 15, a stored loop of 2
    // to 20 on a 30 second song becomes 5 to 15.
    if (state.session.song_out > state.session.song_in) end = std::min(end, state.session.song_out);
  }
  // Trimming can use up the range: a loop of 16 to 20 with the song out at 15 would run from 16 to
  // 15, so there is none.
  if (!(start < end)) return std::nullopt;
  return std::pair{start, end};
}

}  // namespace ov_model::model
