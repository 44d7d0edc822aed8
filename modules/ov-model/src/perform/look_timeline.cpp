// The look timeline: the performance document's initial look and look events
// as timed look changes, and the program following it during playback.
#include <algorithm>
#include <compare>

#include "ov_model/model/model.h"

namespace ov_model::model {

namespace render = ov_host::render;

// A snapshot id is final: if the document lacks that snapshot the answer is null, with no fallback
// to the event's own snapshot or to the session look. event_snapshot() differs here, as it does
// fall back to the carried snapshot.
const session::Cue* Model::event_look(const session::PerformDocument& document, const session::LookEvent& event) const {
  if (event.snapshot_id) {
    if (!document.snapshots) return nullptr;
    const auto found = std::find_if(document.snapshots->begin(), document.snapshots->end(),
                                    [&](const session::Cue& c) { return c.id == *event.snapshot_id; });
    return found == document.snapshots->end() ? nullptr : &*found;
  }
  if (event.snapshot) return &*event.snapshot;
  return find_cue(event.cue_id);
}

// Gives nothing when there is no document, or when it has neither an initial look nor events.
// Otherwise the changes are built in time order, each able to start from the state left by those
// before it.
std::optional<render::LookTimeline> Model::prepare_timeline() {
  const auto& document = state.session.perform_document;
  if (!document) return std::nullopt;
  render::LookTimeline timeline;
  if (document->initial) {
    const auto pad = cue_state(*document->initial);
    timeline.base_values = pad.values;
    timeline.base_macros = pad.macros;
  } else if (document->events.empty()) {
    return std::nullopt;
  } else {
    // Events without an initial look start from what the program holds now.
    timeline.base_values = base_values;
    for (ParamId id : trigger_params) timeline.base_values[index(id)] = -1;  // never fires
    timeline.base_macros = macros;
  }
  // Numbers can be blended between looks, while toggles and choices can only switch. Trigger times
  // go in neither list.
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    const ParamKind kind = core->descriptor(param_at(i)).kind;
    if (kind == ParamKind::Number) timeline.blended_indices.push_back(static_cast<std::uint32_t>(i));
    if (kind == ParamKind::Toggle || kind == ParamKind::Choice)
      timeline.switched_indices.push_back(static_cast<std::uint32_t>(i));
  }
  // The same macro slot that apply_timeline_picture() sets to 1 while a glitch lane is on.
  timeline.glitch_macro = 2;
  if (const auto kick = ParamId::from_key("syncKickAt")) timeline.trigger_param = static_cast<std::uint32_t>(kick->value());

  // Pointers are sorted so that the document keeps its own order. The stable sort leaves events at
  // equal times in document order, and strong_order gives a consistent ordering for any double,
  // which a plain less-than does not with NaN.
  std::vector<const session::LookEvent*> events;
  for (const auto& event : document->events) events.push_back(&event);
  std::stable_sort(events.begin(), events.end(), [](const session::LookEvent* a, const session::LookEvent* b) {
    return std::strong_order(a->time, b->time) < 0;
  });

  std::optional<double> anchor;
  for (const session::LookEvent* event : events) {
    const session::Cue* look = event_look(*document, *event);
    // An event whose look cannot be found adds no change, so the earlier state carries on through
    // it.
    if (!look) continue;
    render::LookChange change;
    change.start = event->time;
    change.offset = event->continuation ? event->continuation->elapsed : 0;
    change.duration = event->duration;
    const auto to = cue_state(*look);
    change.to_values = to.values;
    change.to_macros = to.macros;
    if (event->continuation && event->continuation->from) {
      const auto from = cue_state(*event->continuation->from);
      change.from_values = from.values;
      change.from_macros = from.macros;
    } else {
      // Asks the timeline built so far what it shows at this time. That is why events are visited
      // in time order and each change is pushed only once it is complete.
      timeline.state_into(change.from_values, change.from_macros, event->time);
    }
    if (event->transition == "syncKick") {
      change.transition = render::Transition::SyncKick;
      // The kick is placed where the transition really began: an event at 10 with 1.5 already
      // elapsed anchors at 8.5. Later changes carry this anchor until the next syncKick, and
      // changes before the first one have none.
      anchor = event->time - change.offset;
    } else if (event->transition == "glitch") {
      change.transition = render::Transition::Glitch;
    } else if (event->transition == "glide") {
      change.transition = render::Transition::Glide;
    }
    change.trigger = anchor;
    timeline.events.push_back(std::move(change));
  }
  return timeline;
}

// Puts the picture for the current position on the program: the looks first, then the recorded
// lanes over them.
void Model::apply_timeline_picture() {
  if (!look_timeline) return;
  const double t = perform_position();
  Bank next{};
  MacroAmounts amounts{};
  look_timeline->state_into(next, amounts, t);
  bool glitch = false;
  for (const render::Lane& lane : performance->lanes) {
    // A lane with no value at this time leaves the look's own value showing.
    const auto value = lane.value_at(false, t, t);
    if (!value) continue;
    switch (lane.kind) {
      case render::LaneKind::Parameter:
        if (lane.index < next.size()) next[lane.index] = *value;
        break;
      case render::LaneKind::Macro:
        if (lane.index < amounts.size()) amounts[lane.index] = *value;
        break;
      case render::LaneKind::Glitch:
        glitch = *value > 0.5;
        break;
    }
  }
  // Applied after all lanes, so a recorded value for this macro cannot override an active glitch.
  if (glitch) amounts[2] = 1;

  const auto& document = state.session.perform_document;
  const session::LookEvent* current = nullptr;
  if (document) {
    // Searching from the back means that of two events at the same time, the later one in the
    // document wins.
    for (auto event = document->events.rbegin(); event != document->events.rend(); ++event) {
      if (event->time <= t) {
        current = &*event;
        break;
      }
    }
  }
  const session::Cue* look = current && document ? event_look(*document, *current) : nullptr;
  // Covers the time before the first event, and an event whose look cannot be found.
  if (!look && document && document->initial) look = &*document->initial;
  std::size_t next_index = look_index;
  if (look) {
    if (auto found = looks::index_of_id(looks, look->look_id)) {
      next_index = *found;
    } else {
      // A look id that is not in the list falls back to Clean Slate, or to index 0 if that is
      // missing too. With no look at all, the index stays as it is.
      next_index = looks::index_named(looks, "Clean Slate").value_or(0);
    }
  }
  std::optional<session::Id> selection;
  // An event can still show a snapshot after its session look is gone; in that case nothing is
  // selected.
  if (current && find_cue(current->cue_id)) selection = current->cue_id;
  // Trigger times stay the program's own, so they neither get overwritten nor count as a
  // difference in the comparison below.
  for (ParamId id : trigger_params) next[index(id)] = base_values[index(id)];

  // When playback has changed nothing, the program is left alone and no change is raised.
  if (next == base_values && amounts == macros && next_index == look_index &&
      selection == state.session.selected_cue_id)
    return;
  base_values = next;
  macros = amounts;
  look_index = next_index;
  look_file.reset();
  state.session.selected_cue_id = selection;
  apply_macros();
  raise(changes::PERFORMANCE);
}

// Works on a copy, so the published snapshot keeps its pass data. The copy drops that data and
// resets the bypass, apart from whether anything is recorded.
std::shared_ptr<const RenderSnapshot> Model::performance_snapshot() const {
  const auto published = render_snapshot->load();
  auto snapshot = published ? std::make_shared<RenderSnapshot>(*published) : std::make_shared<RenderSnapshot>();
  snapshot->pass_block.reset();
  snapshot->current_pass.reset();
  snapshot->bypass = {};
  snapshot->bypass.nothing_recorded = performance_bypass().nothing_recorded;
  return snapshot;
}

}  // namespace ov_model::model
