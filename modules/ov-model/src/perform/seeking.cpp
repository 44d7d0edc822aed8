// Moving the performance's playhead: a click seeks, a drag scrubs and resumes
// playback afterwards when it played before.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// Going back further than this ends the recorded pass; less is a nudge.
constexpr double kPassRewind = 0.25;

}  // namespace

// A time that is not finite is ignored before any state changes. Every other seek ends the running
// take, since its clock could not follow the jump.
void Model::seek_perform(double t) {
  if (!std::isfinite(t)) return;
  perform.pending_song_seek.reset();
  perform.loop_wrapped = false;
  perform.last_position = t;
  end_take(std::nullopt);
  perform.hits_gate = true;
  if (media.kind == ov_host::MediaKind::Movie) {
    seek(t);
  } else {
    const double p = std::max(perform.playhead, 0.0);
    // With the playhead at 10, a seek to 9.8 keeps the pass and one to 9.7 ends it. The pass
    // closes at the old position, so this has to happen before the playhead moves.
    if (t < p - kPassRewind) end_performance_pass(p);
    const double clamped = std::clamp(t, 0.0, timeline_length());
    if (auto reset = host->reset_feedback(); !reset) set_problem(reset.error().message);
    // The playhead moves only once the host has accepted the seek; after a failure it still tells
    // where the song is.
    if (auto sought = host->seek_audio_file(clamped); !sought) {
      set_problem(sought.error().message);
    } else {
      perform.playhead = clamped;
      state.session.playhead = clamped;
      raise(changes::TRANSPORT);
    }
  }
  if (state.session.perform_document && workspace() == Workspace::Arrange && !perform.program_held &&
      !perform.recording && !perform.pad_edit)
    apply_timeline_picture();
}

// Position and play state are saved before playback stops, because stopping overwrites them. A
// second call during the same drag keeps the first origin.
void Model::begin_scrub() {
  if (perform.scrub) return;
  if (media.kind == ov_host::MediaKind::Movie) {
    perform.scrub = perform_controller::Scrub{transport ? std::max(transport->time, 0.0) : 0,
                                             transport && transport->playing};
  } else {
    perform.scrub = perform_controller::Scrub{std::max(perform.playhead, 0.0), perform.song_playing};
  }
  end_take(std::nullopt);
  if (media.kind == ov_host::MediaKind::Movie) {
    pause();
  } else if (auto stopped = host->set_audio_file_playing(false); !stopped) {
    set_problem(stopped.error().message);
  } else {
    perform.song_playing = false;
  }
}

void Model::end_scrub(bool return_to_origin) {
  // Taking the scrub out first makes a second call harmless and lets seek_perform run with no
  // scrub open.
  const auto scrub = std::exchange(perform.scrub, std::nullopt);
  if (!scrub) return;
  if (return_to_origin) seek_perform(scrub->origin);
  if (media.kind == ov_host::MediaKind::Movie) {
    if (scrub->was_playing) {
      // A seek in flight resumes playback once it lands.
      awaiting_transport = true;
      if (!transport || !transport->seeking) {
        // Playback was paused by begin_scrub, so the toggle starts it again.
        toggle_play();
        awaiting_transport = false;
      }
    }
    perform.hits_gate = true;
    perform.last_position = transport ? std::max(transport->time, 0.0) : 0;
    return;
  }
  if (auto played = host->set_audio_file_playing(scrub->was_playing); !played) {
    set_problem(played.error().message);
  } else {
    perform.song_playing = scrub->was_playing;
  }
  perform.hits_gate = true;
  // The position is taken over here so that the jump made by the drag is not later measured as
  // playback.
  perform.last_position = std::max(perform.playhead, 0.0);
}

}  // namespace ov_model::model
