// The shared readers: numbers, texts, paths, setting values and lookups.
#include "ov_mcp/controller/readers.h"

#include <cmath>
#include <limits>

#include "ov_mcp/controller/completion.h"
#include "tool_fixture.h"

namespace ov_mcp::controller {
namespace {

using ov_canonical_json::to_text;
using ov_model::testing::shared_core;

// tidy turns a double into a JSON number that is short to read. The cases cover both signs, very
// large and very small magnitudes, negative zero (written without its sign), and infinity and NaN,
// which JSON can't express and which become null.
TEST(Readers, TidyKeepsSixSignificantDigits) {
  const std::pair<double, const char*> cases[] = {
      {1234567.8, "1234570"},
      {0.000123456789, "0.000123457"},
      {0, "0"},
      {-0.0, "0"},
      {0.123456789, "0.123457"},
      {-0.000123456789, "-0.000123457"},
      {2.5, "2.5"},
      {0.333333333, "0.333333"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
      {5e-324, "5e-324"},
      {1.234567e-310, "1.23457e-310"},
      {-2.5e-320, "-2.5e-320"},
  };
  // Comparing the written text and not the doubles shows what a client receives, and lets null
  // stand beside numbers.
  for (const auto& [x, text] : cases) EXPECT_EQ(to_text(tidy(x)), text) << x;
  // Zero comes back as an integer, while 1234567.8 stays floating although its tidied value,
  // 1234570, is whole.
  EXPECT_EQ(tidy(0).kind(), Value::Kind::signed_integer);
  EXPECT_EQ(tidy(1234567.8).kind(), Value::Kind::floating);
  EXPECT_EQ(to_text(rounded(120.04, 1)), "120");
  EXPECT_EQ(to_text(rounded(0.456, 2)), "0.46");
  // Halves go away from zero: -0.25 scaled by 10 is -2.5, which becomes -3 and so -0.3. Rounding
  // to even would give -0.2.
  EXPECT_EQ(to_text(rounded(-0.25, 1)), "-0.3");
}

// Converting an out-of-range or NaN double to an integer with a plain cast is undefined in C++.
// These helpers give the nearest limit instead, and 0 for NaN.
TEST(Readers, ConversionsSaturate) {
  // The fraction is cut toward zero on both sides, so -2.7 gives -2 and not -3.
  EXPECT_EQ(saturating_int64(2.7), 2);
  EXPECT_EQ(saturating_int64(-2.7), -2);
  EXPECT_EQ(saturating_int64(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_int64(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(saturating_int64(std::nan("")), 0);
  // For the unsigned conversion the lower limit is 0, so a negative number doesn't wrap to a huge
  // one.
  EXPECT_EQ(saturating_uint64(-1), 0u);
  EXPECT_EQ(saturating_uint64(1e30), std::numeric_limits<std::uint64_t>::max());
  // This one rounds where the others cut, with halves away from zero in both directions.
  EXPECT_EQ(rounded_int64(2.5), 3);
  EXPECT_EQ(rounded_int64(-2.5), -3);
}

TEST(Readers, ArgumentsReadOnlyTheirOwnTypes) {
  const Json arguments = Json::parse(R"({"n":2,"f":-1.5,"t":true,"s":"3","a":["x",1,"y"],"u":"ÉCOLE Σ"})");
  EXPECT_EQ(number(arguments, "n"), 2);
  EXPECT_EQ(number(arguments, "f"), -1.5);
  // A boolean can be read as a number, but not the other way round: flag refuses the 2 stored
  // under "n" below. Text such as "3" isn't read as a number either.
  EXPECT_EQ(number(arguments, "t"), 1);
  EXPECT_EQ(number(arguments, "s"), std::nullopt);
  EXPECT_EQ(number(arguments, "missing"), std::nullopt);
  // Entries that aren't text are left out and the rest keep their order. A value that isn't an
  // array gives an empty list.
  EXPECT_EQ(strings(arguments, "a"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(strings(arguments, "n").empty());
  // Lowercasing covers accented and Greek letters, not just ASCII. A value that isn't text reads
  // as empty.
  EXPECT_EQ(lowercase(arguments, "u"), "école σ");
  EXPECT_EQ(lowercase(arguments, "n"), "");
  EXPECT_EQ(flag(arguments, "t"), true);
  EXPECT_EQ(flag(arguments, "n"), std::nullopt);
}

TEST(Readers, TrimmingStopsAtLineBreaks) {
  // Tabs and the wider Unicode spaces are trimmed too: no-break, ideographic and thin.
  EXPECT_EQ(trim("\t\u00a0 bloom \u3000\u2009"), "bloom");
  // A line break isn't trimmed and shields the spaces behind it, so this text comes back whole.
  EXPECT_EQ(trim("\n bloom \r"), "\n bloom \r");
  EXPECT_EQ(trim(" \x85x"), "\x85x");  // a lone byte is no character, so no space
  EXPECT_EQ(trim("   "), "");
}

TEST(Readers, RawTextOfAnyValue) {
  EXPECT_EQ(raw_text(Json("2x")), "2x");
  // Text is returned without quotes and true becomes "1". Other values keep their JSON form.
  EXPECT_EQ(raw_text(Json(true)), "1");
  EXPECT_EQ(raw_text(Json(nullptr)), "null");
  EXPECT_EQ(raw_text(Json::parse(R"({"a":[1,2.5]})")), R"({"a":[1,2.5]})");
}

TEST(Readers, PathsExpandHomeAndTheWorkingFolder) {
  const char* home = std::getenv("HOME");
  // A std::filesystem::path can't be built from a null pointer, so the test stops when HOME is
  // unset.
  ASSERT_NE(home, nullptr);
  auto path = [](const std::string& text) { return file_path(Json{{"path", text}}); };
  EXPECT_EQ(path("~"), std::filesystem::path(home));
  // The text is trimmed before the tilde is looked at. Otherwise the leading space would hide it
  // and the path would count as relative.
  EXPECT_EQ(path(" ~/clip.mov "), std::filesystem::path(home) / "clip.mov");
  EXPECT_EQ(path("clip.mov"), std::filesystem::current_path() / "clip.mov");
  EXPECT_EQ(path("/a/b.png"), std::filesystem::path("/a/b.png"));
  // Blank text gives no path. Without that rule it would resolve to the working folder itself.
  EXPECT_EQ(path("   "), std::nullopt);
  EXPECT_EQ(file_path(Json{{"path", 3}}), std::nullopt);
  EXPECT_EQ(filename("/tmp/shot.png"), "shot.png");
  // A trailing slash is ignored, whereas std::filesystem::path::filename would give an empty name
  // here.
  EXPECT_EQ(filename("/tmp/dir/"), "dir");
  EXPECT_EQ(filename("/tmp/.."), "");
  EXPECT_EQ(filename("/"), "");
  // The byte e9 on its own isn't valid UTF-8. It is replaced by U+FFFD so that the name can go
  // into a JSON text.
  EXPECT_EQ(filename("/tmp/caf\xe9.png"), "caf\xef\xbf\xbd.png");
}

// The key has to exist in the schema, since the lookup result is dereferenced directly. The
// reference points into the shared core and isn't a copy.
const ParamDesc& descriptor(std::string_view key) {
  return shared_core()->descriptor(*ov_host::core::ParamId::from_key(key));
}

TEST(Readers, SettingValuesFromJson) {
  const ParamDesc& mask = descriptor("maskType");  // None|Aperture Grille|Slot Mask|Shadow Mask
  const ParamDesc& bloom = descriptor("bloom");
  const ParamDesc& flat = descriptor("flatScreen");
  // Its choices are Level, Bass, Mid, High, Beat, Frequency, Hits and Beat Sync, numbered from 0,
  // so Beat is 4 and Beat Sync is 7.
  const ParamDesc& listen = descriptor("mod1Audio");
  const ParamDesc& channel =
      descriptor("mod1Channel");  // Stereo|Left|Right  // Level|Bass|Mid|High|Beat|Frequency|Hits|Beat Sync
  struct Case {
    const ParamDesc* desc;
    Json value;
    std::optional<double> expected;
  } cases[] = {
      {&mask, " Slot Mask ", 2},
      {&mask, "slot mask", 2},
      {&mask, "slot", 2},
      {&mask, "", std::nullopt},
      {&mask, "  ", std::nullopt},
      {&mask, "mask", 2},
      {&channel, "on", std::nullopt},
      {&mask, "1", 1},
      {&mask, true, 1},
      {&bloom, "1e3", 1000},
      {&bloom, " +2.5 ", 2.5},
      {&bloom, "2x", std::nullopt},
      {&bloom, "nan", std::nullopt},
      {&bloom, "-inf", std::nullopt},
      {&bloom, false, 0},
      {&bloom, nullptr, std::nullopt},
      {&bloom, Json::array({1}), std::nullopt},
      {&flat, "Yes", 1},
      {&flat, "off", 0},
      {&flat, "2", 2},
      {&listen, "beat", 4},
      {&listen, "sync", 7},
      {&listen, "Beat Sync", 7},
  };
  // A label fragment takes the first choice containing it: "mask" fits Slot Mask (2) and Shadow
  // Mask (3) and gives 2. Text for a number must be numeric to its end and finite, so "2x" and
  // "nan" give nothing. parse doesn't hold the range: "2" for an on/off setting stays 2. On/off
  // words work for flatScreen but not for a choice, where "on" must be part of a label.
  for (const Case& c : cases) EXPECT_EQ(parse(*c.desc, c.value), c.expected) << c.desc->key << " " << c.value;
}

// Labels are tried before the text is read as a position. "2" therefore finds "2 Bars", which is
// choice 0, and not choice 2, which is Half.
TEST(Readers, ChoicesPreferALabelThatContainsTheDigit) {
  // Division: 2 Bars|Bar|Half|Beat|Eighth|Sixteenth.
  EXPECT_EQ(parse(descriptor("mod1Division"), "2"), 0);
  EXPECT_EQ(parse(descriptor("mod1Division"), "2 bars"), 0);
  // No mask label contains a 2, so here the digit is the position.
  EXPECT_EQ(parse(descriptor("maskType"), "2"), 2);
}

TEST(Readers, ValuesInTheSettingsOwnForm) {
  EXPECT_EQ(to_text(value_json(descriptor("flatScreen"), 1)), "true");
  EXPECT_EQ(to_text(value_json(descriptor("flatScreen"), 0)), "false");
  // A stored choice is a double and is rounded to a position first: 2.4 gives 2, while 2.5 gives 3
  // and so the next label.
  EXPECT_EQ(to_text(value_json(descriptor("maskType"), 2.4)), "\"Slot Mask\"");
  EXPECT_EQ(to_text(value_json(descriptor("maskType"), 2.5)), "\"Shadow Mask\"");
  // The mask has positions 0 to 3. A number outside them has no label and is written as it is, so
  // the caller still sees what is stored.
  EXPECT_EQ(to_text(value_json(descriptor("maskType"), 7)), "7");
  EXPECT_EQ(to_text(value_json(descriptor("maskType"), -1)), "-1");
  // For this setting -1 is written as null, while the same -1 in a choice setting stays a number.
  // Other values are cut to six significant digits.
  EXPECT_EQ(to_text(value_json(descriptor("degaussAt"), -1)), "null");
  EXPECT_EQ(to_text(value_json(descriptor("degaussAt"), 12.3456789)), "12.3457");
  EXPECT_EQ(to_text(value_json(descriptor("bloom"), 1.5)), "1.5");
}

TEST(Readers, SettingsResolveByKeyOrByAnUnsharedLabel) {
  const auto& core = *shared_core();
  // An unresolved text becomes an empty string, so both outcomes can be compared in one form.
  auto key = [&](std::string_view text) -> std::string {
    const auto id = resolve(core, text);
    return id ? std::string(id->key()) : "";
  };
  EXPECT_EQ(key(" bloom "), "bloom");
  EXPECT_EQ(key("BLOOM"), "bloom");
  EXPECT_EQ(key("Bloom"), "bloom");  // a key in other case wins over the shared label
  // This label belongs to a single setting, so it is enough without its group.
  EXPECT_EQ(key("Bloom Size"), "bloomRadius");
  EXPECT_EQ(key("glass: bloom"), "bloom");
  // Two settings carry the label Bloom. The group in front decides between them, and it too
  // matches in any case.
  EXPECT_EQ(key("Beam: Bloom"), "blooming");
  EXPECT_EQ(key("Mask"), "");  // the mask's type and the pixelation's mask
  EXPECT_EQ(key("mask: MASK"), "maskType");
  EXPECT_EQ(key("nothing"), "");
}

TEST(Readers, SuggestionsSearchTheUntrimmedText) {
  const auto& core = *shared_core();
  // No key or label contains "bloomz", so the message ends without a suggestion.
  EXPECT_EQ(suggest(core, "bloomz"), "Unknown setting \"bloomz\"");
  const std::string suggested = suggest(core, "Bloom");
  EXPECT_TRUE(suggested.starts_with("Unknown setting \"Bloom\" (did you mean blooming, bloom, bloomThreshold,"))
      << suggested;
  EXPECT_EQ(std::count(suggested.begin(), suggested.end(), ','), 5);  // six keys at most
  // The spaces are part of the search, so even an exact key finds nothing. resolve trims its text
  // and would have accepted this one.
  EXPECT_EQ(suggest(core, " bloomRadius "), "Unknown setting \" bloomRadius \"");
}

// The limit is 80 bytes of UTF-8, not 80 characters, and the ellipsis comes on top of it. Exactly
// 80 bytes pass unchanged.
TEST(Readers, RepeatedTextsAreCutBetweenCharacters) {
  const std::string eighty(80, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {eighty, eighty},
      {eighty + "b", eighty + "…"},
      // A two-byte character across byte 80 goes whole.
      {std::string(79, 'a') + "é" + "b", std::string(79, 'a') + "…"},
      {std::string(78, 'a') + "é" + "b", std::string(78, 'a') + "é" + "…"},
  };
  // In the fifth case the é fills bytes 79 and 80 and is kept. In the fourth it would take bytes
  // 80 and 81, so just 79 letters remain before the ellipsis.
  for (const auto& [text, expected] : cases) EXPECT_EQ(shown(text), expected) << text.size();
  EXPECT_EQ(suggest(*shared_core(), std::string(200, 'q')), "Unknown setting \"" + std::string(80, 'q') + "…\"");
}

// Three bytes become four characters, and a shorter last group is filled with "=". For one byte,
// 0x89 is 10001001: the first six bits are 34, which is "i", and the last two with four zeros are
// 16, which is "Q", giving "iQ==".
TEST(Completion, Base64PadsToWholeGroups) {
  const std::uint8_t bytes[] = {0x89, 'P', 'N', 'G'};
  EXPECT_EQ(base64(std::span(bytes, 1)), "iQ==");
  EXPECT_EQ(base64(std::span(bytes, 2)), "iVA=");
  EXPECT_EQ(base64(std::span(bytes, 3)), "iVBO");
  EXPECT_EQ(base64(std::span(bytes, 4)), "iVBORw==");
  EXPECT_EQ(base64({}), "");
}

TEST(Completion, PicturesBecomeTextsAndImages) {
  using Images = ov_model::PreviewImages;
  const std::vector<std::uint8_t> png = {1, 2, 3};
  // Flattens an answer into plain strings, so that the order of captions and images can be
  // compared in one step. Bytes 1, 2, 3 show up as "AQID".
  auto contents = [](const Outcome& outcome) {
    std::vector<std::string> shown;
    for (const Content& item : outcome.content)
      shown.push_back(std::holds_alternative<TextContent>(item) ? std::get<TextContent>(item).text
                                                                : "image " + std::get<ImageContent>(item).data);
    return shown;
  };
  const Outcome both = preview_outcome(PreviewAnswer(Images{png, png}), "Clean Slate ✦");
  EXPECT_FALSE(both.is_error);
  EXPECT_EQ(contents(both), (std::vector<std::string>{"Orvelune output (look: Clean Slate ✦)", "image AQID",
                                                      "Original picture", "image AQID"}));
  // One picture is enough for success, and the missing one leaves no caption behind.
  const Outcome original = preview_outcome(PreviewAnswer(Images{std::nullopt, png}), "x");
  EXPECT_EQ(contents(original), (std::vector<std::string>{"Original picture", "image AQID"}));
  EXPECT_FALSE(original.is_error);
  EXPECT_EQ(preview_outcome(PreviewAnswer(Images{std::nullopt}), "x"), Outcome::error("Couldn't render the picture."));
  EXPECT_EQ(preview_outcome(PreviewAnswer(Images{}), "x"), Outcome::error("Couldn't render the picture."));
  // No answer at all reads the same as an answer without pictures. A host error, in contrast,
  // passes its own message on.
  EXPECT_EQ(preview_outcome(std::nullopt, "x"), Outcome::error("Couldn't render the picture."));
  EXPECT_EQ(preview_outcome(PreviewAnswer(ov_core::err(ov_host::HostError{ov_host::HostErrorKind::Cancelled,
                                                                          "thumbnail rendering cancelled"})),
                            "x"),
            Outcome::error("thumbnail rendering cancelled"));
}

TEST(Completion, APictureThatNeverComesEndsTheWait) {
  auto [sender, receiver] = ov_model::oneshot::channel<PreviewAnswer>();
  // The sender stays alive, so the channel isn't closed and it is the deadline that ends the wait.
  auto pending = Completion::pending(std::move(receiver), "x");
  const auto start = std::chrono::steady_clock::now();
  // finish consumes the pending completion, so its receiver is finished with before the late send
  // below.
  EXPECT_EQ(std::move(pending).finish(start + std::chrono::milliseconds(50)),
            Outcome::error("Couldn't render the picture."));
  sender.send(PreviewAnswer(ov_model::PreviewImages{}));  // too late: nobody waits any more
}

}  // namespace
}  // namespace ov_mcp::controller
