// Typed readers of the session records, straight from the JSON text.
#include <array>
#include <string>

#include "ov_core/json/reader.h"
#include "ov_core/json/record.h"
#include "ov_model/session/session.h"

namespace ov_model::session {
namespace {

using ov_core::json::Field;
using ov_core::json::JsonReader;
using ov_core::json::read_list;
using ov_core::json::read_record;
using ov_core::json::Token;

// Maps keep the last value of a repeated member name.
NumberMap read_number_map(JsonReader& in) {
  NumberMap map;
  // The reader only moves forward: begin_object comes first, and after each next_member that finds
  // a name exactly one value has to be read before the next call.
  in.begin_object("a map");
  // Reused as the buffer for each name in turn. For {"a": 1, "a": 2} the second pass assigns over
  // the first, leaving one entry with the value 2.
  std::string key;
  while (in.next_member(key)) map[key] = in.read_number();
  return map;
}

// The same walk as read_number_map, but values are read with read_string. Keys and values are kept
// as they stand, without a check against known names.
TextMap read_text_map(JsonReader& in) {
  TextMap map;
  in.begin_object("a map");
  std::string key;
  while (in.next_member(key)) map[key] = in.read_string();
  return map;
}

Id read_id(JsonReader& in) {
  const std::string text = in.read_string();
  auto id = Id::parse(text);
  // The dereference below relies on fail not returning: past this line id has a value. The
  // parser's own message is handed on, so the reader's error says what was wrong with the id.
  if (!id) in.fail(id.error().message());
  return *id;
}

// The match is exact, so "Press" ends in the failure. No return follows fail because control does
// not come back from it. A new signal needs its own test here and a place in the message.
Signal read_signal(JsonReader& in) {
  const std::string text = in.read_string();
  if (text == "press") return Signal::press;
  if (text == "pulse") return Signal::pulse;
  in.fail("unknown variant `" + text + "`, expected `press` or `pulse`");
}

// Works as read_signal does, with three accepted words: "beat" gives Timing::beat, while "Beat" or
// an empty text fails.
Timing read_timing(JsonReader& in) {
  const std::string text = in.read_string();
  if (text == "now") return Timing::now;
  if (text == "beat") return Timing::beat;
  if (text == "bar") return Timing::bar;
  in.fail("unknown variant `" + text + "`, expected one of `now`, `beat`, `bar`");
}

// The record readers below share this pattern: a static table pairs each JSON member name with a
// lambda that reads the value into the matching field, and read_record fills the record from it. A
// lambda must read exactly its own value, or the reader stands at the wrong place for the next
// member.
OscLookTrigger read_trigger(JsonReader& in) {
  // The count is part of the array's type, so a new row means raising it: one row too many does
  // not compile, and a count too high leaves a value-initialized row at the end. The lambda's own
  // "in" hides the outer one, and nothing is captured, so the table can be a constant.
  static constexpr std::array<Field<OscLookTrigger>, 5> kFields{{
      {"signal", true, [](JsonReader& in, OscLookTrigger& r) { r.signal = read_signal(in); }},
      {"id", true, [](JsonReader& in, OscLookTrigger& r) { r.id = read_id(in); }},
      {"address", true, [](JsonReader& in, OscLookTrigger& r) { r.address = in.read_string(); }},
      {"host", true, [](JsonReader& in, OscLookTrigger& r) { r.host = in.read_string(); }},
      {"timing", true, [](JsonReader& in, OscLookTrigger& r) { r.timing = read_timing(in); }},
  }};
  return read_record(in, kFields, "struct OscLookTrigger");
}

// The id must parse as an Id, but lookID is kept as plain text, so an unknown look name gets
// through this reader. Cues turn up at several levels: in the session's list, as initial states,
// as snapshots and inside a continuation, so a change here affects them all.
Cue read_cue(JsonReader& in) {
  static constexpr std::array<Field<Cue>, 9> kFields{{
      {"id", true, [](JsonReader& in, Cue& r) { r.id = read_id(in); }},
      {"name", true, [](JsonReader& in, Cue& r) { r.name = in.read_string(); }},
      {"lookID", true, [](JsonReader& in, Cue& r) { r.look_id = in.read_string(); }},
      {"parameters", true, [](JsonReader& in, Cue& r) { r.parameters = read_number_map(in); }},
      {"macros", true, [](JsonReader& in, Cue& r) { r.macros = read_number_map(in); }},
      {"modulationTargets", true, [](JsonReader& in, Cue& r) { r.modulation_targets = read_text_map(in); }},
      {"lookOnly", false, [](JsonReader& in, Cue& r) { r.look_only = in.read_bool(); }},
      {"oscTriggers", false,
       [](JsonReader& in, Cue& r) { r.osc_triggers = read_list<OscLookTrigger>(in, read_trigger); }},
      {"cycles", false, [](JsonReader& in, Cue& r) { r.cycles = in.read_bool(); }},
  }};
  return read_record(in, kFields, "struct Cue");
}

// Gives the cue list one reader for the session's cues and for the snapshots of both a perform
// document and a take.
std::vector<Cue> read_cues(JsonReader& in) { return read_list<Cue>(in, read_cue); }

// Both paths are stored as read. Asset::resolved tests relativePath with is_relative_asset_path
// before using it, so a value such as "../x" loads here but is passed over there in favour of the
// full path.
Asset read_asset(JsonReader& in) {
  static constexpr std::array<Field<Asset>, 2> kFields{{
      {"path", true, [](JsonReader& in, Asset& r) { r.path = in.read_string(); }},
      {"relativePath", false, [](JsonReader& in, Asset& r) { r.relative_path = in.read_string(); }},
  }};
  return read_record(in, kFields, "struct Asset");
}

// Holds the same two map shapes as a cue's parameters and modulationTargets, but the second member
// is named "targets" here.
GlobalModulation read_global_modulation(JsonReader& in) {
  static constexpr std::array<Field<GlobalModulation>, 2> kFields{{
      {"parameters", true, [](JsonReader& in, GlobalModulation& r) { r.parameters = read_number_map(in); }},
      {"targets", true, [](JsonReader& in, GlobalModulation& r) { r.targets = read_text_map(in); }},
  }};
  return read_record(in, kFields, "struct GlobalModulation");
}

Point read_point(JsonReader& in) {
  static constexpr std::array<Field<Point>, 2> kFields{{
      {"time", true, [](JsonReader& in, Point& r) { r.time = in.read_number(); }},
      {"value", true, [](JsonReader& in, Point& r) { r.value = in.read_number(); }},
  }};
  return read_record(in, kFields, "struct Point");
}

// Lets read_lane nest lists: in [[{"time": 0, "value": 1}], []] the outer list holds two passes,
// the first with one point and the second empty.
std::vector<Point> read_pass(JsonReader& in) { return read_list<Point>(in, read_point); }

// The kind is kept as text and not matched against a fixed set. The points stay in the order of
// the file, since nothing here sorts them by time.
Lane read_lane(JsonReader& in) {
  static constexpr std::array<Field<Lane>, 3> kFields{{
      {"kind", true, [](JsonReader& in, Lane& r) { r.kind = in.read_string(); }},
      {"key", true, [](JsonReader& in, Lane& r) { r.key = in.read_string(); }},
      {"passes", true, [](JsonReader& in, Lane& r) { r.passes = read_list<std::vector<Point>>(in, read_pass); }},
  }};
  return read_record(in, kFields, "struct Lane");
}

// The key is kept as text, and no check ties it to a lane of the same session or take.
Hit read_hit(JsonReader& in) {
  static constexpr std::array<Field<Hit>, 2> kFields{{
      {"key", true, [](JsonReader& in, Hit& r) { r.key = in.read_string(); }},
      {"time", true, [](JsonReader& in, Hit& r) { r.time = in.read_number(); }},
  }};
  return read_record(in, kFields, "struct Hit");
}

// Words such as launch, transition and order stay text, unlike Signal and Timing, so a spelling
// this program does not know is no error at this stage. Numbers such as bpm and hitGap get no
// range check in this table.
PerformSettings read_perform_settings(JsonReader& in) {
  using R = PerformSettings;
  static constexpr std::array<Field<R>, 11> kFields{{
      {"clockSource", true, [](JsonReader& in, R& r) { r.clock_source = in.read_string(); }},
      {"bpm", true, [](JsonReader& in, R& r) { r.bpm = in.read_number(); }},
      {"launch", true, [](JsonReader& in, R& r) { r.launch = in.read_string(); }},
      {"transition", true, [](JsonReader& in, R& r) { r.transition = in.read_string(); }},
      {"glideBeats", true, [](JsonReader& in, R& r) { r.glide_beats = in.read_number(); }},
      {"advanceBeats", true, [](JsonReader& in, R& r) { r.advance_beats = in.read_number(); }},
      {"order", true, [](JsonReader& in, R& r) { r.order = in.read_string(); }},
      {"audioMultiplier", false, [](JsonReader& in, R& r) { r.audio_multiplier = in.read_number(); }},
      {"driver", false, [](JsonReader& in, R& r) { r.driver = in.read_string(); }},
      {"hitSensitivity", false, [](JsonReader& in, R& r) { r.hit_sensitivity = in.read_number(); }},
      {"hitGap", false, [](JsonReader& in, R& r) { r.hit_gap = in.read_number(); }},
  }};
  return read_record(in, kFields, "struct PerformSettings");
}

// Both ids go through Id::parse, so a malformed cueID fails the whole read. A well-formed one that
// names no cue passes, because no cue list is at hand here.
PerformStep read_step(JsonReader& in) {
  using R = PerformStep;
  static constexpr std::array<Field<R>, 4> kFields{{
      {"id", true, [](JsonReader& in, R& r) { r.id = read_id(in); }},
      {"cueID", true, [](JsonReader& in, R& r) { r.cue_id = read_id(in); }},
      {"transition", false, [](JsonReader& in, R& r) { r.transition = in.read_string(); }},
      {"duration", false, [](JsonReader& in, R& r) { r.duration = in.read_number(); }},
  }};
  return read_record(in, kFields, "struct PerformStep");
}

// The from cue is a full record, not an id. Nesting stays bounded, since read_cue leads on to
// triggers and never back to an event or a continuation.
LookContinuation read_continuation(JsonReader& in) {
  using R = LookContinuation;
  static constexpr std::array<Field<R>, 2> kFields{{
      {"elapsed", true, [](JsonReader& in, R& r) { r.elapsed = in.read_number(); }},
      {"from", false, [](JsonReader& in, R& r) { r.from = read_cue(in); }},
  }};
  return read_record(in, kFields, "struct LookContinuation");
}

// An event can carry its cue state inline as snapshot or point to one by snapshotID. The two are
// read independently: both may be set, and the id is not looked up in the snapshots of the
// enclosing record.
LookEvent read_event(JsonReader& in) {
  using R = LookEvent;
  static constexpr std::array<Field<R>, 8> kFields{{
      {"id", true, [](JsonReader& in, R& r) { r.id = read_id(in); }},
      {"cueID", true, [](JsonReader& in, R& r) { r.cue_id = read_id(in); }},
      {"time", true, [](JsonReader& in, R& r) { r.time = in.read_number(); }},
      {"transition", true, [](JsonReader& in, R& r) { r.transition = in.read_string(); }},
      {"duration", true, [](JsonReader& in, R& r) { r.duration = in.read_number(); }},
      {"snapshot", false, [](JsonReader& in, R& r) { r.snapshot = read_cue(in); }},
      {"snapshotID", false, [](JsonReader& in, R& r) { r.snapshot_id = read_id(in); }},
      {"continuation", false, [](JsonReader& in, R& r) { r.continuation = read_continuation(in); }},
  }};
  return read_record(in, kFields, "struct LookEvent");
}

// Unlike Asset, this has no relative path but can carry a size and a modification time. byteCount
// uses read_integer while modifiedAt uses read_number, so swapping the two calls would change
// which numbers are accepted or how they are held.
PerformTakeAsset read_take_asset(JsonReader& in) {
  using R = PerformTakeAsset;
  static constexpr std::array<Field<R>, 3> kFields{{
      {"path", true, [](JsonReader& in, R& r) { r.path = in.read_string(); }},
      {"byteCount", false, [](JsonReader& in, R& r) { r.byte_count = in.read_integer(); }},
      {"modifiedAt", false, [](JsonReader& in, R& r) { r.modified_at = in.read_number(); }},
  }};
  return read_record(in, kFields, "struct PerformTakeAsset");
}

// media and audio go through read_take_asset here, whereas the session's own members of the same
// names go through read_asset; the two shapes are not interchangeable.
PerformTakeSource read_take_source(JsonReader& in) {
  using R = PerformTakeSource;
  static constexpr std::array<Field<R>, 8> kFields{{
      {"media", false, [](JsonReader& in, R& r) { r.media = read_take_asset(in); }},
      {"audio", false, [](JsonReader& in, R& r) { r.audio = read_take_asset(in); }},
      {"liveVideo", true, [](JsonReader& in, R& r) { r.live_video = in.read_bool(); }},
      {"audioSource", true, [](JsonReader& in, R& r) { r.audio_source = in.read_string(); }},
      {"audioInputUID", false, [](JsonReader& in, R& r) { r.audio_input_uid = in.read_string(); }},
      {"songIn", true, [](JsonReader& in, R& r) { r.song_in = in.read_number(); }},
      {"songOut", true, [](JsonReader& in, R& r) { r.song_out = in.read_number(); }},
      {"songOffset", true, [](JsonReader& in, R& r) { r.song_offset = in.read_number(); }},
  }};
  return read_record(in, kFields, "struct PerformTakeSource");
}

// A take carries its own starting cue, snapshots, events, lanes and hits, so it is read without
// referring to the session around it. Lanes and hits share their readers with read_session, which
// keeps both places on one format.
PerformTake read_take(JsonReader& in) {
  using R = PerformTake;
  static constexpr std::array<Field<R>, 8> kFields{{
      {"initial", true, [](JsonReader& in, R& r) { r.initial = read_cue(in); }},
      {"snapshots", false, [](JsonReader& in, R& r) { r.snapshots = read_cues(in); }},
      {"events", true, [](JsonReader& in, R& r) { r.events = read_list<LookEvent>(in, read_event); }},
      {"lanes", true, [](JsonReader& in, R& r) { r.lanes = read_list<Lane>(in, read_lane); }},
      {"hits", true, [](JsonReader& in, R& r) { r.hits = read_list<Hit>(in, read_hit); }},
      {"duration", true, [](JsonReader& in, R& r) { r.duration = in.read_number(); }},
      {"startTime", false, [](JsonReader& in, R& r) { r.start_time = in.read_number(); }},
      {"source", false, [](JsonReader& in, R& r) { r.source = read_take_source(in); }},
  }};
  return read_record(in, kFields, "struct PerformTake");
}

// start and end are not compared: a start of 8 with an end of 4 is kept as it is.
LoopRange read_loop_range(JsonReader& in) {
  using R = LoopRange;
  static constexpr std::array<Field<R>, 3> kFields{{
      {"enabled", true, [](JsonReader& in, R& r) { r.enabled = in.read_bool(); }},
      {"start", true, [](JsonReader& in, R& r) { r.start = in.read_number(); }},
      {"end", true, [](JsonReader& in, R& r) { r.end = in.read_number(); }},
  }};
  return read_record(in, kFields, "struct LoopRange");
}

// A document with a take holds two event lists and possibly two snapshot lists, its own and the
// take's. They land in separate fields and are not merged.
PerformDocument read_perform_document(JsonReader& in) {
  using R = PerformDocument;
  static constexpr std::array<Field<R>, 7> kFields{{
      {"steps", true, [](JsonReader& in, R& r) { r.steps = read_list<PerformStep>(in, read_step); }},
      {"events", true, [](JsonReader& in, R& r) { r.events = read_list<LookEvent>(in, read_event); }},
      {"initial", false, [](JsonReader& in, R& r) { r.initial = read_cue(in); }},
      {"snapshots", false, [](JsonReader& in, R& r) { r.snapshots = read_cues(in); }},
      {"take", false, [](JsonReader& in, R& r) { r.take = read_take(in); }},
      {"workspace", true, [](JsonReader& in, R& r) { r.workspace = in.read_string(); }},
      {"loopRange", false, [](JsonReader& in, R& r) { r.loop_range = read_loop_range(in); }},
  }};
  return read_record(in, kFields, "struct PerformDocument");
}

// Root of the tree of readers. version is read like the other members and not compared with a
// supported value here, so the same table serves whatever number the text gives. Links between
// parts, such as selectedCueID to an entry in cues, are not checked either.
Session read_session(JsonReader& in) {
  using R = Session;
  // A new session member needs a field in Session, a row here and a higher count; the order of the
  // rows need not follow the order of the fields in the struct, since each lambda names its own
  // target.
  static constexpr std::array<Field<R>, 25> kFields{{
      {"version", true, [](JsonReader& in, R& r) { r.version = in.read_integer(); }},
      {"lookID", true, [](JsonReader& in, R& r) { r.look_id = in.read_string(); }},
      {"parameters", true, [](JsonReader& in, R& r) { r.parameters = read_number_map(in); }},
      {"macros", true, [](JsonReader& in, R& r) { r.macros = read_number_map(in); }},
      {"modulationTargets", true, [](JsonReader& in, R& r) { r.modulation_targets = read_text_map(in); }},
      {"media", false, [](JsonReader& in, R& r) { r.media = read_asset(in); }},
      {"sourceB", false, [](JsonReader& in, R& r) { r.source_b = read_asset(in); }},
      {"audio", false, [](JsonReader& in, R& r) { r.audio = read_asset(in); }},
      {"audioSource", true, [](JsonReader& in, R& r) { r.audio_source = in.read_string(); }},
      {"songIn", true, [](JsonReader& in, R& r) { r.song_in = in.read_number(); }},
      {"songOut", true, [](JsonReader& in, R& r) { r.song_out = in.read_number(); }},
      {"songOffset", true, [](JsonReader& in, R& r) { r.song_offset = in.read_number(); }},
      {"songInRender", true, [](JsonReader& in, R& r) { r.song_in_render = in.read_bool(); }},
      {"playhead", true, [](JsonReader& in, R& r) { r.playhead = in.read_number(); }},
      {"looping", true, [](JsonReader& in, R& r) { r.looping = in.read_bool(); }},
      {"codec", true, [](JsonReader& in, R& r) { r.codec = in.read_integer(); }},
      {"loopBlend", true, [](JsonReader& in, R& r) { r.loop_blend = in.read_number(); }},
      {"feedbackWarmup", true, [](JsonReader& in, R& r) { r.feedback_warmup = in.read_number(); }},
      {"lanes", true, [](JsonReader& in, R& r) { r.lanes = read_list<Lane>(in, read_lane); }},
      {"hits", true, [](JsonReader& in, R& r) { r.hits = read_list<Hit>(in, read_hit); }},
      {"cues", false, [](JsonReader& in, R& r) { r.cues = read_cues(in); }},
      {"selectedCueID", false, [](JsonReader& in, R& r) { r.selected_cue_id = read_id(in); }},
      {"perform", false, [](JsonReader& in, R& r) { r.perform = read_perform_settings(in); }},
      {"performDocument", false, [](JsonReader& in, R& r) { r.perform_document = read_perform_document(in); }},
      {"globalModulation", false,
       [](JsonReader& in, R& r) { r.global_modulation = read_global_modulation(in); }},
  }};
  return read_record(in, kFields, "struct Session");
}

}  // namespace

// Turns the readers' exceptions into a Result at one place, so they can be written without
// checking each step. Only ReadFailure is caught; others, such as std::bad_alloc, pass through to
// the caller. On failure the half-filled session is discarded.
ov_core::Result<Session, ReadError> Session::from_json_slice(std::string_view bytes) {
  try {
    JsonReader in(bytes);
    Session session = read_session(in);
    // Has to follow read_session: it refuses text after the closing brace, so two session objects
    // in a row fail instead of loading the first.
    in.expect_end();
    return session;
  } catch (const ov_core::json::ReadFailure& failure) {
    return ov_core::err(failure.error);
  }
}

}  // namespace ov_model::session
