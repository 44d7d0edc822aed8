// The sound analysis reporting in: an event still about the current route
// updates the controller's view of the sound, runs a song seek that waited for
// the song, passes its hits on and ticks the performance once.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// A NaN fails the comparison and becomes 0, where `std::max(x, 0.0)` would let it through.
double at_least_zero(double x) { return x > 0 ? x : 0; }

}  // namespace

// The event only prompts the update: the state is read anew from the host and must match the route
// as well. Only the hits are taken from the event itself.
void Model::perform_audio_event(const ov_host::AudioEvent& event) {
  if (!audio_route_matches(event.state)) return;
  auto heard = host->audio_state();
  if (!heard) {
    set_problem(heard.error().message);
    return;
  }
  const ov_host::AudioState& current = *heard;
  if (!audio_route_matches(current) || current.hits_gated) return;
  // Hits count only if they belong to the device and hit generation the host reports now.
  const bool is_current =
      event.state.device_uid == current.device_uid && event.state.hit_generation == current.hit_generation;
  const bool unchanged = current == perform.audio_state && !perform.audio_state.hits_gated;

  // The tuple holds copies, so `before` keeps the old values. A glide is compared by presence
  // alone, so its progress by itself raises nothing here.
  const auto remembered = [this] {
    return std::tuple(perform.bpm, perform.beat_anchor, perform.anchor_time, perform.beat_index,
                      perform.pending_launch ? std::optional(perform.pending_launch->beat) : std::nullopt,
                      perform.current_step, perform.program_held, perform.recording, perform.clock_paused,
                      perform.glide.has_value(), perform.playhead, look_index, base_values, macros);
  };
  const auto before = remembered();
  const double playhead_before = perform.playhead;

  perform.audio_state = current;
  stop_take_if_routing_changed();
  // The song's player position is the playhead without a movie.
  perform.playhead = at_least_zero(current.song.time);
  perform.song_duration = at_least_zero(current.song.duration);
  perform.song_ready = current.song.ready;
  perform.song_playing = current.song.playing;

  // The waiting seek is taken out first and put back only while its own song is still loading.
  // Another song or source drops it.
  if (auto pending = std::exchange(perform.pending_song_seek, std::nullopt)) {
    const auto& song = current.song;
    if (current.source == ov_host::AudioSource::File && song.path && *song.path == pending->song) {
      if (song.ready && song.duration > 0) {
        const double song_in = state.session.song_in;
        const double song_out = state.session.song_out;
        // The out point counts only when it lies after the in point. In a 100 s song with in at 20
        // and out at 80, a seek to 95 lands on 80; with out at 0 the end is 100.
        const double end = song_out > song_in ? std::min(song_out, song.duration) : song.duration;
        // `std::clamp` needs its low bound no higher than its high one, so an in point past the
        // end is brought down to it.
        const double t = std::clamp(pending->time, std::min(song_in, end), end);
        if (auto sought = host->seek_audio_file(t); !sought) {
          set_problem(sought.error().message);
        } else {
          perform.playhead = t;
          state.session.playhead = t;
        }
        // Playback is stopped even if the seek failed.
        if (auto stopped = host->set_audio_file_playing(false); !stopped) {
          set_problem(stopped.error().message);
        } else {
          perform.song_playing = false;
        }
      } else {
        perform.pending_song_seek = std::move(pending);
      }
    }
  }

  if (is_current) {
    perform_controller::Intent hits{perform_controller::intent::SoundHits{event.hits}};
    apply_perform(hits);
  }
  stop_take_if_routing_changed();
  tick_perform();
  // Read after the tick, so the session stores the playhead the tick left behind.
  if (current.source == ov_host::AudioSource::File) state.session.playhead = perform.playhead;

  if (!unchanged || remembered() != before) raise(changes::PERFORMANCE);
  if (perform.playhead != playhead_before) raise(changes::TRANSPORT);
}

}  // namespace ov_model::model
