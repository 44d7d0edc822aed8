// The dispatch cycle: observe, apply, follow-ups, observe again, derive the
// change flags and publish a render snapshot when the picture's inputs
// changed.
#include <bit>
#include <cmath>
#include <filesystem>
#include <span>

#include "ov_model/model/inspector_order.h"
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

using namespace changes;

// The constants of 64-bit FNV-1a, but hash_values() mixes in a whole 64-bit word per step instead
// of a byte. The result serves only to compare values within this program and does not equal a
// standard FNV-1a hash of the same bytes.
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
constexpr double kSoundShape = 6;  // a modulator's Shape that follows the sound

// 0 and −0 hash alike; every other change of a value's bits counts.
void hash_values(std::uint64_t& h, std::span<const double> values) {
  for (double v : values) {
    const std::uint64_t word = v == 0 ? 0 : std::bit_cast<std::uint64_t>(v);
    h = (h ^ word) * kFnvPrime;
  }
}

// Tells which intents may alter the look timeline. The list goes by type, so a new Perform intent
// that edits events has to be added here or set performance_dirty; otherwise dispatch() keeps the
// previous look_timeline.
bool timeline_relevant(const Intent& intent) {
  if (std::holds_alternative<intent::Undo>(intent.value) || std::holds_alternative<intent::Redo>(intent.value) ||
      std::holds_alternative<intent::General>(intent.value))
    return true;
  const auto* perform = std::get_if<intent::Perform>(&intent.value);
  if (!perform) return false;
  namespace pi = perform_controller::intent;
  return std::visit(
      [](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        return std::is_same_v<T, pi::ReplaceDocument> || std::is_same_v<T, pi::AddLibraryLook> ||
               std::is_same_v<T, pi::DropLookInSequence> || std::is_same_v<T, pi::DropLookOnTimeline> ||
               std::is_same_v<T, pi::AddEvent> || std::is_same_v<T, pi::CommitTimelineEdit> ||
               std::is_same_v<T, pi::RemoveEvents> || std::is_same_v<T, pi::SetEventTransition> ||
               std::is_same_v<T, pi::SplitEvent> || std::is_same_v<T, pi::PasteEvents> ||
               std::is_same_v<T, pi::GenerateHits> || std::is_same_v<T, pi::UseTake> ||
               std::is_same_v<T, pi::PlaySet> || std::is_same_v<T, pi::SetSequenceMembership> ||
               std::is_same_v<T, pi::FinishPadEdit> || std::is_same_v<T, pi::MakeVariant> ||
               std::is_same_v<T, pi::UpdatePad>;
      },
      perform->intent.value);
}

// Two missing paths are the same, and one missing path differs from any present one. The
// comparison is by path elements without touching the disk: "a//b" equals "a/b", but links are not
// resolved.
bool same_path(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return std::filesystem::path(*a).compare(std::filesystem::path(*b)) == 0;
}

// What the renderer sees of the performance.
bool performance_differs(const Observed& a, const Observed& b) {
  return a.moves_generation != b.moves_generation || a.current_pass != b.current_pass ||
         a.pass_base_held != b.pass_base_held || a.armed != b.armed || a.bypass != b.bypass;
}

// Turns differences between two observations into change flags. A change that no Observed field
// shows has to reach the result through state.pending_changes, which dispatch() merges in.
Changes compared(const Observed& a, const Observed& b) {
  Changes bits = 0;
  if (a.values_hash != b.values_hash) bits |= PARAMETERS;
  if (a.look_index != b.look_index || a.look_file_id != b.look_file_id || a.look_changed != b.look_changed)
    bits |= LOOK;
  if (a.recent_looks != b.recent_looks) bits |= LIBRARY;
  if (performance_differs(a, b)) bits |= PERFORMANCE;
  if (a.transport != b.transport) bits |= TRANSPORT;
  if (a.showing_original != b.showing_original) bits |= INTERFACE;
  if (!same_path(a.media_path, b.media_path) || a.media != b.media) bits |= MEDIA;
  if (a.can_undo != b.can_undo || a.can_redo != b.can_redo) bits |= HISTORY;
  if (a.zoom != b.zoom) bits |= ZOOM;
  if (a.status != b.status) bits |= TEXTS;
  return bits;
}

}  // namespace

// Runs one intent from start to end and returns what changed. The first observation comes before
// everything else, so a pass closed below shows up in the comparison as well as the intent's own
// effects.
Changes Model::dispatch(Intent intent) {
  const Observed before = observe();
  state.pending_changes = 0;
  // Asked before apply(), which takes the intent by move.
  const bool relevant = timeline_relevant(intent);

  // The evaluator saw playback jump back within a pass: that pass ends.
  const std::uint64_t wrapped = eval_state->pass_to_end.load(std::memory_order_acquire);
  if (wrapped != EvalState::kNone) {
    const auto closed = eval_state->highest_closed();
    if (!closed || wrapped > *closed) close_pass(wrapped, eval_state->end_time.load(std::memory_order_relaxed));
  }

  apply(std::move(intent));

  const bool rebuild = relevant || std::exchange(performance_dirty, false);
  // These steps can change texts, passes and the audition themselves, so they run before the
  // second observation and their effects are reported by this same dispatch.
  expire_texts(before);
  check_audition();
  keep_passes();
  configure_analysis();

  const Observed after = observe();
  Changes result = compared(before, after) | state.pending_changes;

  // The timeline is rebuilt only if the intent could touch it and the performance really changed.
  // When none can be prepared the pointer becomes null, and the evaluators then start from the
  // base values alone.
  if (rebuild && (result & PERFORMANCE)) {
    auto timeline = prepare_timeline();
    look_timeline = timeline ? std::make_shared<const ov_host::render::LookTimeline>(std::move(*timeline)) : nullptr;
  }

  bool publishing = (result & PUBLISH_MASK) != 0;
  // A handler may raise PERFORMANCE for a change the renderer does not see.
  if (publishing && !rebuild && (result & PUBLISH_MASK) == PERFORMANCE) publishing = performance_differs(before, after);
  if (publishing) {
    publish();
    // publish() can set a problem after the second observation was taken, so the texts are
    // compared once more.
    if (status != before.status) result |= TEXTS;
  }
  return result;
}

// Ends the pass if it is the one being recorded; an older pass is only marked as closed.
void Model::close_pass(std::uint64_t pass, double time) {
  if (recording_pass == pass) {
    end_performance_pass(time);
    return;
  }
  // A number above last_pass was never given out. One above the running pass is refused too,
  // because the closed mark is a highest number and raising it that far would cover the running
  // pass.
  if (pass > last_pass || (recording_pass && pass >= *recording_pass)) return;
  eval_state->raise_highest_closed(pass);
}

// Starts a text's time when a dispatch first finds it new or changed, and clears it once it has
// stood unchanged for its lifetime: 6 seconds for a status, 20 for a problem. A status first seen
// at 10 is still there at 15.9 and goes with the first dispatch from 16 on. Nothing expires
// between dispatches.
void Model::expire_texts(const Observed& before) {
  const double now = clock->now();
  const auto expire = [now](std::optional<std::string>& text, std::optional<double>& since,
                            const std::optional<std::string>& seen, double lifetime) {
    if (!text) {
      since.reset();
    } else if (text == seen && since) {
      if (now - *since >= lifetime) {
        text.reset();
        since.reset();
      }
    } else {
      since = now;
    }
  };
  expire(status.status, status_since, before.status.status, 6);
  expire(status.problem, problem_since, before.status.problem, 20);
}

// Ends a ringing solo when its band is no longer enabled, since there would be nothing left to
// listen to. Bands from 2 up must also be present; for bands 0 and 1 only the Enabled value
// counts.
void Model::check_audition() {
  if (!ringing_solo) return;
  const std::uint64_t band = ringing_solo_band;
  const auto enabled = working_value(inspector::ringing_key("Enabled", band));
  bool ends = !enabled || *enabled == 0;
  if (!ends && band >= 2) {
    const auto present = working_value(inspector::ringing_key("Present", band));
    ends = !present || *present == 0;
  }
  if (ends) end_inspector_audition();
}

// Gives a pass its number when it opens and closes it when nothing holds it open. While a pass
// runs this changes nothing, so the number stays the same from start to end.
void Model::keep_passes() {
  if (held_base_values || has_open_pass(*performance)) {
    if (recording_pass) return;
    if (auto invalidated = host->invalidate_preview(); !invalidated) set_problem(invalidated.error().message);
    // publish() draws its revisions from the same counter, so pass numbers rise but need not be
    // consecutive.
    recording_pass = ++last_pass;
    return;
  }
  if (recording_pass) {
    // Marked closed before the number is dropped, so that a late pass_to_end for this pass is
    // ignored by the next dispatch.
    eval_state->raise_highest_closed(*recording_pass);
    recording_pass.reset();
  }
}

// Works out whether audio analysis is needed and passes the settings to the host only when they
// differ from the last ones it accepted.
void Model::configure_analysis() {
  const auto& document = state.session.perform_document;
  const auto& cues = state.session.cues;
  bool wanted = perform.recording || (cues && !cues->empty()) ||
                (document && (document->initial || !document->events.empty())) || perform.pending_launch ||
                is_panel_showing("live") || is_panel_showing("timeline") || perform.glide;
  if (!wanted) wanted = document && document->loop_range && document->loop_range->enabled;
  analysis_wanted = wanted;

  const bool gated = perform.hits_gate || clock_paused() || !can_advance() ||
                     perform.driver != perform_controller::AdvanceDriver::Hits;
  // An enabled sound-driven modulator reads the analysis whatever else
  // wants it, and reads it with the slot settings it was last given.
  bool listening = false;
  // Slots count from 0 but their keys from 1, so slot 0 reads "mod1Shape". Both the look's and the
  // global modulators are asked, and the first one that follows the sound ends the search.
  const ModulatorSlot slots = core->schema().modulator_count;
  for (ModulatorSlot slot = 0; slot < slots && !listening; ++slot)
    for (const bool global : {false, true})
      if (modulator_enabled(slot, global) &&
          modulation_value("mod" + std::to_string(std::uint64_t{slot} + 1) + "Shape", global) == kSoundShape)
        listening = true;
  // Stays 0 while no modulator listens, so moving a control does not resend the settings. While
  // one does, changed values give another hash and the host receives them.
  std::uint64_t listened = 0;
  if (listening) {
    listened = kFnvBasis;
    hash_values(listened, values);
  }
  const AnalysisConfig config{perform.hit_sensitivity, perform.hit_gap, gated, wanted, listened};
  // Until a first call has succeeded, nothing is sent unless analysis is needed. After that any
  // difference is sent, which includes the one that turns analysis off.
  if (sent_analysis ? config == *sent_analysis : !(wanted || listening)) return;
  auto configured = host->configure_audio_analysis(config.hit_sensitivity, config.hit_gap, config.hits_gated,
                                                   config.wanted, values);
  if (configured) {
    // Remembered only on success, so a refused configuration is tried again at the next dispatch.
    sent_analysis = config;
  } else {
    set_problem(configured.error().message);
  }
}

// Collects what compared() looks at. The banks, the macros and the inactive flags go into one
// hash, so a macro move counts even where the resulting values stay the same.
Observed Model::observe() const {
  Observed o;
  o.current_pass = recording_pass;
  o.recent_looks = recent_looks;
  o.media_path = media_path;
  o.status = status;
  o.media = media;
  o.transport = transport;
  std::uint64_t h = kFnvBasis;
  hash_values(h, base_values);
  hash_values(h, macros);
  hash_values(h, values);
  for (std::uint8_t flag : inactive) h = (h ^ flag) * kFnvPrime;
  o.values_hash = h;
  o.moves_generation = pass_serial;
  o.look_index = look_index;
  if (look_file) o.look_file_id = look_file->id;
  o.zoom = zoom;
  o.can_undo = !undo.undo_steps.empty();
  o.can_redo = !undo.redo_steps.empty();
  o.pass_base_held = held_base_values.has_value();
  o.armed = performance_armed;
  o.bypass = performance_bypass();
  o.look_changed = is_look_dirty();
  o.showing_original = shows_original;
  return o;
}

// A look opened from a file takes precedence over the one selected in the library. The reference
// lasts only as long as that look stays in place.
const looks::Look& Model::current_look() const { return look_file ? *look_file : looks[look_index]; }

// Compares the working values with the stored look, leaving out the triggers. This single walk
// needs trigger_params in ascending parameter order; an entry out of order would hold up exempt
// and the later triggers would be compared as well.
bool Model::is_look_dirty() const {
  const Bank& stored = current_look().values;
  std::size_t exempt = 0;
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    if (exempt < trigger_params.size() && index(trigger_params[exempt]) == i) {
      ++exempt;
      continue;
    }
    // The tolerance absorbs rounding: 0.5 against 0.5000001 counts as unchanged, 0.5 against
    // 0.50001 as changed.
    if (std::abs(values[i] - stored[i]) > 1e-6) return true;
  }
  return false;
}

LookSummary Model::look() const {
  const looks::Look& current = current_look();
  return {current.id, current.name, current.is_user, is_look_dirty()};
}

// Fills a new snapshot and stores it in one step, so an evaluator sees either the previous state
// or this one, never a mixture.
void Model::publish() {
  auto snapshot = std::make_shared<RenderSnapshot>();
  snapshot->revision = ++last_pass;
  // The picture from before the pass, with its values already worked out, so the evaluator can
  // restore it at a loop by copying. Missing held macros count as zero.
  if (held_base_values) {
    PassBlock block;
    block.base_values = *held_base_values;
    block.macros = held_macros.value_or(MacroAmounts{});
    core->apply_macros_into(block.macros, block.base_values, block.values);
    block.shown_values = shown_bank(block.values);
    snapshot->pass_block = block;
  }
  snapshot->base_values = base_values;
  snapshot->values = values;
  snapshot->macros = macros;
  snapshot->performance = performance;
  snapshot->look_timeline = look_timeline;
  for (ParamId id : trigger_params) snapshot->trigger_parameters.push_back(static_cast<std::uint32_t>(index(id)));
  snapshot->current_pass = recording_pass;
  snapshot->bypass = performance_bypass();
  render_snapshot->store(std::move(snapshot));
  // Invalidated only after the store, so that the redrawn preview finds the new snapshot.
  if (evaluator_installed)
    if (auto invalidated = host->invalidate_preview(); !invalidated) set_problem(invalidated.error().message);
}

}  // namespace ov_model::model
