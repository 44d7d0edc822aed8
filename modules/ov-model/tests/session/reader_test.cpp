/*
 * Feeds JSON text to Session::from_json_slice and checks either the values that come back or the
 * beginning of the failure text. Many inputs start as the valid Document from the fixtures with
 * one member replaced, dropped or repeated, so a failure can be traced to that one change. No
 * parameter catalog is passed in, so the tests look at syntax, types, required and repeated keys
 * and exact values, not at whether the settings make sense together. The tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "session_fixtures.h"

namespace ov_model::session {
namespace {

using testing::Document;

// How a read ends: the failure text's beginning, or "" for success.
struct ReadCase {
  const char* name;
  std::string text;
  std::string failure_prefix;
};

// Reduces a read to one string: "" when there is a session, else the whole error text with its
// position. The session is dropped, so tests that look at values call from_json_slice themselves.
std::string failure_of(const std::string& text) {
  auto read = Session::from_json_slice(text);
  return read ? "" : read.error().text();
}

// A fraction such as 2.5 and a whole number outside the signed 64-bit range share this text.
const std::string kExpectedInteger = "expected an integer";
// Spelled with the curly apostrophe U+2019; a straight one would not match. The badly formed Ids
// expect it.
const std::string kWrongFormat = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";

// A required key set to null is a type error, while an optional one may be null: codec as null
// fails, performDocument as null passes. A record key that occurs twice fails even if its first
// value was null.
TEST(SessionReader, FailuresAndTheirTexts) {
  // Has the same keys as the cue in the next text except `name` and the triggers, so `name` is
  // what the reader must miss.
  const std::string cue_without_name =
      R"([{"id": "00000000-0000-0000-0000-000000000001", "lookID": "x", "parameters": {}, "macros": {}, "modulationTargets": {}}])";
  // The cue itself is complete here, so the missing `host` can only be that of the trigger nested
  // inside it.
  const std::string trigger_without_host =
      R"([{"id": "00000000-0000-0000-0000-000000000001", "name": "A", "lookID": "x", "parameters": {}, "macros": {},
          "modulationTargets": {}, "oscTriggers": [{"signal": "press", "id": "00000000-0000-0000-0000-000000000002",
          "address": "/a", "timing": "now"}]}])";
  // Several numbers sit just past a limit: 9223372036854775808 is 2^63, one more than a signed
  // 64-bit integer holds, and 1e400 is beyond the largest double, about 1.8e308. A value under an
  // unknown key is still checked for syntax and UTF-8 but its size does not matter, so -1e999
  // passes there while an unclosed array or the byte 0xfe fails. In 01 the number ends after the
  // 0, which is why the reader then asks for a comma or a brace.
  const ReadCase cases[] = {
      {"minimal document", Document().text(), ""},
      {"missing lanes", Document().remove("lanes").text(), "missing field `lanes`"},
      {"lanes of the wrong type", Document().set("lanes", R"("x")").text(), "invalid type: string"},
      {"missing codec", Document().remove("codec").text(), "missing field `codec`"},
      {"first missing key in table order", Document().remove("hits").remove("version").text(),
       "missing field `version`"},
      {"null required key", Document().set("codec", "null").text(), "invalid type: null"},
      {"text codec", Document().set("codec", R"("2")").text(), "invalid type: string"},
      {"fractional codec", Document().set("codec", "2.5").text(), kExpectedInteger},
      {"version above the signed range", Document().set("version", "9223372036854775808").text(),
       kExpectedInteger},
      {"version 2^63 as a float", Document().set("version", "9.223372036854775808e18").text(), kExpectedInteger},
      {"infinite integer", Document().set("codec", "1e400").text(), "number out of range"},
      {"repeated optional key after null",
       Document().add("media", "null").add("media", R"({"path": "/a.mov"})").text(), "duplicate field `media`"},
      {"repeated required key", Document().add("codec", "1").text(), "duplicate field `codec`"},
      {"repeated key inside a record",
       Document().add("media", R"({"path": "/a.mov", "path": "/b.mov"})").text(), "duplicate field `path`"},
      {"record as an array", Document().add("media", R"(["/a.mov"])").text(), "invalid type: sequence"},
      {"unknown key with malformed value", Document().add("foo", "[1, 2").text(), "expected `,` or `]`"},
      {"unknown key with any value", Document().add("foo", R"({"a": [null, true, -1e999, "\u00e9"]})").text(), ""},
      {"trailing white space", Document().text() + " \n\t\r\n", ""},
      {"trailing character", Document().text() + " x", "trailing characters"},
      {"second document", Document().text() + "{}", "trailing characters"},
      {"empty input", "", "EOF while parsing a value"},
      {"only white space", "  \n", "EOF while parsing a value"},
      {"top-level array", "[]", "invalid type: sequence, expected struct Session"},
      {"top-level null", "null", "invalid type: null"},
      {"broken literal", Document().set("looping", "tru").text(), "expected ident"},
      {"leading zero", Document().set("songIn", "01").text(), "expected `,` or `}`"},
      {"bare fraction", Document().set("songIn", ".5").text(), "expected value"},
      {"plus sign", Document().set("songIn", "+1").text(), "expected value"},
      {"dot without digits", Document().set("songIn", "1.").text(), "invalid number"},
      {"exponent without digits", Document().set("songIn", "1e").text(), "invalid number"},
      {"trailing comma in object", R"({"version": 3,})", "trailing comma"},
      {"trailing comma in array", Document().add("foo", "[1, ]").text(), "trailing comma"},
      {"single quotes", Document().set("lookID", "'x'").text(), "expected value"},
      {"raw control character", Document().set("lookID", "\"a\tb\"").text(), "control character"},
      {"invalid escape", Document().set("lookID", R"("a\x")").text(), "invalid escape"},
      {"lone leading surrogate", Document().set("lookID", R"("\ud800")").text(), "lone leading surrogate"},
      {"lone trailing surrogate", Document().set("lookID", R"("\udc00x")").text(), "lone trailing surrogate"},
      {"surrogate pair", Document().set("lookID", R"("\ud83d\ude00")").text(), ""},
      {"invalid UTF-8 byte", Document().set("lookID", "\"a\xff\"").text(), "invalid UTF-8"},
      {"overlong encoding", Document().set("lookID", "\"\xc0\xaf\"").text(), "invalid UTF-8"},
      {"encoded surrogate", Document().set("lookID", "\"\xed\xa0\x80\"").text(), "invalid UTF-8"},
      {"above U+10FFFF", Document().set("lookID", "\"\xf4\x90\x80\x80\"").text(), "invalid UTF-8"},
      {"truncated sequence", Document().set("lookID", "\"\xe2\x82\"").text(), "invalid UTF-8"},
      {"invalid UTF-8 in an ignored value", Document().add("foo", "\"\xfe\"").text(), "invalid UTF-8"},
      {"invalid UTF-8 in an ignored key", Document().add("f\xc3", "1").text(), "invalid UTF-8"},
      {"Id in lower case", Document().add("selectedCueID", R"("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")").text(), ""},
      {"Id without hyphens", Document().add("selectedCueID", R"("0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D")").text(),
       kWrongFormat},
      {"Id in braces", Document().add("selectedCueID", R"("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}")").text(),
       kWrongFormat},
      {"Id with a hyphen one place off",
       Document().add("selectedCueID", R"("0A1B2C3D4-E5F-4A6B-8C7D-9E0F1A2B3C4D")").text(), kWrongFormat},
      {"cue without name", Document().add("cues", cue_without_name).text(), "missing field `name`"},
      {"trigger without host", Document().add("cues", trigger_without_host).text(), "missing field `host`"},
      {"point without value",
       Document().set("lanes", R"([{"kind": "macro", "key": "warmth", "passes": [[{"time": 1}]]}])").text(),
       "missing field `value`"},
      {"document without workspace", Document().add("performDocument", R"({"steps": [], "events": []})").text(),
       "missing field `workspace`"},
      {"performDocument null", Document().add("performDocument", "null").text(), ""},
  };
  // EXPECT does not stop the loop, so one failing case does not hide the later ones; c.name tells
  // them apart.
  for (const ReadCase& c : cases) {
    const std::string failure = failure_of(c.text);
    // Success needs its own comparison: every string starts with "", so the prefix check would let
    // a failed read pass here.
    if (c.failure_prefix.empty())
      EXPECT_EQ(failure, "") << c.name;
    else
      EXPECT_TRUE(failure.starts_with(c.failure_prefix)) << c.name << ": " << failure;
  }
}

TEST(SessionReader, FailuresCarryTheirPosition) {
  // On the third line two spaces come first, the quoted key fills columns 3 to 9, the colon is in
  // 10 and a space in 11. The reported column 12 is therefore where 2.5 starts, not its dot.
  const auto read = Session::from_json_slice("{\n  \"version\": 3,\n  \"codec\": 2.5\n}");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), "expected an integer at line 3 column 12");
  // The object has to close before a key is known to be missing, so the position lies one past the
  // brace: {} fills columns 1 and 2, and the report says 3.
  const auto missing = Session::from_json_slice("{}");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "missing field `version` at line 1 column 3");
}

// The value decides, not the spelling: 2.0, 2e0 and 0.2e1 all read as 2. The largest value,
// 9223372036854775807, must be kept as an integer throughout, since as a double it would round up
// to 2^63 and fall out of range.
TEST(SessionReader, IntegerRule) {
  const struct {
    const char* literal;
    std::int64_t value;
  } cases[] = {
      {"2", 2},
      {"2.0", 2},
      {"2e0", 2},
      {"-0", 0},
      {"0.2e1", 2},
      {"9223372036854775807", 9223372036854775807},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      // As a float it is exactly -2^63, the bottom of the range.
      {"-9223372036854775809", std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& c : cases) {
    const auto read = Session::from_json_slice(Document().set("codec", c.literal).text());
    // Stops the test on a failed read, because read->codec may only be used when there is a
    // session.
    ASSERT_TRUE(read) << c.literal << ": " << read.error().text();
    EXPECT_EQ(read->codec, c.value) << c.literal;
  }
}

TEST(SessionReader, ByteCountFollowsTheOptionalIntegerRule) {
  // Pastes byte_count into the text unquoted, so a caller can pass a number, a quoted string or a
  // broken literal. Everything around it stays valid.
  const auto take_with = [](const std::string& byte_count) {
    const std::string take = R"({"steps": [], "events": [], "workspace": "live", "take": {
        "initial": {"id": "00000000-0000-0000-0000-000000000001", "name": "A", "lookID": "x", "parameters": {},
                    "macros": {}, "modulationTargets": {}},
        "events": [], "lanes": [], "hits": [], "duration": 1,
        "source": {"liveVideo": false, "audioSource": "movie", "songIn": 0, "songOut": 0, "songOffset": 0,
                   "media": {"path": "/a.mov", "byteCount": )" +
                             byte_count + R"(}}}})";
    return Session::from_json_slice(Document().add("performDocument", take).text());
  };
  const auto whole = take_with("1024.0");
  ASSERT_TRUE(whole) << whole.error().text();
  EXPECT_EQ(whole->perform_document->take->source->media->byte_count, 1024);
  // For an optional field null means absent, so the read succeeds and leaves byte_count empty.
  const auto absent = take_with("null");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->perform_document->take->source->media->byte_count);
  // A fraction, a number in quotes and a boolean are refused rather than turned into a count or
  // taken as absent.
  for (const char* bad : {"1024.5", "\"1024\"", "true"}) EXPECT_FALSE(take_with(bad)) << bad;
  // Starts like null but breaks off, so it must fail as a bad literal and not slip through as an
  // absent value.
  const auto broken = take_with("nul");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message.starts_with("expected ident"));
}

// In the parameters map a repeated key is allowed and the last value wins, so `intensity` ends as
// 0.7. That differs from records, where a repeated key is a failure.
TEST(SessionReader, ValuesAsWritten) {
  const auto read = Session::from_json_slice(
      Document()
          .set("parameters", R"({"intensity": 0.2, "intensity": 0.7, "noise": -0, "tiny": 1e-400, "big": 12345678901234567890})")
          .add("media", "null")
          .add("cues", "[]")
          .add("selectedCueID", R"("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")")
          .text());
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->parameters.at("intensity"), 0.7);
  // -0.0 compares equal to 0.0, so only the sign bit shows that the minus survived.
  EXPECT_TRUE(std::signbit(read->parameters.at("noise")));
  // 1e-400 is too small for a double and becomes zero, whereas a number too large is an error.
  EXPECT_EQ(read->parameters.at("tiny"), 0.0);
  EXPECT_EQ(read->parameters.at("big"), 12345678901234567890.0);
  // null leaves an optional list or record absent, while [] gives a list that is present and
  // empty; the two must stay distinct.
  EXPECT_FALSE(read->media);
  ASSERT_TRUE(read->cues);
  EXPECT_TRUE(read->cues->empty());
  // The Id was given in lower case, and its text comes back in upper case.
  EXPECT_EQ(read->selected_cue_id->text(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

TEST(SessionReader, EnumerationsAreExact) {
  // Builds one cue with one trigger in which only signal and timing vary, so a refusal can only be
  // due to those two words.
  const auto with_trigger = [](const char* signal, const char* timing) {
    const std::string cues = std::string(R"([{"id": "00000000-0000-0000-0000-000000000001", "name": "A", "lookID": "x",
        "parameters": {}, "macros": {}, "modulationTargets": {}, "oscTriggers": [{"signal": ")") +
                             signal + R"(", "id": "00000000-0000-0000-0000-000000000002", "address": "/a",
        "host": "h", "timing": ")" + timing + R"("}]}])";
    return Session::from_json_slice(Document().add("cues", cues).text());
  };
  // Shows first that the surrounding JSON is accepted; without this the refusals below would prove
  // nothing.
  const auto beat = with_trigger("pulse", "beat");
  ASSERT_TRUE(beat) << beat.error().text();
  EXPECT_EQ((*beat->cues)[0].osc_triggers->front().timing, Timing::beat);
  EXPECT_EQ((*beat->cues)[0].osc_triggers->front().signal, Signal::pulse);
  // Names match with their case: a capital first letter in either field is enough to fail the
  // read.
  EXPECT_FALSE(with_trigger("press", "Bar"));
  EXPECT_FALSE(with_trigger("Press", "bar"));
}

TEST(SessionReader, NestingIsCappedAt128) {
  // The document's own object is the first level.
  const auto nested = [](int arrays) {
    return Document().add("foo", std::string(arrays, '[') + std::string(arrays, ']')).text();
  };
  // 127 arrays inside the document's object make 128 levels, which is still allowed; one more
  // array makes 129.
  EXPECT_EQ(failure_of(nested(127)), "");
  EXPECT_TRUE(failure_of(nested(128)).starts_with("recursion limit exceeded"));
  // These brackets are never closed, yet the failure is the depth and not the end of input, so the
  // reader stops at the limit instead of descending through all 100,000.
  EXPECT_TRUE(failure_of(Document().add("foo", std::string(100000, '[')).text()).starts_with("recursion limit exceeded"));
}

}  // namespace
}  // namespace ov_model::session
