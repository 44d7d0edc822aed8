// The performance controller: the run-time state of a performance that the
// model holds and the dispatch cycle reads (settings, beat clock, launches,
// glides, program hold, pad edit and the take being recorded).
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "ov_host/records.h"
#include "ov_host/render.h"
#include "ov_model/model/bank.h"
#include "ov_model/model/perform_types.h"
#include "ov_model/model/timeline.h"
#include "ov_model/model/undo.h"
#include "ov_model/session/perform.h"

namespace ov_model::perform_controller {

// The tempo range of the settings, taps, manual tempo and the sound.
inline constexpr double kMinBpm = 30;
inline constexpr double kMaxBpm = 300;

// Beats of a launch grid; 0 launches at once.
double grid_beats(Launch launch);

// A transition in progress from one program look to another.
struct Glide {
  Bank from_values{};
  MacroAmounts from_macros{};
  Bank to_values{};
  MacroAmounts to_macros{};
  session::Id cue;
  std::size_t look_index = 0;
  double start = 0;     // application-clock seconds
  double duration = 0;  // seconds, above 0.01
};

// Everything a pad puts on the program.
struct PadState {
  std::size_t look_index = 0;
  Bank values{};
  MacroAmounts macros{};
};

// A pad waiting for its grid line.
struct PendingLaunch {
  double beat = 0;
  session::Id cue;
};

// What a variant's pad replaces the look of.
struct PadOrigin {
  enum class Kind : std::uint8_t { Step = 0, Event = 1 };
  Kind kind = Kind::Step;
  session::Id id;
};

// A pad opened for editing, with what puts everything back on cancel.
struct PadEdit {
  std::optional<ov_host::render::RecordId> undo_mark;
  session::PerformDocument document;
  undo::Checkpoint checkpoint;
  session::Id cue;
  Bank saved_values{};
  MacroAmounts saved_macros{};
  std::size_t saved_look_index = 0;
  std::optional<session::Id> saved_selection;
  std::optional<PadOrigin> origin;
};

// A playhead drag in progress.
struct Scrub {
  double origin = 0;
  bool was_playing = false;
};

// A seek of the song asked for before the song was ready.
struct PendingSongSeek {
  std::filesystem::path song;
  double time = 0;
};

struct Controller {
  // Saved settings.
  ClockSource clock_source = ClockSource::Audio;
  double bpm = 120;  // as received from a MIDI clock; otherwise within kMinBpm … kMaxBpm
  Launch launch = Launch::Bar;
  Transition transition = Transition::Cut;
  double glide_beats = 1;
  double advance_beats = 0;  // 0 (off), 1, 2, 4, 8, 16 or 32
  SequenceOrder order = SequenceOrder::Forward;
  AdvanceDriver driver = AdvanceDriver::Hand;
  double hit_sensitivity = 1;
  double hit_gap = 0.15;
  double audio_multiplier = 1;

  // Beat clock and song.
  double beat_anchor = 0;
  double anchor_time = 0;
  std::optional<double> frozen_at;
  std::int64_t beat_index = 0;
  double playhead = 0;
  double last_position = 0;
  bool song_playing = false;
  bool song_ready = false;
  double song_duration = 0;
  std::optional<PendingSongSeek> pending_song_seek;
  bool clock_paused = false;
  std::optional<double> last_heard_beat;
  std::vector<double> tap_times;  // application-clock seconds, at most five

  // What external clocks and the sound last reported.
  double heard_bpm = 0;
  double heard_confidence = 0;
  bool midi_running = false;
  std::uint64_t hit_count = 0;
  double last_hit_at = -std::numeric_limits<double>::infinity();  // application-clock seconds

  // Launching and the sequence.
  std::optional<PendingLaunch> pending_launch;
  std::optional<Glide> glide;
  std::optional<double> next_advance;    // beat
  std::optional<double> glitch_release;  // beat
  std::optional<session::Id> current_step;
  std::uint64_t random_state = 0;
  std::int32_t ping_pong_direction = 1;

  // The performance view's selection.
  std::optional<session::Id> focused_look;
  std::optional<session::Id> selected_step;
  std::optional<session::Id> selected_cue;
  std::optional<session::Id> event_anchor;
  std::set<session::Id> selected_events;

  // The arrange timeline.
  std::uint8_t snap = 0;          // none 0, beat 1, hit 2
  std::vector<double> file_hits;  // seconds, as the analysis found them
  timeline::Viewport viewport;
  // Stored for the views; the model itself never reads them.
  bool view_flag_a = true;
  bool view_flag_b = false;
  bool view_flag_c = true;

  // The program.
  bool program_held = false;
  bool hold_in_take = false;
  bool hits_gate = true;  // the analysis is configured with hits gated
  bool loop_wrapped = false;
  std::optional<Scrub> scrub;

  // Pad edit and recording.
  std::optional<PadEdit> pad_edit;
  bool recording = false;  // a take is being recorded
  double take_time = 0;
  double take_started_at = 0;  // application-clock seconds
  double take_paused_total = 0;
  ov_host::render::Performance take_moves;

  // The host's live input and live recording, as last reported.
  bool live = false;
  bool live_recording = false;
  ov_host::AudioState audio_state;

  // The initial controller, its beat clock anchored at `now` and its random
  // order seeded from the system's entropy.
  static Controller create(double now);

  // Applies saved settings; unknown words and out-of-range numbers fall back.
  // Without a record every setting takes its default.
  void restore(const std::optional<session::PerformSettings>& settings);
  // The settings a session saves. The tempo is kept within the saved range
  // even when a MIDI clock drives the beat clock beyond it.
  session::PerformSettings settings() const;

  // The beat at application time `now`, or where the clock stopped.
  double beat(double now) const;
  // Moves the anchor to now (or where the clock stopped), then takes `bpm`
  // as it is: the beat never jumps.
  void retime(double bpm, double now);
  // A tempo change from the settings, a tap or the sound: non-finite values
  // are ignored, others clamped to the saved range.
  void set_tempo(double bpm, double now);
  // The tempo that turns beats into stored durations.
  double duration_bpm() const;

  // One step of the random order's generator.
  std::uint64_t next_random();

  // Selects and focuses a session look in the session-looks panel; a look
  // given clears the rest of the view's selection.
  void select_cue(const std::optional<session::Id>& cue);
  // Selects a sequence step; its look becomes the focused one.
  void select_step(const std::optional<session::Id>& step, const session::PerformDocument& document);
};

}  // namespace ov_model::perform_controller
