// The clock and launch settings the performance intents change: tempo from
// the user, taps, OSC, the sound and the MIDI clock; the beat phase; sound
// hits; the named perform actions of remote control.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

using perform_controller::AdvanceDriver;
using perform_controller::ClockSource;

constexpr double kTapReset = 2.0;    // seconds without a tap that start a new series
constexpr double kTapBounce = 0.2;   // seconds: a second tap this soon is a bounce
// Five taps give four intervals to average; older taps drop out.
constexpr std::size_t kTaps = 5;
constexpr double kHeardConfidence = 0.3;
constexpr double kPhasePull = 0.12;  // share of the heard beat's phase error taken per report

// Exact comparison works because these whole numbers have exact `double` values.
bool advance_interval(double beats) {
  for (double allowed : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0})
    if (beats == allowed) return true;
  return false;
}

bool positive(double x) { return x > 0 && std::isfinite(x); }

}  // namespace

// While `frozen_at` is set, time stands still for everything that places a beat.
double Model::clock_time() const { return perform.frozen_at.value_or(clock->now()); }

// Under the audio source the multiplier changes as well; otherwise `heard_tempo` would pull the
// tempo back. Halving 120 gives 60 with a multiplier of 0.5, so a heard 120 still aims at 60. Any
// other source switches to manual.
void Model::scale_tempo(double factor) {
  if (!positive(factor)) return;
  if (perform.clock_source == ClockSource::Audio) {
    perform.audio_multiplier = std::clamp(factor * perform.audio_multiplier, 0.25, 4.0);
  } else {
    perform.clock_source = ClockSource::Manual;
  }
  set_tempo(perform.bpm * factor);
}

void Model::tap_tempo() {
  const double now = clock->now();
  auto& taps = perform.tap_times;
  // A bounce stays out of the series, where its tiny interval would spoil the average.
  const bool bounce = !taps.empty() && now - taps.back() <= kTapReset && now - taps.back() < kTapBounce;
  if (!taps.empty() && now - taps.back() > kTapReset) taps.clear();
  if (!bounce) {
    if (taps.size() >= kTaps) taps.erase(taps.begin());
    taps.push_back(now);
    if (taps.size() >= 2) {
      perform.clock_source = ClockSource::Manual;
      // The mean interval is the whole span over the number of gaps: taps at 0, 0.5, 1.0 and 1.5 s
      // give 1.5 / 3 = 0.5 s, or 120 bpm.
      set_tempo(60 / ((now - taps.front()) / static_cast<double>(taps.size() - 1)));
    }
  }
  // Every tap, a bounce too, puts a beat on the tap.
  const double t = clock_time();
  // Beat 7.4 becomes 7 and 7.6 becomes 8. The beat must be read before `anchor_time` changes,
  // since it is computed from both anchors.
  perform.beat_anchor = std::round(perform.beat(t));
  perform.anchor_time = t;
}

// Puts a bar line at this moment. Within half a beat of the nearest one the count goes there, so
// 8.3 becomes 8; otherwise it jumps ahead, so 9.2 becomes 12. The planned advance is dropped
// because it was set on the old count.
void Model::restart_bar() {
  const double t = clock_time();
  const double c = perform.beat(t);
  const double q = c / 4;
  double b = std::round(q) * 4;
  if (std::abs(b - c) > 0.5) b = std::ceil(q) * 4;
  perform.beat_anchor = b;
  perform.anchor_time = t;
  perform.next_advance.reset();
}

// Without a usable beat number, the message still marks a beat, and the nearest whole one is used.
void Model::osc_beat(std::optional<double> beat) {
  perform.clock_source = ClockSource::Osc;
  const double t = clock_time();
  perform.beat_anchor = beat && std::isfinite(*beat) ? *beat : std::round(perform.beat(t));
  perform.anchor_time = t;
}

// Returns false only for values that aren't finite. A reading that is stored but not followed
// still returns true.
bool Model::heard_tempo(double bpm, double beat, double confidence) {
  if (!std::isfinite(bpm) || !std::isfinite(beat) || !std::isfinite(confidence)) return false;
  perform.heard_bpm = bpm;
  perform.heard_confidence = confidence;
  if (!(bpm > 0) || confidence < kHeardConfidence || perform.clock_source != ClockSource::Audio || clock_paused())
    return true;
  const double heard_beat = beat * perform.audio_multiplier;
  // A repeated beat brings no new information, and the first one is only remembered.
  if (perform.last_heard_beat && *perform.last_heard_beat != heard_beat) {
    const double d = bpm * perform.audio_multiplier - perform.bpm;
    // Differences up to 0.5 bpm are ignored, those up to 3 are taken by a fifth, and larger ones
    // at once. From 120, a heard 122 gives 120.4 and a heard 126 gives 126.
    if (std::abs(d) > 0.5) set_tempo(perform.bpm + d * (std::abs(d) > 3 ? 1.0 : 0.2));
    const double e = heard_beat - perform.beat(clock_time());
    // Whole beats of error are ignored and the rest is wrapped to the nearer side: an error of 2.8
    // becomes -0.2, moving the anchor by -0.024. This nudges the phase without a visible jump.
    double f = e - std::trunc(e);
    if (f > 0.5) f -= 1;
    if (f < -0.5) f += 1;
    perform.beat_anchor += kPhasePull * f;
  }
  perform.last_heard_beat = heard_beat;
  return true;
}

void Model::follow_heard_tempo(const ov_host::DetectedTempo& tempo) {
  perform_controller::Intent heard =
      perform_controller::intent::FollowHeardTempo{tempo.bpm, tempo.beat, tempo.confidence};
  apply_perform(heard);
}

void Model::follow_midi_clock(double bpm, double beat, double time, bool running) {
  perform_controller::Intent midi = perform_controller::intent::FollowMidiClock{bpm, beat, time, running};
  apply_perform(midi);
}

void Model::midi_clock(double bpm, double beat, double time, bool running) {
  // Recorded before the checks, so a stop is noted even when the other values are unusable.
  perform.midi_running = running;
  if (!std::isfinite(beat) || !std::isfinite(time) || !std::isfinite(bpm)) return;
  if (bpm > 0 && perform.clock_source == ClockSource::Midi && running) {
    // The beat clock follows the sender exactly; saving clamps the tempo.
    perform.bpm = bpm;
    perform.beat_anchor = beat;
    perform.anchor_time = time;
  }
}

void Model::song_progress(double position, double duration, bool playing, bool ready) {
  if (!std::isfinite(position) || !std::isfinite(duration)) return;
  perform.playhead = std::max(position, 0.0);
  perform.song_duration = std::max(duration, 0.0);
  perform.song_playing = playing;
  perform.song_ready = ready;
  state.session.playhead = perform.playhead;
  tick_perform();
  raise(changes::TRANSPORT);
}

void Model::sound_hits(const std::vector<double>& times) {
  // `set_driver` sets this gate, so the first report after a driver change is dropped whole.
  if (perform.hits_gate) {
    perform.hits_gate = false;
    return;
  }
  if (clock_paused() || !can_advance() || perform.driver != AdvanceDriver::Hits) return;
  for (double time : times) {
    if (!std::isfinite(time)) continue;
    ++perform.hit_count;
    perform.last_hit_at = clock->now();
    // A hit is counted even while a launch waits, but doesn't step again, so a burst can't run
    // past the waiting launch.
    if (!perform.pending_launch) next_step(+1);
  }
}

void Model::set_driver(AdvanceDriver driver) {
  perform.driver = driver;
  if (driver == AdvanceDriver::Beats && !advance_interval(perform.advance_beats)) perform.advance_beats = 1;
  perform.next_advance.reset();
  perform.hits_gate = true;
}

// Zero means advancing by hand. An interval outside the list, such as 3, changes nothing.
void Model::set_advance_beats(double beats) {
  if (beats == 0) {
    perform.driver = AdvanceDriver::Hand;
  } else if (advance_interval(beats)) {
    perform.driver = AdvanceDriver::Beats;
  } else {
    return;
  }
  perform.advance_beats = beats;
  perform.next_advance.reset();
}

void Model::restore_settings(const std::optional<session::PerformSettings>& settings) {
  // Read before `restore`, which may change the tempo without moving the anchor. Anchoring this
  // beat again afterwards keeps the count from jumping.
  const double c = perform.beat(clock->now());
  perform.restore(settings);
  perform.beat_anchor = c;
  perform.anchor_time = clock_time();
  perform.pending_launch.reset();
  perform.next_advance.reset();
  perform.clock_paused = false;
  update_perform_pause();
}

// Returns whether the name was understood, not whether anything happened: "next" with no later
// event still returns true.
bool Model::perform_action(const std::string& action) {
  namespace pi = perform_controller::intent;
  if (action == "previous" || action == "next") {
    const int direction = action == "next" ? 1 : -1;
    if (workspace() == Workspace::Live || perform.recording) {
      next_step(direction);
      return true;
    }
    const auto& document = state.session.perform_document;
    if (!document) return true;
    double p = perform.playhead;
    if (media.kind == ov_host::MediaKind::Movie) p = transport ? transport->time : 0;
    p = std::max(p, 0.0);
    std::optional<double> target;
    // Relies on events being in time order: forward stops at the first later one, backward keeps
    // the last earlier one. The millisecond margin keeps an event under the playhead from being
    // chosen again.
    for (const session::LookEvent& event : document->events) {
      if (direction > 0 && event.time > p + 0.001) {
        target = event.time;
        break;
      }
      if (direction < 0 && event.time < p - 0.001) target = event.time;
    }
    if (target) seek_perform(*target);
    return true;
  }
  if (action == "restartBar" || action == "tap") {
    perform_controller::Intent again =
        action == "tap" ? perform_controller::Intent{pi::TapTempo{}} : perform_controller::Intent{pi::RestartBar{}};
    apply_perform(again);
    return true;
  }
  if (action == "recordMoves") {
    set_performance_armed(!performance_armed);
    return true;
  }
  if (action == "record") {
    perform.recording ? stop_take() : start_take(true);
    return true;
  }
  if (action == "hold" || action == "resume") {
    action == "hold" ? hold_program() : resume_program();
    return true;
  }
  if (action.size() > 3 && action.starts_with("pad")) {
    std::string_view digits = std::string_view(action).substr(3);
    // One plus sign is accepted, so "pad+3" means the same as "pad3". The limit of six digits
    // keeps `std::stoul` from overflowing.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    const std::size_t n = std::stoul(std::string(digits));
    const auto& cues = state.session.cues;
    // Pads count from 1, so "pad0" is refused before the subtraction below could wrap.
    if (n < 1 || !cues || cues->size() < n) return false;
    trigger_pad((*cues)[n - 1].id, 255, true);
    return true;
  }
  return false;
}

}  // namespace ov_model::model
