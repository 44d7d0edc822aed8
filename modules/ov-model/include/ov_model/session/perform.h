// The performance settings and the performance document of a session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ov_model/session/lanes.h"
#include "ov_model/session/records.h"

namespace ov_model::session {

// Plain value records make up a performance, from its settings through steps, look events and a
// recorded take to the document that gathers them. Each compares member by member through a
// defaulted operator, so two documents are equal only when their nested records are too, and a
// record holding a NaN is unequal even to its own copy. Steps and events name their look by cue
// id, which is why validating the document needs the session's cues passed in.
struct PerformSettings {
  std::string clock_source;
  double bpm = 0;
  std::string launch;
  std::string transition;
  double glide_beats = 0;
  double advance_beats = 0;
  std::string order;
  std::optional<double> audio_multiplier;
  std::optional<std::string> driver;
  std::optional<double> hit_sensitivity;
  std::optional<double> hit_gap;

  bool operator==(const PerformSettings&) const = default;
};

struct PerformStep {
  Id id;
  Id cue_id;
  // Absent and zero are different states here: a duration of 0 is a stored number, while an empty
  // optional is left out of the JSON. Code that fills in a default must not write it back unless
  // the document is meant to change.
  std::optional<std::string> transition;
  std::optional<double> duration;

  bool operator==(const PerformStep&) const = default;
};

struct LookContinuation {
  double elapsed = 0;
  std::optional<Cue> from;

  bool operator==(const LookContinuation&) const = default;
};

struct LookEvent {
  Id id;
  Id cue_id;
  double time = 0;
  std::string transition;
  double duration = 0;
  // A whole look can be embedded here or named by id in the next field. The types allow both or
  // neither, so a reader has to test each one.
  std::optional<Cue> snapshot;
  std::optional<Id> snapshot_id;
  std::optional<LookContinuation> continuation;

  bool operator==(const LookEvent&) const = default;
};

struct PerformTakeAsset {
  std::string path;
  std::optional<std::int64_t> byte_count;
  std::optional<double> modified_at;  // seconds since 2001-01-01 00:00:00 UTC

  bool operator==(const PerformTakeAsset&) const = default;
};

struct PerformTakeSource {
  std::optional<PerformTakeAsset> media;
  std::optional<PerformTakeAsset> audio;
  bool live_video = false;
  std::string audio_source;
  std::optional<std::string> audio_input_uid;
  double song_in = 0;
  double song_out = 0;
  double song_offset = 0;

  bool operator==(const PerformTakeSource&) const = default;
};

struct PerformTake {
  Cue initial;
  std::optional<std::vector<Cue>> snapshots;
  std::vector<LookEvent> events;
  std::vector<Lane> lanes;
  std::vector<Hit> hits;
  double duration = 0;
  std::optional<double> start_time;
  std::optional<PerformTakeSource> source;

  bool operator==(const PerformTake&) const = default;
};

struct LoopRange {
  bool enabled = false;
  double start = 0;
  double end = 0;

  bool operator==(const LoopRange&) const = default;
};

// The most steps a sequence holds; a session with more is invalid.
inline constexpr std::size_t kMaxSequenceSteps = 512;

struct PerformDocument {
  std::vector<PerformStep> steps;
  std::vector<LookEvent> events;
  std::optional<Cue> initial;
  std::optional<std::vector<Cue>> snapshots;
  std::optional<PerformTake> take;
  std::string workspace;
  // No range at all differs from a range with enabled false, which still keeps its start and end.
  std::optional<LoopRange> loop_range;

  // Checked against the identifiers of the session's looks.
  ov_core::Result<void, Problem> validate(const std::vector<Cue>& session_cues,
                                          const ParameterCatalog& catalog) const;

  bool operator==(const PerformDocument&) const = default;
};

}  // namespace ov_model::session
