// What the performance plays against: whether the media plays and where it
// is, the beat clock stopping and resuming with it, and ending a take.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
bool Model::media_plays() const {
  if (media.kind == ov_host::MediaKind::Movie) return transport && transport->playing;
  return state.session.audio_source == "file" && perform.song_playing;
}

bool Model::transport_runs() const {
  // A live picture or a still runs on its own unless the song sets the pace.
  return media_plays() || (media.kind != ov_host::MediaKind::Movie && state.session.audio_source != "file");
}

double Model::perform_position() const {
  if (media.kind == ov_host::MediaKind::Movie) return transport ? std::max(transport->time, 0.0) : 0;
  return std::max(perform.playhead, 0.0);
}

bool Model::audio_route_matches(const ov_host::AudioState& heard) const {
  if (ov_host::audio_source_text(heard.source) != state.session.audio_source) return false;
  const auto& heard_song = heard.song.path;
  if (state.song) {
    if (!heard_song || heard_song->compare(*state.song) != 0) return false;
  } else if (heard_song) {
    return false;
  }
  return heard.source != ov_host::AudioSource::Movie || heard.media_generation == media.generation;
}

void Model::set_tempo(double bpm) { perform.set_tempo(bpm, clock->now()); }

void Model::end_take(std::optional<double> end_time) {
  if (!perform.recording) return;
  finish_take(end_time);
  promote_reviewable_take();
  schedule_session_autosave();
}

void Model::update_perform_pause() {
  const double now = clock->now();
  const bool running = !clock_paused();
  if (running && perform.frozen_at) {
    const double frozen = *perform.frozen_at;
    const double paused = now - frozen;
    perform.anchor_time += paused;
    perform.take_paused_total += paused;
    perform.hits_gate = true;
    perform.last_heard_beat.reset();
    if (perform.glide) perform.glide->start += std::max(now - std::max(frozen, perform.glide->start), 0.0);
    perform.frozen_at.reset();
  } else if (!running && !perform.frozen_at) {
    perform.frozen_at = now;
    end_take(std::nullopt);
    end_performance_pass(eval_state->last_evaluated_time.load(std::memory_order_relaxed));
  }
}

}  // namespace ov_model::model
