// The rules of a session's performance document and its recorded take.
#include <cmath>

#include "validation.h"

namespace ov_model::session {
namespace {

// 256 snapshots pass and 257 are refused.
constexpr std::size_t kMaxSnapshots = 256;
// Shared by the durations of events and of sequence steps.
constexpr double kMaxTransitionSeconds = 60;

// Both ends are checked even when the loop is off, but their order matters only when it is on: a
// disabled range from 8 to 3 passes, an enabled one is refused, and so is an enabled range of zero
// length.
bool valid_loop_range(const LoopRange& range) {
  return within(range.start, 0, HUGE_VAL) && within(range.end, 0, HUGE_VAL) &&
         (!range.enabled || range.start < range.end);
}

// An absent asset is valid. A present one needs an absolute path, while its size and modification
// time are checked only if they were recorded.
bool valid_take_asset(const std::optional<PerformTakeAsset>& asset) {
  return !asset || (is_absolute_asset_path(asset->path) && (!asset->byte_count || *asset->byte_count >= 0) &&
                    (!asset->modified_at || std::isfinite(*asset->modified_at)));
}

// Checks the take's own times and source first, then hands its events to validate_events and its
// lanes and hits to a temporary session. The first failure is returned and the remaining checks
// are skipped.
ov_core::Result<void, Problem> validate_take(const PerformTake& take, const IdSet& known_cues,
                                             const ParameterCatalog& catalog) {
  if (!within(take.duration, 0, HUGE_VAL)) return invalid("take duration");
  if (take.start_time && !within(*take.start_time, 0, take.duration)) return invalid("take start time");
  if (take.source) {
    const PerformTakeSource& source = *take.source;
    if (!audio_source(source.audio_source) || !std::isfinite(source.song_offset) ||
        !within(source.song_in, 0, HUGE_VAL) || !within(source.song_out, 0, HUGE_VAL))
      return invalid("take source");
    // Audio that came from a file must name that file. Other audio sources may leave it out.
    if (source.audio_source == "file" && !source.audio) return invalid("take source");
    if (!valid_take_asset(source.media) || !valid_take_asset(source.audio)) return invalid("take media references");
    // A missing start time counts as 0. With a start of 4 and a duration of 10, an event at 3.5 is
    // refused and one at 10 passes. The negated comparison also refuses a time that is not a
    // number.
    const double start = take.start_time.value_or(0);
    for (const LookEvent& event : take.events)
      if (!(event.time >= start && event.time <= take.duration)) return invalid("take event bounds");
  }
  // A named empty list lets the choice below bind by reference, so a take's snapshots aren't
  // copied.
  static const std::vector<Cue> kNoSnapshots;
  if (auto valid = validate_events(take.events, take.snapshots ? *take.snapshots : kNoSnapshots, known_cues, catalog);
      !valid)
    return valid;
  // The take's recording obeys every rule and limit of a session's own.
  Session recording = Session::create(take.initial.look_id, take.initial.parameters, take.initial.macros);
  recording.lanes = take.lanes;
  recording.hits = take.hits;
  return recording.validate(catalog);
}

}  // namespace

// The match is exact and case-sensitive, so "synckick" is refused.
bool is_transition_name(std::string_view text) {
  return text == "cut" || text == "glide" || text == "glitch" || text == "syncKick";
}

// Serves both the document's own events and those of a take. Snapshots are checked before events
// because the events may refer to them by identifier.
ov_core::Result<void, Problem> validate_events(const std::vector<LookEvent>& events,
                                               const std::vector<Cue>& snapshots, const IdSet& known_cues,
                                               const ParameterCatalog& catalog) {
  // insert reports false for an identifier already held, which is how a repeated snapshot is
  // found. The set is used again below to resolve events.
  IdSet snapshot_ids;
  for (const Cue& snapshot : snapshots)
    if (!snapshot_ids.insert(snapshot.id).second) return invalid("take snapshots");
  if (snapshots.size() > kMaxSnapshots) return invalid("take snapshots");
  for (const Cue& snapshot : snapshots)
    if (auto valid = snapshot.validate(catalog); !valid) return valid;
  if (events.size() > kMaxLookEvents) return ov_core::err(Problem::too_large());
  // A take's events are refused for repeated identifiers too; the document's
  // own were already refused as an invalid sequence.
  if (!unique<Id, IdHash>(events, [](const LookEvent& event) { return event.id; })) return invalid("look timeline");
  // Starting below every valid time lets a first event at 0 pass. After that, times must strictly
  // rise: 0, 1.5, 1.5 is refused at the third event.
  double previous = -HUGE_VAL;
  for (const LookEvent& event : events) {
    if (!within(event.time, 0, HUGE_VAL) || !(event.time > previous)) return invalid("look timeline");
    previous = event.time;
    if (!within(event.duration, 0, kMaxTransitionSeconds) || !is_transition_name(event.transition))
      return invalid("look timeline");
    // A snapshot identifier takes precedence: if set, it must be in the list, even when the event
    // also embeds a snapshot or names a known cue. Without one, an embedded snapshot is enough,
    // and only then does the cue have to exist.
    const bool resolves = event.snapshot_id ? snapshot_ids.contains(*event.snapshot_id)
                                            : event.snapshot || known_cues.contains(event.cue_id);
    if (!resolves) return invalid("look timeline");
    // A continuation describes a transition already under way. A glide needs the state it came
    // from, while the other transitions may omit it.
    if (event.continuation) {
      const LookContinuation& continuation = *event.continuation;
      if (!within(continuation.elapsed, 0, HUGE_VAL) || (event.transition == "glide" && !continuation.from))
        return invalid("look transition phase");
      if (continuation.from) {
        if (auto valid = continuation.from->validate(catalog); !valid) return valid;
      }
    }
    // An embedded snapshot is checked even when the identifier above was what resolved the event.
    if (event.snapshot) {
      if (auto valid = event.snapshot->validate(catalog); !valid) return valid;
    }
  }
  return {};
}

// Collects the session's cue identifiers once, then uses the same set for the steps, the
// document's events and the take.
ov_core::Result<void, Problem> PerformDocument::validate(const std::vector<Cue>& session_cues,
                                                         const ParameterCatalog& catalog) const {
  if (loop_range && !valid_loop_range(*loop_range)) return invalid("timeline loop range");
  IdSet known_cues;
  for (const Cue& cue : session_cues) known_cues.insert(cue.id);
  // The size limits come before the uniqueness checks, so an overlong list is refused without
  // being searched for repeats.
  if (steps.size() > kMaxSequenceSteps || events.size() > kMaxLookEvents) return invalid("sequence");
  if (!unique<Id, IdHash>(steps, [](const PerformStep& step) { return step.id; }) ||
      !unique<Id, IdHash>(events, [](const LookEvent& event) { return event.id; }))
    return invalid("sequence");
  if (workspace != "arrange" && workspace != "live") return invalid("sequence");
  // Each step must name a cue of the session. Its duration and transition are optional and are
  // checked only when present.
  for (const PerformStep& step : steps) {
    if (!known_cues.contains(step.cue_id) || (step.duration && !within(*step.duration, 0, kMaxTransitionSeconds)) ||
        (step.transition && !is_transition_name(*step.transition)))
      return invalid("sequence");
  }
  static const std::vector<Cue> kNoSnapshots;
  if (auto valid = validate_events(events, snapshots ? *snapshots : kNoSnapshots, known_cues, catalog); !valid)
    return valid;
  if (initial) {
    if (auto valid = initial->validate(catalog); !valid) return valid;
  }
  // The take comes last, so a fault elsewhere in the document is reported ahead of one in the
  // take.
  if (take) return validate_take(*take, known_cues, catalog);
  return {};
}

}  // namespace ov_model::session
