// Takes: one performance recorded against the movie, the song or the clock,
// kept for review and then promoted into the look timeline and the recorded
// moves.
#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include "ov_model/model/lane_recording.h"
#include "ov_model/model/model.h"
#include "ov_model/session/recorded_moves.h"
#include "validation.h"

namespace ov_model::perform_controller {

// Cut leaves the switch by its break and shares the last return with a value outside the
// enumerators, so either is written into an event as "cut".
std::string_view transition_name(Transition transition) {
  switch (transition) {
    case Transition::Glide: return "glide";
    case Transition::SyncKick: return "syncKick";
    case Transition::Glitch: return "glitch";
    case Transition::Cut: break;
  }
  return "cut";
}

}  // namespace ov_model::perform_controller

namespace ov_model::model {
namespace {

namespace render = ov_host::render;
using perform_controller::Transition;

// Counts distinct looks, not events, because a repeated look reuses its snapshot. The status text
// in record_take_snapshot spells out 256 as well, so the two must change together.
constexpr std::size_t kMaxSnapshots = 256;
constexpr double kSameTime = 1e-6;
// Seconds assumed as the timeline's length when neither the movie nor the song gives one.
constexpr double kDefaultTimeline = 8;
// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr double kReferenceEpoch = 978'307'200;

constexpr std::string_view kBusy = "Finish editing, rendering or recording before starting a performance";

// If stat fails, the asset still carries its path with size and date left at their defaults. That
// is enough for same_path, which looks at nothing else.
session::PerformTakeAsset take_asset(const std::filesystem::path& path) {
  session::PerformTakeAsset asset;
  asset.path = path.string();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return asset;
  asset.byte_count = static_cast<std::int64_t>(info.st_size);
  // Turns Unix time into seconds since 2001: 978'307'201 s and 500'000'000 ns become 1.5. Files
  // dated between 1970 and 2001 get a negative value, and those before 1970 get no date.
  if (info.st_mtim.tv_sec >= 0)
    asset.modified_at = static_cast<double>(info.st_mtim.tv_sec) - kReferenceEpoch + info.st_mtim.tv_nsec * 1e-9;
  return asset;
}

// Two absent files match, while one present and one absent do not. Size and date are ignored, so
// rewriting a file in place during a take does not count as a route change.
bool same_path(const std::optional<session::PerformTakeAsset>& asset, const std::optional<std::filesystem::path>& path) {
  if (!asset || !path) return !asset && !path;
  return std::filesystem::path(asset->path) == *path;
}

// Ids are left out on purpose: a stored snapshot gets a fresh id, so comparing ids would make
// every look distinct.
bool same_look(const session::Cue& a, const session::Cue& b) {
  return a.name == b.name && a.look_id == b.look_id && a.parameters == b.parameters && a.macros == b.macros &&
         a.modulation_targets == b.modulation_targets;
}

}  // namespace


// Returns the first reason that applies, or nothing when a take may start. It changes no state,
// and start_take shows the reason as its status.
std::optional<std::string> Model::start_take_unavailable_reason() const {
  const bool movie = media.kind == ov_host::MediaKind::Movie;
  const bool file = state.session.audio_source == "file";
  if (services.export_running || perform.recording || perform.pad_edit || is_recording()) return std::string(kBusy);
  if (sources.recording.recording) return "Stop the processed movie recording before recording a performance";
  if (file) {
    if (!state.song) return "Load a song before recording with File audio";
    if (!perform.song_ready || !(perform.song_duration > 0))
      return "Wait for the song to finish loading and analyzing before recording";
  }
  if (state.session.perform_document && workspace() == Workspace::Arrange && !movie && !file)
    return "Load a movie or song before recording on Timeline";
  if (movie) {
    if (!transport || !(transport->duration > 0)) return "Wait for the movie to finish loading";
    if (transport->seeking) return "Wait for the playhead to settle before recording";
    // A movie without a known frame rate is treated as 30 frames a second. At 25 frames a second a
    // 10 s movie has frames of 0.04 s, so the playhead must lie before 9.96 s.
    const double frame = transport->frame_rate > 0 ? 1 / transport->frame_rate : 1.0 / 30;
    if (transport->duration - frame <= std::max(transport->time, 0.0))
      return "Move the playhead before the movie's last frame to record a performance";
  }
  if (const auto loop = active_loop_range()) {
    const double p = movie ? std::max(transport ? transport->time : 0, 0.0) : std::max(perform.playhead, 0.0);
    // The loop's end is exclusive: with a loop from 4 to 8 s, 4 is accepted and 8 refused.
    // tick_perform ends a take as soon as the position reaches the end, so one started there would
    // stop at once.
    if (!(p >= loop->first && p < loop->second)) return "Move the playhead inside the loop range before recording";
  }
  return std::nullopt;
}

void Model::start_take(bool replace) {
  if (auto reason = start_take_unavailable_reason()) {
    status.status = std::move(*reason);
    return;
  }
  // A take still waiting for review is overwritten only when the caller passes replace.
  if (document_mut().take && !replace) {
    status.status = "Review or discard the previous set before recording another performance";
    return;
  }
  structural_undo("take-start");
  performance_armed = false;
  if (workspace() == Workspace::Arrange) {
    // In Arrange the program gets held for the length of the recording, so program_held no longer
    // tells whether the sequence may run. hold_in_take answers that instead, here and in
    // advance_sequence, and starts out false.
    perform.hold_in_take = false;
    if (!perform.program_held) hold_program();
  } else {
    perform.hold_in_take = perform.program_held;
  }
  perform.clock_paused = false;

  const bool movie = media.kind == ov_host::MediaKind::Movie;
  const bool file = state.session.audio_source == "file";
  if (movie) {
    // toggle_play flips the state, so it may be called only while the movie is stopped.
    if (transport && !transport->playing) toggle_play();
  } else if (file) {
    // If the song cannot start, the return comes before the take is replaced and recording is set,
    // so an earlier take stays in the document.
    if (auto played = host->set_audio_file_playing(true); !played) {
      set_problem(played.error().message);
      return;
    }
    perform.song_playing = true;
  }
  perform.take_started_at = clock->now();
  perform.take_paused_total = 0;
  // Movie and song takes count in positions of their media, so one begun at 12.5 s starts at 12.5.
  // Other takes count from 0 on the clock. From here on take_time is the latest recorded moment,
  // below which later times are not accepted.
  perform.take_time = movie ? std::max(transport ? transport->time : 0, 0.0) : file ? std::max(perform.playhead, 0.0) : 0;
  perform.take_moves = {};

  session::PerformTake take;
  take.start_time = perform.take_time;
  take.initial = current_cue("Take start");
  // The route is captured at the start because take_routing_matches compares the current one with
  // it on each tick.
  take.source = take_source();
  auto& document = document_mut();
  document.take = std::move(take);
  perform.recording = true;
  perform.next_advance.reset();
  perform.hits_gate = true;

  perform.current_step.reset();
  const auto& selected = state.session.selected_cue_id;
  if (selected) {
    // If several steps use the selected cue, the earliest in the sequence becomes the current one.
    const auto step = std::find_if(document.steps.begin(), document.steps.end(),
                                   [&](const session::PerformStep& s) { return s.cue_id == *selected; });
    if (step != document.steps.end()) perform.current_step = step->id;
  }
  const bool held = workspace() == Workspace::Arrange ? perform.hold_in_take : perform.program_held;
  // An automatic driver needs a step to advance from, so without a current one the first step is
  // fired. The step is copied first, which keeps both arguments valid even if firing changes the
  // document's steps.
  if (perform.driver != perform_controller::AdvanceDriver::Hand && !document.steps.empty() && !perform.current_step &&
      !held) {
    const session::PerformStep first = document.steps.front();
    fire_pad(first.cue_id, first);
  }
}

// Movie and song takes read the media position and other takes the elapsed clock. Once the route
// has changed during a recording, the position belongs to another source, so the last accepted
// time is returned instead.
double Model::current_take_time() {
  if (perform.recording && !take_routing_matches()) return perform.take_time;
  const auto loop = active_loop_range();
  const auto& document = state.session.perform_document;
  const auto limited = [&](double t, double limit) {
    if (loop) limit = loop->second;
    // The floor is applied last, so time holds still rather than running back. With a loop from 4
    // to 8 s and take_time at 7.9, a position of 8.03 gives 8, and 4.01 after the jump back gives
    // 7.9.
    return std::max(std::min(t, limit), perform.take_time);
  };
  if (media.kind == ov_host::MediaKind::Movie) {
    const double t = std::max(transport ? transport->time : 0, 0.0);
    if (!perform.recording) return t;
    double limit = kDefaultTimeline;
    if (transport && transport->duration > 0) {
      limit = transport->duration;
    } else if (document) {
      // Without a movie length, the limit is one second past the timeline's last event but at
      // least 8 s: a last event at 20 s gives 21.
      for (const auto& event : document->events) limit = std::max(limit, event.time + 1);
    }
    return limited(t, limit);
  }
  if (state.session.audio_source == "file") {
    const double t = std::max(perform.playhead, 0.0);
    if (!perform.recording) return t;
    // Until the song's length is known, the take's own stored duration stands in for it. The floor
    // of 0.1 s below covers a duration still at zero, but a loop's end replaces either.
    double limit = perform.song_duration > 0           ? perform.song_duration
                   : document && document->take ? document->take->duration
                                                  : kDefaultTimeline;
    return limited(t, std::max(limit, 0.1));
  }
  // The clock stands still while it is frozen.
  const double now = perform.frozen_at.value_or(clock->now());
  // Pauses are taken out: started at 100, paused for 3 in all and read at 110, the take stands at
  // 7.
  return std::max(now - perform.take_started_at - perform.take_paused_total, 0.0);
}

// Adds one look change to the running take. Time that runs backwards, a full event list or too
// many distinct looks each end the take, and the look that caused it is not recorded.
void Model::record_take_snapshot(const session::Cue& snapshot, const session::Id& cue, Transition transition,
                                 double duration) {
  if (!perform.recording) return;
  const double t = current_take_time();
  auto& document = document_mut();
  if (!document.take) return;
  if (t < perform.take_time || document.take->events.size() >= session::kMaxLookEvents) {
    end_take(std::nullopt);
    return;
  }
  perform::close_lanes(perform.take_moves.lanes, std::nullopt, t);

  session::PerformTake& take = *document.take;
  if (!take.snapshots) take.snapshots.emplace();
  auto& snapshots = *take.snapshots;
  // Equal looks share one snapshot, so firing A, B and A again stores three events but two
  // snapshots. At the snapshot limit a known look can therefore still be recorded.
  const auto found = std::find_if(snapshots.begin(), snapshots.end(),
                                  [&](const session::Cue& s) { return same_look(s, snapshot); });
  session::Id snapshot_id;
  if (found != snapshots.end()) {
    snapshot_id = found->id;
  } else if (snapshots.size() >= kMaxSnapshots) {
    end_take(std::nullopt);
    // Set after end_take so that a status written while ending cannot replace this message.
    status.status = "Recording stopped at 256 distinct look snapshots";
    return;
  } else {
    snapshots.push_back(snapshot);
    snapshots.back().id = session::Id::fresh();
    snapshot_id = snapshots.back().id;
  }

  // The later of two changes at the same moment wins: events at 3.0 and 3.0000005 s leave only the
  // second.
  std::erase_if(take.events, [t](const session::LookEvent& e) { return std::abs(e.time - t) <= kSameTime; });
  session::LookEvent event;
  event.id = session::Id::fresh();
  event.cue_id = cue;
  event.time = t;
  event.duration = duration;
  event.transition = std::string(perform_controller::transition_name(transition));
  event.snapshot_id = snapshot_id;
  take.events.push_back(std::move(event));
  perform.take_time = t;
}

void Model::finish_take(std::optional<double> end_time) {
  if (!perform.recording) return;
  double end = std::max({current_take_time(), perform.take_time, end_time.value_or(0)});
  for (const auto& lane : perform.take_moves.lanes)
    for (const auto& pass : lane.passes)
      if (!pass.points.empty()) end = std::max(end, pass.points.back().time);
  for (const auto& hit : perform.take_moves.hits) end = std::max(end, hit.time);
  auto& document = state.session.perform_document;
  if (document && document->take) {
    end = std::max(end, document->take->start_time.value_or(0));
    for (const auto& event : document->take->events) end = std::max(end, event.time);
  }
  // The lanes must be closed at the final end before they are converted into the take below.
  perform::close_lanes(perform.take_moves.lanes, std::nullopt, end);
  if (document && document->take) {
    auto& take = *document->take;
    take.duration = end;
    take.lanes = session::recorded_lanes(perform.take_moves.lanes, *core, false, 0);
    take.hits = session::recorded_hits(perform.take_moves.hits);
  }
  perform.take_time = end;
  perform.recording = false;
}

// Tells why the take cannot be played back faithfully, or nothing when it can. The recorded source
// is judged before the loaded media, so a take of live input is refused for what it lacks,
// whatever is loaded now.
std::optional<std::string> Model::take_review_unavailable_reason() const {
  const auto& document = state.session.perform_document;
  if (!document || !document->take) return "Record a performance first";
  if (perform.recording) return "Stop recording before reviewing the set";
  const auto& source = document->take->source;
  if (source) {
    if (source->live_video) return "This set contains controls only. Incoming live footage was not recorded.";
    if (source->audio_source == "input")
      return "Incoming audio was not recorded. This set cannot reproduce its live audio reaction.";
    if (!source->media && !source->audio) return "This set contains controls only; it has no recorded movie or song.";
  }
  if (media.kind != ov_host::MediaKind::Movie && state.session.audio_source != "file")
    return "Load the recorded movie or song to review this set";
  // A take without a recorded source has nothing to compare, so a loaded movie or song is enough.
  if (!source) return std::nullopt;
  if (*source != take_source())
    return "Restore the movie, song and audio placement used for this set before reviewing it.";
  return std::nullopt;
}

// Replaces the timeline's initial look, snapshots and events, and the recorded moves, without
// merging. The take is moved out and cleared first, so it cannot be promoted twice. Callers check
// beforehand whether it can be reviewed.
void Model::promote_take() {
  auto& document = document_mut();
  if (!document.take) return;
  session::PerformTake take = std::move(*document.take);
  document.take.reset();
  // A new object is built rather than the old one edited, so whoever still holds the previous
  // performance keeps it unchanged.
  performance = std::make_shared<const render::Performance>(session::restored_performance(take.lanes, take.hits, *core));
  ++pass_serial;
  document.initial = std::move(take.initial);
  document.snapshots = std::move(take.snapshots);
  document.events = std::move(take.events);
  performance_dirty = true;
  raise(changes::PERFORMANCE);
}

// A take that cannot be reviewed stays in the document as it is, and no message is shown.
void Model::promote_reviewable_take() {
  if (!take_review_unavailable_reason()) promote_take();
}

void Model::use_take() {
  if (services.export_running || perform.recording || perform.pad_edit || is_recording()) return;
  if (auto reason = take_review_unavailable_reason()) {
    status.status = std::move(*reason);
    return;
  }
  // The undo step has to come before the promotion, which overwrites the timeline.
  structural_undo("take-promote");
  promote_take();
}

void Model::stop_take() { end_take(std::nullopt); }

// Fills in only what is in use: the movie for movie media, the song for file audio, the device for
// input. take_routing_matches repeats these conditions, so a change here must be made there too.
session::PerformTakeSource Model::take_source() const {
  session::PerformTakeSource source;
  if (media.kind == ov_host::MediaKind::Movie && media_path) source.media = take_asset(*media_path);
  if (state.session.audio_source == "file" && state.song) source.audio = take_asset(*state.song);
  source.audio_source = state.session.audio_source;
  if (state.session.audio_source == "input") source.audio_input_uid = perform.audio_state.device_uid;
  source.song_in = state.session.song_in;
  source.song_out = state.session.song_out;
  source.song_offset = state.session.song_offset;
  source.live_video = perform.live;
  return source;
}

// Compares paths instead of calling take_source, which would stat the files on every tick. With no
// take or no recorded source there is nothing to contradict, and the route counts as matching.
bool Model::take_routing_matches() const {
  const auto& document = state.session.perform_document;
  if (!document || !document->take || !document->take->source) return true;
  const auto& source = *document->take->source;
  const bool movie = media.kind == ov_host::MediaKind::Movie;
  const std::optional<std::filesystem::path> movie_path =
      movie && media_path ? std::optional<std::filesystem::path>(*media_path) : std::nullopt;
  if (!same_path(source.media, movie_path)) return false;
  const bool song = state.session.audio_source == "file" && state.song;
  if (!same_path(source.audio, song ? state.song : std::nullopt)) return false;
  if (source.audio_source != state.session.audio_source || source.live_video != perform.live) return false;
  const std::optional<std::string> input =
      state.session.audio_source == "input" ? perform.audio_state.device_uid : std::nullopt;
  if (source.audio_input_uid != input) return false;
  return source.song_in == state.session.song_in && source.song_out == state.session.song_out &&
         source.song_offset == state.session.song_offset;
}

void Model::stop_take_if_routing_changed() {
  if (!perform.recording || take_routing_matches()) return;
  // Ends at the last accepted time, because the position now comes from the new route.
  finish_take(perform.take_time);
  promote_reviewable_take();
  schedule_session_autosave();
  status.status = "Recording stopped because the picture or audio route changed. The set was kept.";
}

bool Model::has_recorded_set() const {
  const auto& document = state.session.perform_document;
  if (document && (document->initial || !document->events.empty() || document->take)) return true;
  return !performance->lanes.empty() || !performance->hits.empty();
}

// Unlike has_recorded_set, this does not count a take still waiting for review: only promoted
// looks and moves can play. A movie or song is also needed to run them against.
bool Model::can_play_set() const {
  if (services.export_running || perform.recording || perform.pad_edit) return false;
  if (is_recording()) return false;
  if (media.kind != ov_host::MediaKind::Movie && state.session.audio_source != "file") return false;
  const auto& document = state.session.perform_document;
  if (document && (document->initial || !document->events.empty())) return true;
  return !performance->lanes.empty() || !performance->hits.empty();
}

void Model::play_set() {
  if (!can_play_set()) return;
  activate_program(true);
  // Outside Arrange the program is activated but playback is left as it was.
  if (workspace() != Workspace::Arrange) return;
  if (media.kind == ov_host::MediaKind::Movie) {
    if (transport && !transport->playing) toggle_play();
  } else if (state.session.audio_source == "file" && !perform.song_playing) {
    if (auto played = host->set_audio_file_playing(true); !played) {
      set_problem(played.error().message);
    } else {
      // Marked as playing only after the host has accepted, so a failure leaves the flag false.
      perform.song_playing = true;
    }
  }
}

}  // namespace ov_model::model
