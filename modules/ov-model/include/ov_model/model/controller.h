// The performance controller: the run-time state of a performance that the
// model holds and the dispatch cycle reads (settings, beat clock, launches,
// glides, program hold, pad edit and the take being recorded).
#pragma once

#include <filesystem>
#include <optional>

#include "ov_host/records.h"
#include "ov_host/render.h"
#include "ov_model/model/bank.h"
#include "ov_model/model/perform_types.h"

namespace ov_model::perform_controller {

// A transition in progress from one program look to another.
struct Glide {
  Bank from_values{};
  MacroAmounts from_macros{};
};

// A pad waiting for its grid line.
struct PendingLaunch {
  double beat = 0;
  session::Id cue;
};

struct PadEdit {
  session::Id cue;
};

// A seek of the song asked for before the song was ready.
struct PendingSongSeek {
  std::filesystem::path song;
  double time = 0;
};

struct Controller {
  // Saved settings.
  ClockSource clock_source = ClockSource::Audio;
  double bpm = 120;
  Launch launch = Launch::Bar;
  Transition transition = Transition::Cut;
  double glide_beats = 1;
  double advance_beats = 0;
  SequenceOrder order = SequenceOrder::Forward;
  AdvanceDriver driver = AdvanceDriver::Hand;
  double hit_sensitivity = 1;
  double hit_gap = 0.15;
  double audio_multiplier = 1;

  // Beat clock and song.
  double beat_anchor = 0;
  double anchor_time = 0;
  std::optional<double> frozen_at;
  double playhead = 0;
  bool song_playing = false;
  bool song_ready = false;
  double song_duration = 0;
  std::optional<PendingSongSeek> pending_song_seek;
  bool clock_paused = false;

  // Launching and the program.
  std::optional<PendingLaunch> pending_launch;
  std::optional<Glide> glide;
  bool program_held = false;
  bool hold_in_take = false;
  bool hits_gate = true;  // the analysis is configured with hits gated

  // Pad edit and recording.
  std::optional<PadEdit> pad_edit;
  bool recording = false;  // a take is being recorded
  double take_time = 0;
  ov_host::render::Performance take_moves;

  // The host's live input and live recording, as last reported.
  bool live = false;
  bool live_recording = false;
  ov_host::AudioState audio_state;

  // The initial controller, its beat clock anchored at `now`.
  static Controller create(double now) {
    Controller controller;
    controller.anchor_time = now;
    return controller;
  }
};

}  // namespace ov_model::perform_controller
