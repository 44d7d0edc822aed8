/*
 * Holds the dock's logic apart from any widget. read_dock copies what the dock needs from the
 * model into a DockState, and the later functions turn that snapshot into a timeline, menu rows or
 * intents. set_lane also needs the model for events and names, so both arguments should describe
 * the same moment. Choices come back as intents for the caller to send; nothing here changes the
 * model.
 */
#include "ov_views/perform/dock_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ov_model/model/model.h"

namespace ov_views::shell::perform::dock {

namespace pi = ov_model::perform_controller::intent;
using ov_model::perform_controller::AdvanceDriver;

namespace {

const ov_model::session::Cue* find_look(const ov_model::model::Model& model, const ov_model::session::Id& id) {
  const auto& looks = model.state.session.cues;
  if (!looks) return nullptr;
  for (const auto& look : *looks)
    if (look.id == id) return &look;
  return nullptr;
}

// The name stored with the event comes first, then a snapshot found by id, then the look's present
// name. A missing snapshot falls through to the look, and a missing look to the plain word.
std::string event_name(const ov_model::model::Model& model, const ov_model::session::PerformDocument& document,
                       const ov_model::session::LookEvent& event) {
  if (event.snapshot) return event.snapshot->name;
  if (event.snapshot_id && document.snapshots)
    for (const auto& snapshot : *document.snapshots)
      if (snapshot.id == *event.snapshot_id) return snapshot.name;
  if (const auto* look = find_look(model, event.cue_id)) return look->name;
  return "Look";
}

}  // namespace

DockState read_dock(const ov_model::model::Model& model) {
  DockState s;
  const auto& perform = model.perform;
  const auto& document = model.state.session.perform_document;
  s.recording = model.is_recording();
  s.keys_enabled = !s.recording && !model.services.export_running && !perform.pad_edit;
  s.steps = document ? document->steps.size() : 0;
  s.steps_exist = s.steps > 0;
  s.held = perform.program_held;
  s.take_in_progress = perform.recording;
  s.launch = std::uint8_t(perform.launch);
  // Hand is 0, Hits is 1 and any other driver is 2; shows_sequence relies on 0 meaning advance by
  // hand.
  s.advance = perform.driver == AdvanceDriver::Hand ? 0 : perform.driver == AdvanceDriver::Hits ? 1 : 2;
  s.arrange = model.workspace() == ov_model::model::Workspace::Arrange;
  s.can_play_set = model.can_play_set();
  s.can_edit = model.can_edit_perform();
  s.has_recorded_set = model.has_recorded_set();
  const auto& out = model.sources.output;
  s.outputs_on = out.display.enabled || out.ndi.enabled || out.frame_share.enabled || out.camera.enabled;
  s.song_placed = model.state.song.has_value();
  s.movie_file = model.media.kind == ov_host::MediaKind::Movie && !model.sources.live.live;
  s.bpm = perform.bpm;
  // The remainder keeps the sign of a negative index, so beat -1 gives -1 and is moved up to 3.
  // The result lies in 0 to 3.
  const std::int64_t beat = perform.beat_index % 4;
  s.beat = std::uint8_t(beat < 0 ? beat + 4 : beat);
  double position = 0;
  // A placed song supplies its own playhead; without one the transport's time is used, and with
  // neither the position stays 0.
  if (s.song_placed) {
    position = perform.playhead;
  } else if (model.transport) {
    position = model.transport->time;
  }
  s.position = std::isfinite(position) ? std::max(position, 0.0) : 0.0;
  if (document && document->loop_range)
    s.loop = Loop{document->loop_range->start, document->loop_range->end, document->loop_range->enabled};
  return s;
}

bool shows_sequence(const DockState& state) { return state.steps_exist || state.advance != 0; }

std::string position_text(double seconds) {
  // NaN, infinity and negative values all read as 0:00, and part seconds are dropped: 125.7 gives
  // 2:05. The cap below keeps the cast in range.
  const double whole = std::isfinite(seconds) ? std::floor(std::max(seconds, 0.0)) : 0.0;
  const auto total = static_cast<long long>(std::min(whole, 1e15));
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  return text;
}

// Leaves 16 off the window's width, so 400 gives 384 if widest allows it. widest must be at least
// 300, since std::clamp needs its bounds in order.
float popover_width(float window_width, float widest) { return std::clamp(window_width - 16, 300.0f, widest); }

SetLane set_lane(const ov_model::model::Model& model, const DockState& state) {
  SetLane lane;
  const auto& document = model.state.session.perform_document;
  const std::vector<ov_model::session::LookEvent>* events = nullptr;
  if (document) {
    // During a take the lane shows the take's events only; if there is no take yet it stays empty
    // instead of showing the older set.
    if (state.take_in_progress) {
      if (document->take) events = &document->take->events;
    } else {
      events = &document->events;
    }
  }
  double length = 8;
  if (state.song_placed) {
    const double song = model.perform.song_duration;
    if (std::isfinite(song) && song > 0) {
      length = song;
    } else if (document && !document->events.empty()) {
      // Without a usable song length the lane ends one second after the last event, but not before
      // 8: a last event at 12 gives 13, one at 3 gives 8.
      length = std::max(8.0, document->events.back().time + 1);
    }
  } else {
    if (model.media.duration > 0 && std::isfinite(model.media.duration)) {
      length = model.media.duration;
    } else if (document && document->take) {
      length = document->take->duration;
    }
    length = std::max(length, 0.1);
  }
  // Written as a negated comparison so that NaN, which std::max lets through above, is caught as
  // well. Everything below divides by length.
  if (!(length >= std::numeric_limits<double>::epsilon())) length = std::numeric_limits<double>::epsilon();

  const std::size_t shown = events ? events->size() : 0;
  lane.label = "Recorded set, " + std::to_string(shown) + " look change" + (shown == 1 ? "" : "s");
  lane.playhead = std::clamp(state.position / length, 0.0, 1.0);
  if (shown == 0) {
    // A live input has no movie to play or export, and its footage is not kept.
    lane.empty_text = state.take_in_progress ? "Recording\u2026 press pads and move controls"
                      : model.sources.live.live
                          ? "Record set captures pad presses and control moves over the live input. Its footage is "
                            "not recorded."
                          : "Record set captures pad presses and control moves while the movie plays. Export renders "
                            "the set.";
    return lane;
  }
  // The last event at or before the playhead is current, which counts on events being in time
  // order. Before the first event none is.
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < shown; ++i)
    if ((*events)[i].time <= state.position) current = i;
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& event = (*events)[i];
    // A block runs to the next event. The last one runs to the playhead during a take, so it
    // grows, and otherwise to the end. With a length of 10 and events at 2 and 5, the blocks start
    // at 0.2 and 0.5 and are 0.3 and 0.5 wide.
    double end = i + 1 < shown ? (*events)[i + 1].time : state.take_in_progress ? state.position : length;
    // Keeps a block's width from going negative when its end would fall before its start.
    end = std::max(end, event.time);
    lane.blocks.push_back(LaneBlock{event.time / length, (end - event.time) / length,
                                    event_name(model, *document, event), current == i});
  }
  return lane;
}

std::vector<MenuRow> set_menu(const DockState& state) {
  std::vector<MenuRow> rows;
  rows.push_back({"settings", "Auto-advance & Settings\u2026", true, std::nullopt});
  rows.push_back({});
  const bool loop_marks = state.can_edit && (state.song_placed || state.movie_file);
  rows.push_back({"loop-start", "Set Loop Start at Playhead", loop_marks, std::nullopt});
  rows.push_back({"loop-end", "Set Loop End at Playhead", loop_marks, std::nullopt});
  // The toggle row appears only for a range whose start lies before its end.
  if (state.loop && state.loop->start < state.loop->end)
    rows.push_back({"loop",
                    "Loop " + position_text(state.loop->start) + " \u2013 " + position_text(state.loop->end),
                    state.can_edit, state.loop->enabled});
  rows.push_back({});
  rows.push_back({"clear", "Clear Set", state.can_edit && state.has_recorded_set, std::nullopt});
  return rows;
}

// Works from the state the menu was drawn with, so a loop mark lands at the position held there
// even if playback has moved on. An unknown id returns an empty choice.
MenuChoice choose_set_menu(std::string_view id, const DockState& drawn) {
  const double p = drawn.position;
  const Loop loop = drawn.loop.value_or(Loop{});
  MenuChoice choice;
  if (id == "settings") {
    choice.open_settings = true;
  } else if (id == "loop-start") {
    // Moving one end keeps the loop on only if the range still runs forward. With a loop from 10
    // to 20 and the playhead at 25, the new start is stored as 25 but the loop is switched off.
    choice.intent = pi::SetLoopRange{p, loop.end, loop.enabled && loop.end > p};
  } else if (id == "loop-end") {
    choice.intent = pi::SetLoopRange{loop.start, p, loop.enabled && p > loop.start};
  } else if (id == "loop") {
    if (drawn.loop) choice.intent = pi::SetLoopRange{loop.start, loop.end, !loop.enabled};
  } else if (id == "clear") {
    choice.intent = pi::ClearSet{};
  }
  return choice;
}

std::optional<PerformIntent> drop_intent(std::string_view key, const DockState& state) {
  // Keys without the library prefix are refused, as are drops while editing is barred. The key is
  // passed on whole, with the step count, which is one past the last step's index.
  if (!key.starts_with("library-look:") || !state.can_edit) return std::nullopt;
  return PerformIntent{pi::DropLookInSequence{std::string(key), state.steps}};
}

PerformIntent play_set_intent(const DockState& state) {
  if (state.arrange) return pi::ActivateProgram{false};
  return pi::PlaySet{};
}

}  // namespace ov_views::shell::perform::dock
