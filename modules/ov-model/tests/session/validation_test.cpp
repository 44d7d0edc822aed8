/*
 * Changes one thing at a time in a valid session and compares the message from Session::validate
 * with the expected one. check() does this for tables of cases, each with a small function that
 * edits its own copy of full_session(). The boundary tests put a value on a limit and next to it,
 * and a further test breaks two rules at once to fix which is reported. Trigger syntax and audio
 * source names are tested directly, without a session.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "session_fixtures.h"

namespace ov_model::session {
namespace {

using testing::catalog;
using testing::cue;
using testing::full_session;
using testing::id;
using testing::trigger;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Too many lanes, hits or points give this same message, although it speaks of megabytes.
const std::string kTooLarge = "The session is too large to open (maximum 16 MB).";
// Expected when the version is above those accepted, as with 4 or 9; version 0 is reported as
// invalid instead.
const std::string kNewer = "This session was saved by a newer version of ORVELUNE. Update the app to open it.";

// Wraps the subject in the full sentence, so the tables name only the part that differs.
std::string invalid(const std::string& subject) {
  return "The session contains invalid " + subject + ". The current work was kept.";
}

// "" when the session is valid, else the message the user would see.
std::string outcome(const Session& session) {
  const auto valid = session.validate(catalog());
  return valid ? "" : valid.error().message();
}

struct Case {
  const char* name;
  // Edits the session in place; it is given a copy that belongs to this case alone.
  std::function<void(Session&)> change;
  std::string message;
};

// Expects the base to be valid before any case runs, for otherwise a message could stem from the
// base and not from the change. ASSERT leaves only this function, not the test that called it.
void check(const std::vector<Case>& cases, const Session& base = full_session()) {
  ASSERT_EQ(outcome(base), "");
  for (const Case& c : cases) {
    // A fresh copy for each case, so that changes do not add up from one to the next.
    Session session = base;
    c.change(session);
    EXPECT_EQ(outcome(session), c.message) << c.name;
  }
}

// The lanes have no passes, so they count towards the lane limit and add nothing to the total of
// points.
std::vector<Lane> lanes(std::size_t count) { return std::vector<Lane>(count, Lane{"macro", "warmth", {}}); }

// Makes cues with Ids 1 to count. With triggers_each at 0 no trigger list is set.
std::vector<Cue> cues(int count, int triggers_each = 0) {
  std::vector<Cue> list;
  for (int i = 0; i < count; ++i) {
    Cue c = cue(i + 1);
    if (triggers_each > 0) {
      // The list is optional and has to exist before anything can be pushed into it.
      c.osc_triggers.emplace();
      // Steps of 16 keep the numbers, and with them Ids and addresses, unique for up to 16
      // triggers per look: the first look uses 0 to 7 and the second starts at 16.
      for (int t = 0; t < triggers_each; ++t) c.osc_triggers->push_back(trigger(i * 16 + t));
    }
    list.push_back(c);
  }
  return list;
}

// n copies of a grapheme cluster: a waving hand with a skin-tone modifier.
std::string emoji(std::size_t n) {
  std::string out;
  // Eight bytes and two code points that form one cluster. 64 copies are 512 bytes and 128 code
  // points but still 64 clusters, so a limit counted in bytes or code points would refuse a name
  // that is allowed.
  for (std::size_t i = 0; i < n; ++i) out += "\xf0\x9f\x91\x8b\xf0\x9f\x8f\xbd";
  return out;
}

TEST(SessionValidation, LimitsAtTheirBoundaries) {
  check({
      {"1,024 lanes", [](Session& s) { s.lanes = lanes(1024); }, ""},
      {"1,025 lanes", [](Session& s) { s.lanes = lanes(1025); }, kTooLarge},
      {"100,000 hits", [](Session& s) { s.hits.assign(100000, Hit{"flashAt", 1}); }, ""},
      {"100,001 hits", [](Session& s) { s.hits.assign(100001, Hit{"flashAt", 1}); }, kTooLarge},
      {"200,000 points",
       [](Session& s) {
         // The two passes together hold 150,000 + 50,000 points, exactly the limit. Equal times
         // are allowed, so identical points will do.
         s.lanes = {Lane{"macro", "warmth", {std::vector<Point>(150000, Point{1, 0}), std::vector<Point>(50000)}}};
       },
       ""},
      {"200,001 points",
       [](Session& s) {
         // Spread over two lanes, 150,000 + 50,001 is one too many: the limit holds for the
         // session, not for a single lane.
         s.lanes = {Lane{"macro", "warmth", {std::vector<Point>(150000, Point{1, 0})}},
                    Lane{"glitch", "glitch", {std::vector<Point>(50001)}}};
       },
       kTooLarge},
      {"64 looks", [](Session& s) { s.cues = cues(64); s.perform_document.reset(); s.selected_cue_id.reset(); }, ""},
      {"65 looks", [](Session& s) { s.cues = cues(65); }, invalid("cues")},
      {"8 triggers per look, 512 in all", [](Session& s) { s.cues = cues(64, 8); s.perform_document.reset(); }, ""},
      {"9 triggers on one look",
       [](Session& s) {
         // Two looks use numbers 0 to 7 and 16 to 23, so trigger 1000 repeats no Id or address.
         // With 17 triggers in all, only the limit per look can be the reason.
         s.cues = cues(2, 8);
         (*s.cues)[0].osc_triggers->push_back(trigger(1000));
       },
       invalid("OSC triggers")},
      {"513 triggers",
       [](Session& s) {
         // 64 looks with 8 triggers are 512. The highest number in use is 63 * 16 + 7 = 1015, so
         // trigger 2000 clashes with none of them.
         s.cues = cues(64, 8);
         s.cues->back().osc_triggers->push_back(trigger(2000));
       },
       invalid("OSC triggers")},
      {"name of 64 grapheme clusters", [](Session& s) { (*s.cues)[0].name = emoji(64); }, ""},
      {"name of 65 grapheme clusters", [](Session& s) { (*s.cues)[0].name = emoji(65); }, invalid("cue names")},
      {"host of 256 grapheme clusters",
       [](Session& s) { (*s.cues)[0].osc_triggers->front().host = std::string(255, 'h') + "\xc3\xa9"; }, ""},
      {"host of 257 grapheme clusters",
       [](Session& s) { (*s.cues)[0].osc_triggers->front().host = std::string(257, 'h'); },
       invalid("OSC triggers")},
      {"address of 512 grapheme clusters",
       [](Session& s) { (*s.cues)[0].osc_triggers->front().address = "/" + emoji(511); }, ""},
      {"address of 513 grapheme clusters",
       [](Session& s) { (*s.cues)[0].osc_triggers->front().address = "/" + std::string(512, 'a'); },
       invalid("OSC triggers")},
      {"bpm 30", [](Session& s) { s.perform->bpm = 30; }, ""},
      {"bpm 300", [](Session& s) { s.perform->bpm = 300; }, ""},
      {"bpm 29.9", [](Session& s) { s.perform->bpm = 29.9; }, invalid("Perform timing")},
      {"bpm 300.1", [](Session& s) { s.perform->bpm = 300.1; }, invalid("Perform timing")},
      {"loop blend 2", [](Session& s) { s.loop_blend = 2; }, ""},
      {"loop blend just above 2", [](Session& s) { s.loop_blend = std::nextafter(2.0, 3.0); }, invalid("settings")},
      {"warm-up 2", [](Session& s) { s.feedback_warmup = 2; }, ""},
      {"warm-up just above 2", [](Session& s) { s.feedback_warmup = std::nextafter(2.0, 3.0); },
       invalid("settings")},
      {"negative warm-up", [](Session& s) { s.feedback_warmup = -0.1; }, invalid("settings")},
      {"version 1", [](Session& s) { s.version = 1; }, ""},
      {"version 0", [](Session& s) { s.version = 0; }, invalid("session version")},
      {"version 4", [](Session& s) { s.version = 4; }, kNewer},
      {"hit sensitivity 0.25 and gap 10",
       [](Session& s) { s.perform->hit_sensitivity = 0.25; s.perform->hit_gap = 10; }, ""},
      {"hit sensitivity 4 and gap 0.03",
       [](Session& s) { s.perform->hit_sensitivity = 4; s.perform->hit_gap = 0.03; }, ""},
      {"hit sensitivity 4.01", [](Session& s) { s.perform->hit_sensitivity = 4.01; }, invalid("Perform timing")},
      {"hit gap 0.029", [](Session& s) { s.perform->hit_gap = 0.029; }, invalid("Perform timing")},
      {"absent hit gap counts as 0.15",
       [](Session& s) { s.perform->hit_gap.reset(); s.perform->hit_sensitivity.reset(); }, ""},
  });
}

TEST(SessionValidation, SettingsAndReferences) {
  // Some refusals differ from a valid value by very little. mod1Rate is in the "Modulation" group
  // but is no target key, and p100Target ends like one but is not in the catalog. -0.0 is not
  // below zero, so it passes where -1 fails, for song out as for a point's time. Points with equal
  // times are fine, and times start again with each pass; only going back within a pass is
  // refused. U+3000 is a wide space, so a name made of it counts as blank. A path starting with a
  // drive letter counts as absolute.
  check({
      {"empty look id", [](Session& s) { s.look_id.clear(); }, invalid("settings")},
      {"infinite parameter", [](Session& s) { s.parameters["intensity"] = kInf; }, invalid("settings")},
      {"NaN macro", [](Session& s) { s.macros["warmth"] = kNaN; }, invalid("settings")},
      {"NaN playhead", [](Session& s) { s.playhead = kNaN; }, invalid("settings")},
      {"negative song in", [](Session& s) { s.song_in = -1; }, invalid("settings")},
      {"negative zero song out", [](Session& s) { s.song_out = -0.0; }, ""},
      {"negative song offset", [](Session& s) { s.song_offset = -100; }, ""},
      {"infinite song offset", [](Session& s) { s.song_offset = -kInf; }, invalid("settings")},
      {"audio source File", [](Session& s) { s.audio_source = "File"; }, invalid("settings")},
      {"file without a song", [](Session& s) { s.audio.reset(); }, invalid("audio reference")},
      {"off without a song", [](Session& s) { s.audio.reset(); s.audio_source = "off"; }, ""},
      {"global target key", [](Session& s) { s.global_modulation->targets = {{"mod1Rate", "x"}}; },
       invalid("global modulation")},
      {"global target of another group", [](Session& s) { s.global_modulation->targets = {{"p100Target", "x"}}; },
       invalid("global modulation")},
      {"global value at its maximum", [](Session& s) { s.global_modulation->parameters = {{"mod1Rate", 10}}; }, ""},
      {"global value above its maximum", [](Session& s) { s.global_modulation->parameters = {{"mod1Rate", 10.5}}; },
       invalid("global modulation")},
      {"global value of a look parameter", [](Session& s) { s.global_modulation->parameters = {{"intensity", 0}}; },
       invalid("global modulation")},
      {"lane kind Macro", [](Session& s) { s.lanes[0].kind = "Macro"; }, invalid("recorded controls")},
      {"lane with an empty key", [](Session& s) { s.lanes[0].key.clear(); }, invalid("recorded controls")},
      {"equal point times", [](Session& s) { s.lanes[0].passes = {{{0, 1}, {0, 2}, {1, 3}}, {{0, 0}}}; }, ""},
      {"point time going back", [](Session& s) { s.lanes[0].passes = {{{1, 0}, {0.5, 0}}}; },
       invalid("performance points")},
      {"negative zero point time", [](Session& s) { s.lanes[0].passes = {{{-0.0, 0}}}; }, ""},
      {"NaN point value", [](Session& s) { s.lanes[0].passes = {{{1, kNaN}}}; }, invalid("performance points")},
      {"negative hit", [](Session& s) { s.hits[0].time = -1; }, invalid("performance hits")},
      {"repeated look id", [](Session& s) { (*s.cues)[1].id = (*s.cues)[0].id; }, invalid("cues")},
      {"blank look name", [](Session& s) { (*s.cues)[0].name = " \t\u3000"; }, invalid("cue names")},
      {"look with an empty look id", [](Session& s) { (*s.cues)[1].look_id.clear(); }, invalid("settings")},
      {"repeated trigger id",
       [](Session& s) { (*s.cues)[1].osc_triggers = std::vector{trigger(7)}; (*s.cues)[0].osc_triggers->front().id = trigger(7).id; },
       invalid("OSC triggers")},
      {"repeated host and address",
       [](Session& s) { (*s.cues)[1].osc_triggers = std::vector{trigger(9, (*s.cues)[0].osc_triggers->front().address)}; },
       invalid("OSC triggers")},
      {"hosts differing in case only",
       [](Session& s) {
         // Takes the address already used by the first look under a new Id, so the host is all
         // that can keep the two triggers apart.
         OscLookTrigger t = trigger(9, (*s.cues)[0].osc_triggers->front().address);
         // "Studio" and "studio" count as different hosts; with equal hosts the repeated address
         // would be refused, as in the case before.
         t.host = "Studio";
         (*s.cues)[0].osc_triggers->front().host = "studio";
         (*s.cues)[1].osc_triggers = std::vector{t};
       },
       ""},
      {"driver Beats", [](Session& s) { s.perform->driver = "Beats"; }, invalid("Perform timing")},
      {"infinite audio multiplier", [](Session& s) { s.perform->audio_multiplier = kInf; }, invalid("Perform timing")},
      {"audio multiplier 3", [](Session& s) { s.perform->audio_multiplier = 3; }, ""},
      {"negative advance", [](Session& s) { s.perform->advance_beats = -1; }, invalid("Perform timing")},
      {"relative media path", [](Session& s) { s.media->path = "clip.mov"; }, invalid("media references")},
      {"escaping relative path", [](Session& s) { s.audio->relative_path = "../a.mov"; },
       invalid("media references")},
      {"drive path", [](Session& s) { s.source_b->path = "D:\\clips\\b.png"; }, ""},
  });
}

// Each case breaks at least two rules, and the expected message shows which check comes first.
// Moving a check in validate() changes what the user is told even if the same sessions are
// refused.
TEST(SessionValidation, FirstFailingCheckDecides) {
  check({
      {"newer version before everything",
       [](Session& s) { s.version = 9; s.look_id.clear(); s.lanes = lanes(2000); }, kNewer},
      {"settings before counts", [](Session& s) { s.look_id.clear(); s.lanes = lanes(2000); }, invalid("settings")},
      // The third pass overflows the total before its points are looked at.
      {"points counted before they are checked",
       [](Session& s) {
         // Three passes of 100,000 make 300,000 points, above the limit of 200,000. The NaN times
         // would give "performance points" if they were checked before the count.
         std::vector<Point> bad(100000, Point{kNaN, 0});
         s.lanes = {Lane{"macro", "warmth", {std::vector<Point>(100000), std::vector<Point>(100000), bad}}};
       },
       kTooLarge},
      {"lanes before cues", [](Session& s) { s.lanes[0].kind = "x"; (*s.cues)[0].name = ""; },
       invalid("recorded controls")},
      {"cue triggers before names", [](Session& s) { (*s.cues)[1].name = ""; (*s.cues)[0].osc_triggers->front().host = ""; },
       invalid("OSC triggers")},
      {"cues before media", [](Session& s) { (*s.cues)[0].name = ""; s.media->path = "x"; }, invalid("cue names")},
  });
}

// Tests is_valid() on a single trigger, without the session's rules on counts and repeats.
TEST(OscLookTrigger, AddressAndHostSyntax) {
  // Reserved first segments are compared without case and as whole words, so /Look/next is refused
  // but /padding is fine, and the empty segment in //pad/1 does not hide the word after it. Under
  // /composition only the forms ending in connect pass, with numbers from 1 up to the signed
  // 64-bit maximum: +3 is accepted, 0 and 9223372036854775808 are not. White space, including
  // U+00A0, and the characters * ? [ ] { } # are refused anywhere in these addresses.
  const struct {
    std::string address;
    bool valid;
  } cases[] = {
      {"/scene/1", true},
      {"/", true},
      {"/Look/next", false},
      {"/ORVELUNE", false},
      {"//pad/1", false},
      {"/padding", true},
      {"/composition/columns/3/connect", true},
      {"/composition/columns/+3/connect", true},
      {"/composition//columns/3/connect", true},
      {"/composition/columns/0/connect", false},
      {"/composition/columns/-3/connect", false},
      {"/composition/columns/9223372036854775808/connect", false},
      {"/Composition/columns/3/connect", false},
      {"/composition/layers/2/clips/5/connect", true},
      {"/composition/layers/2/clips/0/connect", false},
      {"/composition/columns/3", false},
      {"/composition", false},
      {"/scene 1", false},
      {"/scene\u00a01", false},
      {"/scene*", false},
      {"/a?", false},
      {"/a[1]", false},
      {"/a{b}", false},
      {"/a#", false},
      {"scene/1", false},
      {"", false},
      // The Kelvin sign lower-cases to k: a reserved root in disguise.
      {"/CLOC\u212a/x", false},
  };
  for (const auto& c : cases) {
    // Starts from a trigger with a valid host, so the address alone decides.
    OscLookTrigger t = trigger(1);
    t.address = c.address;
    EXPECT_EQ(t.is_valid(), c.valid) << c.address;
  }
  // A host may not be empty or contain white space, be it a plain space, the em space U+2003 or a
  // line break.
  for (const char* host : {"", "a b", "a\u2003b", "a\nb"}) {
    // A new trigger each time keeps the address valid, so the host alone decides.
    OscLookTrigger t = trigger(1);
    t.host = host;
    EXPECT_FALSE(t.is_valid()) << host;
  }
}

TEST(SessionValidation, AudioSourceNames) {
  for (const char* name : {"off", "file", "movie", "input"}) EXPECT_TRUE(audio_source(name)) << name;
  // The names must match exactly: another case, an empty name, a trailing space or an unknown word
  // gives no source.
  for (const char* name : {"Off", "", "movie ", "line"}) EXPECT_FALSE(audio_source(name)) << name;
}

}  // namespace
}  // namespace ov_model::session
