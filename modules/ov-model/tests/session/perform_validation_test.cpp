/*
 * Checks the rules for a session's perform document by breaking them one at a time. Each case
 * applies a small change to a fresh copy of a valid full session, validates the whole session and
 * compares the message, with an empty one meaning the change is allowed. The list builders produce
 * content that is valid apart from its length, so a boundary case fails on the count alone. Cases
 * depend on the contents of full_session, so a change to that fixture can alter what they test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "session_fixtures.h"

namespace ov_model::session {
namespace {

using testing::catalog;
using testing::cue;
using testing::full_session;
using testing::id;

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so a plain range test such as time < 0 would let it pass;
// the NaN cases make sure it is refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the complete user-facing sentence, so the cases pin its wording as well as the subject
// that was blamed.
std::string invalid(const std::string& subject) {
  return "The session contains invalid " + subject + ". The current work was kept.";
}

// This text also answers two count limits, take events and take lanes, whatever the real size of
// the session.
const std::string kTooLarge = "The session is too large to open (maximum 16 MB).";

// change receives a valid document and edits it in place; message is the expected error, or empty
// when the result must still be valid.
struct Case {
  const char* name;
  std::function<void(PerformDocument&)> change;
  std::string message;
};

void check(const std::vector<Case>& cases) {
  const Session base = full_session();
  // If the fixture itself were invalid, its error would hide the one under test. The assertion
  // ends this helper only, not the calling test.
  ASSERT_TRUE(base.validate(catalog()));
  for (const Case& c : cases) {
    // Copied for each case so that no change leaks into the next.
    Session session = base;
    // Relies on full_session setting the perform document; the optional is not checked here.
    c.change(*session.perform_document);
    const auto valid = session.validate(catalog());
    EXPECT_EQ(valid ? "" : valid.error().message(), c.message) << c.name;
  }
}

// Times are 0, 1, 2 and so on because event times must strictly rise, and "cut" is used because it
// needs no continuation. The ids start far from the fixture's small numbers and, even at 20,001
// events, stop short of the 300000 where step ids begin.
std::vector<LookEvent> events(std::size_t count, int first_id = 200000) {
  std::vector<LookEvent> list;
  for (std::size_t i = 0; i < count; ++i)
    list.push_back(LookEvent{id(first_id + static_cast<int>(i)), id(1), static_cast<double>(i), "cut", 0,
                             std::nullopt, std::nullopt, std::nullopt});
  return list;
}

// Steps need distinct ids and a look that exists, so the id counts up while all of them point to
// look 2.
std::vector<PerformStep> steps(std::size_t count) {
  std::vector<PerformStep> list;
  for (std::size_t i = 0; i < count; ++i)
    list.push_back(PerformStep{id(300000 + static_cast<int>(i)), id(2), std::nullopt, std::nullopt});
  return list;
}

// Numbered from 400000, clear of the generated events and steps and of the fixture's snapshot 50,
// since a repeated id would fail for a different reason.
std::vector<Cue> snapshots(int count) {
  std::vector<Cue> list;
  for (int i = 0; i < count; ++i) list.push_back(cue(400000 + i, "Snapshot"));
  return list;
}

// Limits are tried at the last accepted value and just past it, such as 512 and 513 steps or 60
// and 60.5 seconds. The same excess can give different messages: 20,001 timeline events are an
// invalid sequence, but 20,001 take events make the session too large. The long take lists drop
// the source because event bounds apply only with one; the take ends at 10, while generated times
// reach 19,999.
TEST(PerformDocumentValidation, LimitsAtTheirBoundaries) {
  check({
      {"512 steps", [](PerformDocument& d) { d.steps = steps(512); }, ""},
      {"513 steps", [](PerformDocument& d) { d.steps = steps(513); }, invalid("sequence")},
      {"20,000 events", [](PerformDocument& d) { d.events = events(20000); d.loop_range.reset(); }, ""},
      {"20,001 events", [](PerformDocument& d) { d.events = events(20001); }, invalid("sequence")},
      {"20,000 take events",
       [](PerformDocument& d) { d.take->events = events(20000); d.take->source.reset(); d.take->start_time.reset(); },
       ""},
      {"20,001 take events",
       [](PerformDocument& d) { d.take->events = events(20001); d.take->source.reset(); d.take->start_time.reset(); },
       kTooLarge},
      {"256 snapshots", [](PerformDocument& d) { d.snapshots = snapshots(255); d.snapshots->push_back(cue(50)); }, ""},
      {"257 snapshots",
       [](PerformDocument& d) {
         // 256 generated snapshots plus snapshot 50 make 257. The fixture's own id is kept in the
         // list because events can name a snapshot by id, and a missing one would be reported as a
         // look timeline error.
         d.snapshots = snapshots(256);
         d.snapshots->push_back(cue(50));
       },
       invalid("take snapshots")},
      {"257 take snapshots", [](PerformDocument& d) { d.take->snapshots = snapshots(257); }, invalid("take snapshots")},
      {"step duration 60", [](PerformDocument& d) { d.steps[0].duration = 60; }, ""},
      {"step duration 60.5", [](PerformDocument& d) { d.steps[0].duration = 60.5; }, invalid("sequence")},
      {"event duration 60", [](PerformDocument& d) { d.events[1].duration = 60; }, ""},
      {"event duration 60.5", [](PerformDocument& d) { d.events[1].duration = 60.5; }, invalid("look timeline")},
      {"take event at its end", [](PerformDocument& d) { d.take->events[0].time = 10; }, ""},
      {"take event past its end", [](PerformDocument& d) { d.take->events[0].time = 10.5; },
       invalid("take event bounds")},
      {"take event before its start", [](PerformDocument& d) { d.take->events[0].time = 0.25; },
       invalid("take event bounds")},
      {"take event past its end without a source",
       [](PerformDocument& d) { d.take->events[0].time = 10.5; d.take->source.reset(); }, ""},
  });
}

// A loop range may not be negative even when disabled, but its order counts only when enabled:
// {false, 5, 2} passes, {false, -1, 2} and {true, 2, 2} do not. Minus zero counts as zero. Names
// are case-sensitive, so "Live" and "Cut" fail. A glide continuation needs its source, while a cut
// does without. A snapshot id that names nothing fails even when the event also carries a look.
// Carried, initial and snapshot looks are checked as settings, down to a NaN parameter or an
// infinite macro.
TEST(PerformDocumentValidation, RulesInOrder) {
  check({
      {"disabled backwards loop", [](PerformDocument& d) { d.loop_range = LoopRange{false, 5, 2}; }, ""},
      {"enabled backwards loop", [](PerformDocument& d) { d.loop_range = LoopRange{true, 5, 2}; },
       invalid("timeline loop range")},
      {"empty enabled loop", [](PerformDocument& d) { d.loop_range = LoopRange{true, 2, 2}; },
       invalid("timeline loop range")},
      {"negative disabled loop", [](PerformDocument& d) { d.loop_range = LoopRange{false, -1, 2}; },
       invalid("timeline loop range")},
      {"negative zero loop start", [](PerformDocument& d) { d.loop_range = LoopRange{true, -0.0, 2}; }, ""},
      {"repeated step id", [](PerformDocument& d) { d.steps[1].id = d.steps[0].id; }, invalid("sequence")},
      {"repeated event id", [](PerformDocument& d) { d.events[1].id = d.events[0].id; }, invalid("sequence")},
      {"workspace Live", [](PerformDocument& d) { d.workspace = "Live"; }, invalid("sequence")},
      {"workspace live", [](PerformDocument& d) { d.workspace = "live"; }, ""},
      {"step of an unknown look", [](PerformDocument& d) { d.steps[0].cue_id = id(777); }, invalid("sequence")},
      {"step transition Cut", [](PerformDocument& d) { d.steps[0].transition = "Cut"; }, invalid("sequence")},
      {"two events at one time", [](PerformDocument& d) { d.events[1].time = d.events[0].time; },
       invalid("look timeline")},
      {"events out of order", [](PerformDocument& d) { d.events[1].time = 10; }, invalid("look timeline")},
      {"NaN event time", [](PerformDocument& d) { d.events[0].time = kNaN; }, invalid("look timeline")},
      {"negative zero first event", [](PerformDocument& d) { d.events[0].time = -0.0; }, ""},
      {"event transition fade", [](PerformDocument& d) { d.events[0].transition = "fade"; },
       invalid("look timeline")},
      {"event of an unknown look", [](PerformDocument& d) { d.events[0].cue_id = id(777); }, invalid("look timeline")},
      {"snapshot id of no snapshot", [](PerformDocument& d) { d.events[2].snapshot_id = id(51); },
       invalid("look timeline")},
      {"snapshot id wins over a carried look",
       [](PerformDocument& d) { d.events[2].snapshot = cue(5); d.events[2].snapshot_id = id(51); },
       invalid("look timeline")},
      {"glide continuation without its source", [](PerformDocument& d) { d.events[1].continuation->from.reset(); },
       invalid("look transition phase")},
      {"cut continuation without a source",
       [](PerformDocument& d) { d.events[1].continuation->from.reset(); d.events[1].transition = "cut"; }, ""},
      {"negative elapsed", [](PerformDocument& d) { d.events[1].continuation->elapsed = -1; },
       invalid("look transition phase")},
      {"transition source without a look id", [](PerformDocument& d) { d.events[1].continuation->from->look_id.clear(); },
       invalid("settings")},
      {"carried look with a NaN value", [](PerformDocument& d) { d.events[3].snapshot->parameters["x"] = kNaN; },
       invalid("settings")},
      {"repeated snapshot id", [](PerformDocument& d) { d.snapshots->push_back(cue(50)); }, invalid("take snapshots")},
      {"snapshot without a look id", [](PerformDocument& d) { (*d.snapshots)[0].look_id.clear(); }, invalid("settings")},
      {"initial look with an infinite macro", [](PerformDocument& d) { d.initial->macros["warmth"] = kInf; },
       invalid("settings")},
      {"NaN take duration", [](PerformDocument& d) { d.take->duration = kNaN; }, invalid("take duration")},
      {"take start after its end", [](PerformDocument& d) { d.take->start_time = 11; }, invalid("take start time")},
      {"take source File", [](PerformDocument& d) { d.take->source->audio_source = "File"; }, invalid("take source")},
      {"take song from a file without its asset", [](PerformDocument& d) { d.take->source->audio_source = "file"; },
       invalid("take source")},
      {"negative take song in", [](PerformDocument& d) { d.take->source->song_in = -1; }, invalid("take source")},
      {"relative take media", [](PerformDocument& d) { d.take->source->media->path = "a.mov"; },
       invalid("take media references")},
      {"negative byte count", [](PerformDocument& d) { d.take->source->media->byte_count = -1; },
       invalid("take media references")},
      {"infinite modification time", [](PerformDocument& d) { d.take->source->media->modified_at = kInf; },
       invalid("take media references")},
      {"repeated take event id",
       [](PerformDocument& d) { d.take->events.push_back(d.take->events[0]); d.take->events[1].time = 2; },
       invalid("look timeline")},
      {"take lane of an unknown kind", [](PerformDocument& d) { d.take->lanes[0].kind = "knob"; },
       invalid("recorded controls")},
      {"take lanes beyond the limit",
       [](PerformDocument& d) { d.take->lanes.assign(1025, Lane{"glitch", "glitch", {}}); }, kTooLarge},
      {"take initial look without a look id", [](PerformDocument& d) { d.take->initial.look_id.clear(); },
       invalid("settings")},
  });
}

}  // namespace
}  // namespace ov_model::session
