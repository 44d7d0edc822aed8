// The performance tick, 120 times a second while a performance runs: the
// beat clock, glides, pads waiting for their grid line, glitch releases,
// loop wraps and the automatic sequence advance.
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

constexpr double kPendingLead = 0.004;     // beats before its grid line a waiting pad fires
constexpr double kTakeRewindSlack = 0.05;  // seconds the position may step back within a take

}  // namespace

void Model::tick_perform() {
  stop_take_if_routing_changed();
  update_perform_pause();
  if (workspace() == Workspace::Arrange && !perform.program_held && !perform.recording && !perform.pad_edit)
    apply_timeline_picture();

  if (perform.recording) {
    const double p = perform_position();
    const auto loop = active_loop_range();
    const bool follows_position = media.kind == ov_host::MediaKind::Movie || state.session.audio_source == "file";
    if (follows_position && p < perform.take_time - kTakeRewindSlack)
      end_take(loop ? std::optional(loop->second) : std::nullopt);
    if (loop && p >= loop->second) end_take(loop->second);
    if (perform.recording) perform.take_time = current_take_time();
  }

  wrap_loop();

  const double now = clock->now();
  if (clock_paused()) {
    perform.beat_index = static_cast<std::int64_t>(std::floor(perform.beat(now)));
    if (perform.glitch_release) {
      perform.glitch_release.reset();
      set_glitch_hold(false);
    }
    perform.hits_gate = true;
    return;
  }

  if (auto heard = host->audio_state(); !heard) {
    set_problem(heard.error().message);
  } else if (audio_route_matches(*heard)) {
    follow_heard_tempo(heard->detected_tempo.value_or(ov_host::DetectedTempo{}));
  }

  const double b = perform.beat(now);
  perform.beat_index = static_cast<std::int64_t>(std::floor(b));
  advance_glide();
  if (perform.pending_launch && b >= perform.pending_launch->beat - kPendingLead)
    fire_pad(perform.pending_launch->cue, std::nullopt);
  if (perform.glitch_release && b >= *perform.glitch_release) {
    perform.glitch_release.reset();
    set_glitch_hold(false);
  }
  advance_sequence(b);
}

void Model::wrap_loop() {
  const double p = perform_position();
  const double previous = std::exchange(perform.last_position, p);
  const auto loop = active_loop_range();
  if (!loop || perform.scrub) {
    perform.loop_wrapped = false;
    return;
  }
  const auto [start, end] = *loop;
  if (media.kind == ov_host::MediaKind::Movie) {
    if (!transport || !transport->playing || transport->seeking || p < end) return;
    end_take(end);
    end_performance_pass(p);
    awaiting_transport = true;  // playback resumes once the seek lands
    if (auto sought = try_seek(start); !sought) set_problem(sought.error().message);
    return;
  }
  if (!perform.song_playing) return;
  const double frame = media.frame_rate > 0 ? 1 / media.frame_rate : 1.0 / 30;
  if (perform.loop_wrapped) {
    if (p >= start - frame && p < end - frame) perform.loop_wrapped = false;
    return;
  }
  // The song may also have jumped back by itself at the loop's end.
  if (p < end && !(p < previous - frame && previous >= end - 2 * frame)) return;
  end_take(end);
  perform.hits_gate = true;
  perform.loop_wrapped = true;
  end_performance_pass(p);
  if (auto reset = host->reset_feedback(); !reset) set_problem(reset.error().message);
  if (auto sought = host->seek_audio_file(start); !sought) set_problem(sought.error().message);
}

void Model::advance_sequence(double b) {
  const double a = perform.advance_beats;
  const bool following = workspace() == Workspace::Arrange ? perform.recording && !perform.hold_in_take
                                                           : !perform.program_held;
  if (!following || perform.driver != perform_controller::AdvanceDriver::Beats || !(a > 0) ||
      perform.pending_launch || sequence_length() < 2 || !on_sequence()) {
    perform.next_advance.reset();
    return;
  }
  // A grid line less than a millionth of a beat ahead counts as passed.
  if (!perform.next_advance) {
    const double g = a * std::floor((b + 1e-6) / a + 1e-9);
    perform.next_advance = (b + 1e-6) - g <= 0 ? g : g + a;
    return;
  }
  const double due = *perform.next_advance;
  if (b < due) return;
  // Missed intervals are skipped, not replayed.
  perform.next_advance = due + a * (std::floor((b - due) / a) + 1);
  next_step(+1);
}

}  // namespace ov_model::model
