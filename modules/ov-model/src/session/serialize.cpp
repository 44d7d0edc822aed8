/*
 * Turns a session and everything in it into JSON values, one serialize overload per type, each
 * calling those of its parts. Session is the outermost, and its overload reaches cues, lanes, hits
 * and the perform document. Required fields are written unconditionally, even when a list is
 * empty, while an unset optional leaves its key out altogether. Nothing is validated here, so the
 * caller has to check the session first. The key strings are the stored format: renaming one
 * changes what is written to files.
 */
#include "ov_model/session/serialize.h"

namespace ov_model::session {

using ov_canonical_json::Array;
using ov_canonical_json::Object;
using ov_canonical_json::Value;

namespace {

// Each map entry becomes a member under its own key, and an empty map gives an empty object.
Value map_value(const NumberMap& map) {
  Object object;
  for (const auto& [key, value] : map) object.emplace(key, value);
  return object;
}

// The same for maps whose values are text, such as modulation targets.
Value map_value(const TextMap& map) {
  Object object;
  for (const auto& [key, value] : map) object.emplace(key, value);
  return object;
}

// Keeps the order of the list and picks the serialize overload by element type. A new element type
// therefore needs its own overload before it can be listed.
template <class T>
Value list_value(const std::vector<T>& list) {
  Array array;
  array.reserve(list.size());
  for (const T& element : list) array.push_back(serialize(element));
  return array;
}

// An unset value adds no key at all, not even a null. This template handles types that have a
// serialize overload, and the overloads below handle those that don't.
template <class T>
void put_optional(Object& object, std::string_view key, const std::optional<T>& value) {
  if (value) object.emplace(key, serialize(*value));
}

// Plain numbers go straight into the object. For an optional double, this overload is preferred to
// the template, which would look for a serialize of a double.
void put_optional(Object& object, std::string_view key, const std::optional<double>& value) {
  if (value) object.emplace(key, *value);
}

void put_optional(Object& object, std::string_view key, const std::optional<std::string>& value) {
  if (value) object.emplace(key, *value);
}

// Tests whether the flag is set, not its value, so an explicit false is still written.
void put_optional(Object& object, std::string_view key, const std::optional<bool>& value) {
  if (value) object.emplace(key, *value);
}

// A list that is present but empty is written as an empty array, which keeps it distinct from an
// absent one.
void put_optional(Object& object, std::string_view key, const std::optional<std::vector<Cue>>& value) {
  if (value) object.emplace(key, list_value(*value));
}

}  // namespace

// Written as the 36-character upper-case form that Id::parse can read back.
Value serialize(const Id& id) { return id.text(); }

// Any value other than press is written as "pulse", so a further signal would need its own case
// here.
Value serialize(Signal signal) { return signal == Signal::press ? "press" : "pulse"; }

Value serialize(Timing timing) {
  switch (timing) {
    case Timing::now: return "now";
    case Timing::beat: return "beat";
    case Timing::bar: return "bar";
  }
  // Reached only by a value outside the three named ones, which is then written as "now".
  return "now";
}

Value serialize(const OscLookTrigger& trigger) {
  return Object{{"id", serialize(trigger.id)},
                {"address", trigger.address},
                {"host", trigger.host},
                {"signal", serialize(trigger.signal)},
                {"timing", serialize(trigger.timing)}};
}

// The three maps are written even when empty. Only the look-only flag, the cycles and the triggers
// may be missing from the object.
Value serialize(const Cue& cue) {
  Object object{{"id", serialize(cue.id)},
                {"name", cue.name},
                {"lookID", cue.look_id},
                {"parameters", map_value(cue.parameters)},
                {"macros", map_value(cue.macros)},
                {"modulationTargets", map_value(cue.modulation_targets)}};
  put_optional(object, "lookOnly", cue.look_only);
  put_optional(object, "cycles", cue.cycles);
  // Calls list_value directly because the list overload of put_optional takes cues only. An empty
  // trigger list is still written as an empty array.
  if (cue.osc_triggers) object.emplace("oscTriggers", list_value(*cue.osc_triggers));
  return object;
}

Value serialize(const Asset& asset) {
  Object object{{"path", asset.path}};
  put_optional(object, "relativePath", asset.relative_path);
  return object;
}

Value serialize(const GlobalModulation& modulation) {
  return Object{{"parameters", map_value(modulation.parameters)}, {"targets", map_value(modulation.targets)}};
}

Value serialize(const Point& point) { return Object{{"time", point.time}, {"value", point.value}}; }

// Passes become an array of arrays of points: one pass with two points gives one inner array
// holding two objects. Passes carry no name or id, so their order is all that tells them apart.
Value serialize(const Lane& lane) {
  Array passes;
  passes.reserve(lane.passes.size());
  for (const auto& pass : lane.passes) passes.push_back(list_value(pass));
  return Object{{"kind", lane.kind}, {"key", lane.key}, {"passes", std::move(passes)}};
}

Value serialize(const Hit& hit) { return Object{{"key", hit.key}, {"time", hit.time}}; }

// Seven settings are written each time. The audio multiplier, driver, hit sensitivity and hit gap
// appear only when set.
Value serialize(const PerformSettings& settings) {
  Object object{{"clockSource", settings.clock_source}, {"bpm", settings.bpm},
                {"launch", settings.launch},            {"transition", settings.transition},
                {"glideBeats", settings.glide_beats},   {"advanceBeats", settings.advance_beats},
                {"order", settings.order}};
  put_optional(object, "audioMultiplier", settings.audio_multiplier);
  put_optional(object, "driver", settings.driver);
  put_optional(object, "hitSensitivity", settings.hit_sensitivity);
  put_optional(object, "hitGap", settings.hit_gap);
  return object;
}

// A step refers to its cue by identifier and doesn't embed it. An unset transition or duration
// stays absent, so a reader can tell it from one set on the step.
Value serialize(const PerformStep& step) {
  Object object{{"id", serialize(step.id)}, {"cueID", serialize(step.cue_id)}};
  put_optional(object, "transition", step.transition);
  put_optional(object, "duration", step.duration);
  return object;
}

Value serialize(const LookContinuation& continuation) {
  Object object{{"elapsed", continuation.elapsed}};
  put_optional(object, "from", continuation.from);
  return object;
}

// `snapshot` embeds a whole cue, while `snapshotID` points into the snapshot list stored beside
// the events. Each is written independently, so an event that has both keeps both.
Value serialize(const LookEvent& event) {
  Object object{{"id", serialize(event.id)},
                {"cueID", serialize(event.cue_id)},
                {"time", event.time},
                {"transition", event.transition},
                {"duration", event.duration}};
  put_optional(object, "snapshot", event.snapshot);
  put_optional(object, "snapshotID", event.snapshot_id);
  put_optional(object, "continuation", event.continuation);
  return object;
}

// The byte count is added by hand, under the same rule as the other optionals: no value, no key.
Value serialize(const PerformTakeAsset& asset) {
  Object object{{"path", asset.path}};
  if (asset.byte_count) object.emplace("byteCount", *asset.byte_count);
  put_optional(object, "modifiedAt", asset.modified_at);
  return object;
}

// The song range, its offset and the live video flag are written whatever the audio source is. The
// file references and the input's identifier appear only when set.
Value serialize(const PerformTakeSource& source) {
  Object object{{"liveVideo", source.live_video},
                {"audioSource", source.audio_source},
                {"songIn", source.song_in},
                {"songOut", source.song_out},
                {"songOffset", source.song_offset}};
  put_optional(object, "media", source.media);
  put_optional(object, "audio", source.audio);
  put_optional(object, "audioInputUID", source.audio_input_uid);
  return object;
}

// A take carries its own starting state, events, lanes and hits, so it doesn't share the session's
// lists of the same names.
Value serialize(const PerformTake& take) {
  Object object{{"initial", serialize(take.initial)},
                {"events", list_value(take.events)},
                {"lanes", list_value(take.lanes)},
                {"hits", list_value(take.hits)},
                {"duration", take.duration}};
  put_optional(object, "snapshots", take.snapshots);
  put_optional(object, "startTime", take.start_time);
  put_optional(object, "source", take.source);
  return object;
}

// The start and end are written even when the loop is disabled, so switching it off doesn't lose
// the range.
Value serialize(const LoopRange& range) {
  return Object{{"enabled", range.enabled}, {"start", range.start}, {"end", range.end}};
}

// Steps and events are present even when empty. The take is nested whole, with its own snapshots
// separate from the document's.
Value serialize(const PerformDocument& document) {
  Object object{{"steps", list_value(document.steps)},
                {"events", list_value(document.events)},
                {"workspace", document.workspace}};
  put_optional(object, "initial", document.initial);
  put_optional(object, "snapshots", document.snapshots);
  put_optional(object, "take", document.take);
  put_optional(object, "loopRange", document.loop_range);
  return object;
}

// Builds the root object that Session::data turns into text. A new session field must be added
// here or it is lost on saving.
Value serialize(const Session& session) {
  Object object{{"version", session.version},
                {"lookID", session.look_id},
                {"parameters", map_value(session.parameters)},
                {"macros", map_value(session.macros)},
                {"modulationTargets", map_value(session.modulation_targets)}};
  put_optional(object, "media", session.media);
  put_optional(object, "sourceB", session.source_b);
  put_optional(object, "audio", session.audio);
  object.emplace("audioSource", session.audio_source);
  object.emplace("songIn", session.song_in);
  object.emplace("songOut", session.song_out);
  object.emplace("songOffset", session.song_offset);
  object.emplace("songInRender", session.song_in_render);
  object.emplace("playhead", session.playhead);
  object.emplace("looping", session.looping);
  object.emplace("codec", session.codec);
  object.emplace("loopBlend", session.loop_blend);
  object.emplace("feedbackWarmup", session.feedback_warmup);
  // These are the session's own recordings. Those of a take are written inside the perform
  // document.
  object.emplace("lanes", list_value(session.lanes));
  object.emplace("hits", list_value(session.hits));
  put_optional(object, "cues", session.cues);
  put_optional(object, "selectedCueID", session.selected_cue_id);
  put_optional(object, "perform", session.perform);
  put_optional(object, "performDocument", session.perform_document);
  put_optional(object, "globalModulation", session.global_modulation);
  return object;
}

}  // namespace ov_model::session
