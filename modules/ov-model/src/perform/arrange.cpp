// Editing the arrange timeline: look events added, split, pasted, generated
// on the sound's hits or dragged in the view, the selection, and the recorded
// moves under them. Every refusal is silent and leaves everything as it was.
#include <algorithm>
#include <cmath>
#include <compare>

#include "ov_model/model/model.h"
#include "overloaded.h"
#include "validation.h"

namespace ov_model::model {
namespace {

namespace render = ov_host::render;

// Times this close, in seconds, count as the same moment when an event is added, split or
// generated.
constexpr double kSameTime = 1e-6;
// Values of `perform.snap`; with neither one set, `snap_time` only rounds to a frame.
constexpr double kSnapBeat = 1;
constexpr double kSnapHit = 2;

// The sort is stable, so events at equal times keep their order. `strong_order` ranks every
// double, so even a NaN can't break the comparison.
void sort_events(std::vector<session::LookEvent>& events) {
  std::stable_sort(events.begin(), events.end(), [](const session::LookEvent& a, const session::LookEvent& b) {
    return std::strong_order(a.time, b.time) < 0;
  });
}

double round_half_away(double x) { return std::round(x); }

}  // namespace

// The result can be zero or less when neither source knows its rate, so the callers here put 30 in
// its place.
double Model::timeline_frame_rate() const {
  if (transport && transport->frame_rate > 0) return transport->frame_rate;
  return media.frame_rate;
}

// Works in three stages: limit to the timeline, pull to a hit or beat, then round to a frame. At
// 120 bpm with beat snapping, 1.3 s is 2.6 beats, which rounds to 3 and gives 1.5 s. With hit
// snapping but no hits, only the frame rounding applies.
double Model::snap_time(double x) const {
  const double length = timeline_length();
  double t = std::clamp(x, 0.0, length);
  if (perform.snap == kSnapHit && !perform.file_hits.empty()) {
    double best = perform.file_hits.front();
    for (const double hit : perform.file_hits)
      if (std::abs(hit - t) < std::abs(best - t)) best = hit;
    t = best;
  } else if (perform.snap == kSnapBeat) {
    t = round_half_away(t * perform.bpm / 60) * 60 / perform.bpm;
  }
  const double f = timeline_frame_rate() > 0 ? timeline_frame_rate() : 30;
  // The frame comes last, so a beat or hit may still move by up to half a frame.
  t = round_half_away(t * f) / f;
  // Rounding can pass the end: with a length of 1.02 s at 30 frames a second, 1.02 becomes frame
  // 31 at 1.033 s, so the limit is applied again.
  return std::clamp(t, 0.0, length);
}

// An initial look already stored is kept. Each caller here runs this after `structural_undo`, as
// part of the edit.
void Model::ensure_timeline_initial() {
  auto& document = document_mut();
  if (!document.initial) document.initial = current_cue("Timeline start");
}

// The length comes from the limited tempo, because a followed MIDI clock can put `bpm` outside the
// range. At 120 bpm a glitch lasts 15 / 120 = 0.125 s, and a glide of one beat lasts 0.5 s.
session::LookEvent Model::new_event(const session::Id& cue, double time) const {
  session::LookEvent event;
  event.id = session::Id::fresh();
  event.cue_id = cue;
  event.time = time;
  event.transition = std::string(perform_controller::transition_name(perform.transition));
  const double tempo = perform.duration_bpm();
  event.duration = perform.transition == perform_controller::Transition::Glitch ? 15 / tempo
                                                                                 : perform.glide_beats * 60 / tempo;
  return event;
}

// The new event replaces whatever sits at the snapped time, so adding twice at one spot leaves one
// event.
void Model::add_event(const session::Id& cue, double time) {
  if (!can_edit_perform() || !std::isfinite(time) || document_mut().events.size() >= session::kMaxLookEvents) return;
  if (!find_cue(cue)) return;
  structural_undo("timeline-add");
  ensure_timeline_initial();
  const double t = snap_time(time);
  session::LookEvent event = new_event(cue, t);
  // The id is copied here because the event is moved into the list before it is selected.
  const session::Id id = event.id;
  auto& events = document_mut().events;
  std::erase_if(events, [t](const session::LookEvent& e) { return std::abs(e.time - t) <= kSameTime; });
  events.push_back(std::move(event));
  sort_events(events);
  select_events({id}, id);
  raise(changes::PERFORMANCE);
}

// Adds an event that carries on the look already running at `time`. It lands on a frame, without
// beat or hit snapping, and does nothing if an event is already there.
void Model::split_event(double time) {
  if (!can_edit_perform() || !std::isfinite(time) || document_mut().events.size() >= session::kMaxLookEvents) return;
  const double rate = timeline_frame_rate();
  const double frame = rate > 0 ? 1 / std::max(rate, 1.0) : 1.0 / 30;
  // The new event starts at least one frame before the end: a 1 s timeline at 4 frames a second
  // allows 0.75 s at the latest.
  const double last = std::max(timeline_length() - frame, 0.0);
  double t = std::clamp(time, 0.0, last);
  t = std::clamp(round_half_away(t / frame) * frame, 0.0, last);
  const auto& events = document_mut().events;
  if (std::any_of(events.begin(), events.end(), [t](const session::LookEvent& e) { return std::abs(e.time - t) <= kSameTime; }))
    return;

  const session::LookEvent* previous = nullptr;
  // `>=` picks the later entry among events with equal times.
  for (const auto& e : events)
    if (e.time < t && (!previous || e.time >= previous->time)) previous = &e;
  const auto timeline = prepare_timeline();
  const render::LookChange* change = timeline ? timeline->event(t) : nullptr;

  session::LookEvent event;
  // With no earlier event, or no prepared change to continue, the split is a cut to the starting
  // look, carried in the event as its own snapshot.
  if (!previous || !change) {
    const auto& initial = document_mut().initial;
    session::Cue look = initial ? *initial : current_cue("Timeline start");
    event.cue_id = look.id;
    event.transition = "cut";
    event.snapshot = std::move(look);
  } else {
    // A full copy, so nothing points into the event list when the later `push_back` may move its
    // storage. It keeps the earlier event's cue, transition and duration.
    event = *previous;
    session::LookContinuation continuation;
    // Tells how far into the earlier event the new one begins. With that event at 2 s and an
    // offset of 0.5, a split at 3 s gives 1.5.
    continuation.elapsed = t - previous->time + change->offset;
    // A glide also needs the look it came from, or the second half couldn't resume midway.
    // `paste_events` refuses a continued glide that lacks it.
    if (previous->transition == "glide") {
      session::Cue from;
      from.id = session::Id::fresh();
      from.name = "Transition source";
      from.look_id = looks[look_index].id;
      for (std::size_t i = 0; i < kParameterCount; ++i) {
        const ParamDesc& desc = core->descriptor(param_at(i));
        if (desc.kind != ParamKind::TriggerTime) from.parameters[desc.key] = change->from_values[i];
      }
      // The index check keeps a macro beyond `kMacroCount` from reading past `from_macros`.
      for (const auto& macro : core->schema().macros)
        if (macro.index < kMacroCount) from.macros[macro.key] = change->from_macros[macro.index];
      from.modulation_targets = modulation_targets(change->from_values);
      continuation.from = std::move(from);
    }
    event.continuation = std::move(continuation);
  }
  event.id = session::Id::fresh();
  event.time = t;
  const session::Id id = event.id;
  // Undo is taken only after the last possible refusal, so a refused split adds no undo step.
  structural_undo("timeline-copy");
  ensure_timeline_initial();
  auto& document = document_mut();
  document.events.push_back(std::move(event));
  sort_events(document.events);
  select_events({id}, id);
  raise(changes::PERFORMANCE);
}

// Pastes the whole group or nothing. Spacing is kept to the nearest frame, and the group slides
// later as one block until each event is at least a frame from every existing one.
void Model::paste_events(std::vector<session::LookEvent> pasted, double time) {
  if (!can_edit_perform() || !std::isfinite(time) || pasted.empty() ||
      document_mut().events.size() + pasted.size() > session::kMaxLookEvents)
    return;
  for (const auto& e : pasted) {
    if (!std::isfinite(e.time) || e.time < 0 || !std::isfinite(e.duration) || e.duration < 0 || e.duration > 60 ||
        !session::is_transition_name(e.transition))
      return;
    if (e.continuation && (!std::isfinite(e.continuation->elapsed) || e.continuation->elapsed < 0)) return;
    if (e.transition == "glide" && e.continuation && !e.continuation->from) return;
  }
  sort_events(pasted);
  const double rate = timeline_frame_rate();
  const double frame = rate > 0 ? 1 / rate : 1.0 / 30;
  std::vector<double> offsets;
  for (const auto& e : pasted) {
    // Offsets count from the earliest pasted event in whole frames. At 4 frames a second, a gap of
    // 0.3 s is 1.2 frames and becomes 0.25 s.
    offsets.push_back(frame * round_half_away((e.time - pasted.front().time) / frame));
    // Two events that round to the same frame refuse the paste. The small margin allows for
    // rounding error in the subtraction.
    if (offsets.size() > 1 && offsets.back() - offsets[offsets.size() - 2] < frame - 1e-7) return;
  }
  // Start of the last frame that begins before the end: 1 s at 4 frames a second gives ceil(4) - 1
  // = 3 frames, or 0.75 s. `latest` is where the group may start so that its final event still
  // fits.
  const double last = frame * std::max(std::ceil(timeline_length() / frame) - 1, 0.0);
  const double latest = last - offsets.back() + 1e-7;
  double start = frame * std::max(round_half_away(time / frame), 0.0);
  if (start > latest) return;

  const auto& existing = document_mut().events;
  const std::size_t passes = existing.size() * pasted.size() + 1;
  // Each pass finds the largest shift any clash needs and applies it to the whole group. It then
  // checks again, since the move may cause a new clash. With frames of 0.25 s, a start at 1.0 and
  // an existing event at 1.1, the shift is ceil(1.4) = 2 frames, giving 1.5. The start only grows,
  // and the pass limit guarantees an end.
  for (std::size_t pass = 0;; ++pass) {
    double shift = 0;
    for (const double r : offsets)
      for (const auto& e : existing)
        if (std::abs(e.time - (start + r)) < frame - 1e-7)
          shift = std::max(shift, frame * std::ceil((frame + e.time - r - start) / frame - 1e-7));
    if (!(shift > 0)) break;
    start += shift;
    if (start > latest || pass + 1 >= passes) return;
  }

  std::set<session::Id> ids;
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    pasted[i].id = session::Id::fresh();
    pasted[i].time = start + offsets[i];
    ids.insert(pasted[i].id);
  }
  // The trial runs on a copy holding just the pasted events and the current snapshots, so a failed
  // validation leaves the real document as it was.
  session::Session check = state.session;
  auto& checked = check.perform_document.emplace();
  checked.events = pasted;
  checked.snapshots = document_mut().snapshots;
  checked.workspace = "live";
  if (!check.validate(catalog)) return;

  // Read before the events are moved out of `pasted` below.
  const session::Id first = pasted.front().id;
  structural_undo("timeline-paste");
  ensure_timeline_initial();
  auto& events = document_mut().events;
  for (auto& e : pasted) events.push_back(std::move(e));
  sort_events(events);
  select_events(ids, first);
  raise(changes::PERFORMANCE);
}

// Replaces the whole timeline with one event per usable hit, handing out cues in rotation: three
// cues over five hits give 1, 2, 3, 1, 2. The document's steps supply the rotation if there are
// any, otherwise the cues marked `cycles`.
void Model::generate_hits() {
  if (!can_edit_perform()) return;
  const auto& document = state.session.perform_document;
  std::vector<session::Id> cycle;
  if (document && !document->steps.empty()) {
    for (const auto& step : document->steps) cycle.push_back(step.cue_id);
  } else if (state.session.cues) {
    for (const auto& cue : *state.session.cues)
      if (cue.cycles) cycle.push_back(cue.id);
  }
  if (cycle.empty()) return;
  // Equal or unsorted analysis times would give events the timeline refuses.
  std::vector<double> times;
  // A NaN fails this comparison too, so none reaches `std::sort`, whose ordering it would break.
  const double length = timeline_length();
  for (const double t : perform.file_hits)
    if (t < length) times.push_back(t);
  std::sort(times.begin(), times.end());
  std::vector<double> kept;
  for (const double t : times) {
    // Each time is measured against the last one kept, so a run of near-equal hits can't slip
    // through in small steps.
    if (!std::isfinite(t) || t < 0 || (!kept.empty() && t - kept.back() <= kSameTime)) continue;
    kept.push_back(t);
    if (kept.size() == session::kMaxLookEvents) break;
  }
  if (kept.empty()) return;
  structural_undo("timeline-generate");
  auto& target = document_mut();
  // Unlike `ensure_timeline_initial`, this overwrites an earlier starting look. The kept times are
  // already in order, so the events need no sort.
  target.initial = current_cue("Timeline start");
  target.events.clear();
  for (std::size_t i = 0; i < kept.size(); ++i) target.events.push_back(new_event(cycle[i % cycle.size()], kept[i]));
  raise(changes::PERFORMANCE);
}

void Model::commit_timeline_edit(const perform_controller::EditPreview& edit) {
  if (!can_edit_perform() || !state.session.perform_document) return;
  auto& document = *state.session.perform_document;
  // The edit applies only if the document still holds the events the preview began from; a stale
  // preview or one that changes nothing is dropped.
  if (edit.events_before != document.events || edit.events_after == document.events) return;
  // The view builds the events; only a set the session can save is stored.
  session::Session check = state.session;
  check.perform_document->events = edit.events_after;
  if (!check.validate(catalog)) return;
  structural_undo("timeline-edit");
  document.events = edit.events_after;
  // The old anchor stays if it is still among the selected events, otherwise the first selected
  // one takes over.
  select_events(edit.selection_after, perform.event_anchor);
  raise(changes::PERFORMANCE);
}

// Ids not in the document are dropped, so the selection never names a missing event. The anchor is
// `primary` if selected, else the first selected event in document order. Step and cue selections
// are cleared, and an empty set clears the focus as well.
void Model::select_events(const std::set<session::Id>& ids, const std::optional<session::Id>& primary) {
  std::set<session::Id> selection;
  std::optional<session::Id> anchor;
  if (const auto& document = state.session.perform_document) {
    for (const auto& e : document->events) {
      if (!ids.contains(e.id)) continue;
      selection.insert(e.id);
      if (!anchor) anchor = e.id;
    }
    if (primary && selection.contains(*primary)) anchor = primary;
  }
  perform.selected_events = std::move(selection);
  perform.event_anchor = anchor;
  perform.selected_step.reset();
  perform.selected_cue.reset();
  perform.focused_look.reset();
  // An anchor is found only inside a document, so the document can be read here without another
  // check.
  if (anchor) {
    for (const auto& e : state.session.perform_document->events)
      if (e.id == *anchor) perform.focused_look = e.cue_id;
  }
}

// Edits a copy and then swaps the pointer, so a holder of the old performance keeps an unchanged
// one. The undo step and the swap happen even when the edit finds no match.
void Model::edit_recorded_moves(const timeline::MovesEdit& edit) {
  if (!can_edit_perform()) return;
  structural_undo("recorded-moves:edit");
  auto moves = std::make_shared<render::Performance>(*performance);
  const auto lane_keyed = [&](const std::string& key) {
    return std::find_if(moves->lanes.begin(), moves->lanes.end(), [&](const render::Lane& l) { return l.key == key; });
  };
  namespace me = timeline::moves_edit;
  std::visit(Overloaded{
                 [&](const me::MoveHit& e) {
                   for (auto& hit : moves->hits) {
                     if (hit.id.value != e.hit) continue;
                     hit.time = std::max(e.time, 0.0);
                     break;
                   }
                 },
                 [&](const me::RemoveHit& e) {
                   std::erase_if(moves->hits, [&](const render::Hit& h) { return h.id.value == e.hit; });
                 },
                 [&](const me::MovePass& e) {
                   const auto lane = lane_keyed(e.key);
                   // Leaves only this handler; the swap below still runs.
                   if (lane == moves->lanes.end()) return;
                   for (auto& pass : lane->passes) {
                     if (pass.id.value != e.pass) continue;
                     // Must come before `front()`, which needs at least one point.
                     if (pass.points.empty()) break;
                     // A pass can start at 0 at the earliest.
                     const double d = std::max(e.shift, -pass.points.front().time);
                     // Every point moves by the same amount, so the pass keeps its shape. A first
                     // point at 1.5 with a shift of -2 moves by -1.5 and lands on 0.
                     for (auto& p : pass.points) p.time += d;
                     break;
                   }
                 },
                 [&](const me::RemovePass& e) {
                   const auto lane = lane_keyed(e.key);
                   if (lane != moves->lanes.end())
                     std::erase_if(lane->passes, [&](const render::Pass& p) { return p.id.value == e.pass; });
                   // A lane left without passes goes too.
                   std::erase_if(moves->lanes, [](const render::Lane& l) { return l.passes.empty(); });
                 },
                 [&](const me::RemoveLane& e) {
                   std::erase_if(moves->lanes, [&](const render::Lane& l) { return l.key == e.key; });
                 },
             },
             edit);
  performance = std::move(moves);
  ++pass_serial;
}

}  // namespace ov_model::model
