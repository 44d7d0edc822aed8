/*
 * Holds the musical clock, the performance settings and the current selection as plain state, with
 * no timer of its own. The beat is computed on demand from an anchor beat, the anchor's time and
 * the tempo, so a tempo change must move the anchor first. Settings pass through word tables and
 * limits on their way in, and an unusable value falls back to a default on its own. Restoring
 * leaves the beat anchor alone, so whoever calls it must set the anchor again to keep the count
 * steady.
 */
#include "ov_model/model/controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace ov_model::perform_controller {
namespace {

// The order of words in these tables must match the enumerators, because values and words are
// converted by position.
constexpr std::array<std::string_view, 4> kClockSources = {"audio", "manual", "midi", "osc"};
constexpr std::array<std::string_view, 5> kLaunches = {"now", "beat", "bar", "twoBars", "fourBars"};
constexpr std::array<std::string_view, 4> kTransitions = {"cut", "glide", "syncKick", "glitch"};
constexpr std::array<std::string_view, 3> kOrders = {"forward", "random", "pingPong"};
constexpr std::array<std::string_view, 3> kDrivers = {"hand", "hits", "beats"};

// The value whose word is `text`, else `fallback`; words are case-sensitive.
template <class E, std::size_t N>
E word_value(const std::array<std::string_view, N>& words, std::string_view text, E fallback) {
  for (std::size_t i = 0; i < N; ++i)
    if (words[i] == text) return static_cast<E>(i);
  return fallback;
}

// The value indexes the table directly, so it must be one of the listed enumerators.
template <class E, std::size_t N>
std::string word(const std::array<std::string_view, N>& words, E value) {
  return std::string(words[static_cast<std::size_t>(value)]);
}

// An infinity or NaN gives the fallback, not the nearest limit.
double clamped_or(double value, double low, double high, double fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

bool one_of(double value, std::initializer_list<double> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// The random order needs only a seed that differs between runs; the top bits
// keep it away from the generator's fixed point at zero.
std::uint64_t entropy_seed() {
  std::array<std::uint8_t, 8> bytes{};
  session::fill_random(bytes);
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) seed |= std::uint64_t{bytes[i]} << (8 * i);
  return (seed | (std::uint64_t{1} << 63)) & ~(std::uint64_t{1} << 62);
}

}  // namespace

// Beats between the points where a launch may happen, with four beats to a bar; zero means no
// waiting.
double grid_beats(Launch launch) {
  switch (launch) {
    case Launch::Now: return 0;
    case Launch::Beat: return 1;
    case Launch::Bar: return 4;
    case Launch::TwoBars: return 8;
    case Launch::FourBars: return 16;
  }
  return 4;
}

Controller Controller::create(double now) {
  Controller controller;
  controller.anchor_time = now;
  controller.random_state = entropy_seed();
  return controller;
}

// Each field is checked by itself, so one bad entry doesn't discard the rest.
void Controller::restore(const std::optional<session::PerformSettings>& saved) {
  if (!saved) {
    clock_source = ClockSource::Audio;
    bpm = 120;
    launch = Launch::Bar;
    transition = Transition::Cut;
    glide_beats = 1;
    advance_beats = 0;
    order = SequenceOrder::Forward;
    driver = AdvanceDriver::Hand;
    audio_multiplier = 1;
    hit_sensitivity = 1;
    hit_gap = 0.15;
    return;
  }
  const session::PerformSettings& s = *saved;
  clock_source = word_value(kClockSources, s.clock_source, ClockSource::Audio);
  bpm = clamped_or(s.bpm, kMinBpm, kMaxBpm, 120);
  launch = word_value(kLaunches, s.launch, Launch::Bar);
  transition = word_value(kTransitions, s.transition, Transition::Cut);
  glide_beats = clamped_or(s.glide_beats, 0.25, 4, 1);
  // An interval outside the list becomes 0, meaning none is set.
  advance_beats = one_of(s.advance_beats, {1, 2, 4, 8, 16, 32}) ? s.advance_beats : 0;
  order = word_value(kOrders, s.order, SequenceOrder::Forward);
  audio_multiplier =
      s.audio_multiplier && one_of(*s.audio_multiplier, {4, 2, 1, 0.5, 0.25}) ? *s.audio_multiplier : 1;
  // Sessions written before the driver existed advanced on beats whenever an
  // interval was set.
  const auto fallback = advance_beats > 0 ? AdvanceDriver::Beats : AdvanceDriver::Hand;
  driver = s.driver ? word_value(kDrivers, *s.driver, fallback) : fallback;
  // Advancing on beats needs an interval, so a missing one becomes a single beat.
  if (driver == AdvanceDriver::Beats && advance_beats == 0) advance_beats = 1;
  hit_sensitivity = clamped_or(s.hit_sensitivity.value_or(1), 0.25, 4, 1);
  hit_gap = clamped_or(s.hit_gap.value_or(0.15), 0.03, 10, 0.15);
}

session::PerformSettings Controller::settings() const {
  session::PerformSettings s;
  s.clock_source = word(kClockSources, clock_source);
  // The limited tempo is saved, since a MIDI clock may have set `bpm` outside the range.
  s.bpm = duration_bpm();
  s.launch = word(kLaunches, launch);
  s.transition = word(kTransitions, transition);
  s.glide_beats = glide_beats;
  s.advance_beats = advance_beats;
  s.order = word(kOrders, order);
  // Left out when it is 1, which is what `restore` assumes for a missing value.
  if (audio_multiplier != 1) s.audio_multiplier = audio_multiplier;
  s.driver = word(kDrivers, driver);
  s.hit_sensitivity = hit_sensitivity;
  s.hit_gap = hit_gap;
  return s;
}

// With anchor beat 8 at 10 s and 120 bpm, 11.5 s gives 8 + 1.5 * 2 = 11. A frozen time overrides
// `now`.
double Controller::beat(double now) const {
  const double t = frozen_at.value_or(now);
  return beat_anchor + (t - anchor_time) * bpm / 60;
}

// The anchor moves to the present at the old tempo before the new one is set, so the beat doesn't
// jump. After 10 s at 120 bpm the anchor becomes 20, and one second later at 60 bpm the beat is
// 21; with the old anchor it would be 11.
void Controller::retime(double new_bpm, double now) {
  const double t = frozen_at.value_or(now);
  beat_anchor += (t - anchor_time) * bpm / 60;
  anchor_time = t;
  bpm = new_bpm;
}

// Limits the tempo, which `retime` itself doesn't do.
void Controller::set_tempo(double new_bpm, double now) {
  if (!std::isfinite(new_bpm)) return;
  retime(std::clamp(new_bpm, kMinBpm, kMaxBpm), now);
}

double Controller::duration_bpm() const { return clamped_or(bpm, kMinBpm, kMaxBpm, 120); }

// One xorshift step. Zero leads only to zero, so the state must start as something else.
std::uint64_t Controller::next_random() {
  std::uint64_t x = random_state;
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  random_state = x;
  return x;
}

// Choosing a cue drops any step or event selection. Passing none clears the cue and the focus but
// leaves steps and events selected.
void Controller::select_cue(const std::optional<session::Id>& cue) {
  selected_cue = cue;
  focused_look = cue;
  if (!cue) return;
  selected_step.reset();
  event_anchor.reset();
  selected_events.clear();
}

// Passing none clears the step and the cue but leaves the focus and events. A step missing from
// the document stays selected with no look in focus.
void Controller::select_step(const std::optional<session::Id>& step, const session::PerformDocument& document) {
  selected_step = step;
  selected_cue.reset();
  if (!step) return;
  event_anchor.reset();
  selected_events.clear();
  focused_look.reset();
  for (const session::PerformStep& s : document.steps)
    if (s.id == *step) {
      focused_look = s.cue_id;
      break;
    }
}

}  // namespace ov_model::perform_controller
