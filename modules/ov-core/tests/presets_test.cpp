// Reading the presets document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_engine.h"
#include "ov_core/native_core.h"

namespace ov_core {
namespace {

using nlohmann::ordered_json;

// A complete record of eleven fields. ordered_json keeps them in this order, and the positional
// form below depends on it: moving a field here would put its value in another field's place.
ordered_json preset(const std::string& name, std::size_t value_count = 709) {
  return ordered_json{{"name", name},      {"category", "Start"}, {"summary", "s"},
                      {"values", std::vector<double>(value_count, 0.5)},
                      {"family", "f"},     {"variant", ""},       {"uses", {"a", "b"}},
                      {"character", ordered_json::array()},       {"emulationOrder", 3},
                      {"featured", 0},     {"aliases", {"x"}}};
}

// Returns "read" for an accepted document, so an unexpected success shows up as a wrong message.
std::string error_of(const std::string& text) {
  const auto read = read_presets(text);
  return read ? std::string("read") : read.error().message;
}

TEST(Presets, TheEngineDocument) {
  test_support::FakeEngine engine;
  const test_support::UseFake use(engine);
  const auto read = presets(engine.api());
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 123u);
  // Both counts are needed: nothing outstanding would also hold if no text had been handed out.
  EXPECT_EQ(engine.outstanding, 0);
  EXPECT_EQ(engine.released, 1);
  int featured = 0;
  for (const auto& p : *read) {
    EXPECT_FALSE(p.name.empty());
    EXPECT_LE(p.emulation_order, 24u);
    if (p.featured != 0) ++featured;
  }
  EXPECT_EQ(featured, 11);
}

TEST(Presets, RecordsBecomePresets) {
  ordered_json doc = ordered_json::array({preset("One"), preset("Two")});
  // 708 is the last valid index, and 4294967295 the largest value that fits the 32-bit `featured`;
  // one more is refused below.
  doc[1]["values"][708] = -2.25;
  doc[1]["featured"] = 4294967295u;
  // Indentation and trailing white space must not count as trailing characters.
  const auto read = read_presets(doc.dump(2) + "\n \t\r\n");
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 2u);
  const auto& two = (*read)[1];
  EXPECT_EQ(two.name, "Two");
  EXPECT_EQ(two.values[708], -2.25);
  EXPECT_EQ(two.values[0], 0.5);
  EXPECT_EQ(two.uses, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(two.character.empty());
  EXPECT_EQ(two.emulation_order, 3u);
  EXPECT_EQ(two.featured, 4294967295u);
  EXPECT_EQ(two.aliases, std::vector<std::string>{"x"});
}

TEST(Presets, KeyOrderExtraKeysAndThePositionalForm) {
  ordered_json shuffled;
  ordered_json original = preset("Shuffled");
  // Keys reversed, plus one the reader does not know.
  std::vector<std::string> keys;
  for (const auto& item : original.items()) keys.push_back(item.key());
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) shuffled[*key] = original[*key];
  // The unknown key holds an object, so the reader has to skip a nested value and not just a
  // scalar.
  shuffled["thumbnail"] = {{"png", "…"}};

  ordered_json positional = ordered_json::array();
  for (const auto& item : original.items()) positional.push_back(item.value());

  // One document mixes both forms, so the form is chosen for each record and not once for the
  // array.
  const auto read = read_presets(ordered_json::array({shuffled, positional}).dump());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)[0].name, "Shuffled");
  EXPECT_EQ((*read)[1].name, "Shuffled");
  EXPECT_EQ((*read)[1].values, (*read)[0].values);
  // No presets at all is a valid document.
  EXPECT_EQ(read_presets("[]")->size(), 0u);
}

TEST(Presets, Refusals) {
  const auto without = [](const std::string& key) {
    ordered_json p = preset("P");
    p.erase(key);
    return ordered_json::array({p}).dump();
  };
  const auto with = [](const std::string& key, const ordered_json& value) {
    ordered_json p = preset("P");
    p[key] = value;
    return ordered_json::array({p}).dump();
  };
  // Edited as text because a double cannot hold 1e400. The first "0.5" found is the first entry of
  // `values`.
  std::string huge = ordered_json::array({preset("P")}).dump();
  huge.replace(huge.find("0.5"), 3, "1e400");
  // An ordered_json object cannot hold a key twice, so the repeat is inserted as text. Offset 2 is
  // just past `[{`, which puts it before the record's own name.
  std::string twice = ordered_json::array({preset("P")}).dump();
  twice.insert(1 + 1, R"("name":"again",)");
  ordered_json short_positional = ordered_json::array({ordered_json::array({"P", "c"})});

  // Only the start of most messages is fixed, because the column depends on how long the dumped
  // record is. The loop then checks that a position is given at all.
  const struct {
    const char* name;
    std::string text;
    std::string starts_with;
  } cases[] = {
      {"missing uses", without("uses"), "native presets JSON: missing field `uses`"},
      {"negative order", with("emulationOrder", -1), "native presets JSON: invalid value: integer `-1`, expected u32"},
      {"featured too large", with("featured", 4294967296u),
       "native presets JSON: invalid value: integer `4294967296`, expected u32"},
      {"fractional featured", with("featured", 1.5), "native presets JSON: invalid type: floating point `1.5`"},
      {"value too large", huge, "native presets JSON: number out of range"},
      {"repeated key", twice, "native presets JSON: duplicate field `name`"},
      {"text values", with("values", "none"), "native presets JSON: invalid type: string, expected a sequence"},
      {"not an array", "{}", "native presets JSON: invalid type: map, expected a sequence"},
      {"record of the wrong type", "[3]", "native presets JSON: invalid type: number, expected struct PresetRecord"},
      {"short positional record", short_positional.dump(),
       "native presets JSON: invalid length 2, expected struct PresetRecord with 11 elements"},
      {"a second array", "[] []", "native presets JSON: trailing characters at line 1 column 4"},
      {"empty", "", "native presets JSON: EOF while parsing a value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    const std::string message = error_of(c.text);
    EXPECT_TRUE(message.starts_with(c.starts_with)) << c.name << ": " << message;
    EXPECT_NE(message.find(" at line "), std::string::npos) << c.name << ": " << message;
  }
}

TEST(Presets, TheFirstShortPresetIsNamed) {
  // Builds one preset per count, named P1, P2 and so on, so the name in a message tells which
  // record was picked.
  const auto doc = [](std::initializer_list<std::size_t> counts) {
    ordered_json list = ordered_json::array();
    int n = 0;
    for (const std::size_t count : counts) list.push_back(preset("P" + std::to_string(++n), count));
    return list.dump();
  };
  // The count must match exactly: 710 is refused like 708. With P2 and P5 both wrong, P2 is named.
  // The message has no JSON prefix or position, since the text itself is well formed.
  EXPECT_EQ(error_of(doc({709, 708, 709})), "preset P2 does not have 709 values");
  EXPECT_EQ(error_of(doc({709, 708, 709, 709, 1})), "preset P2 does not have 709 values");
  EXPECT_EQ(error_of(doc({710})), "preset P1 does not have 709 values");
}

TEST(Presets, TheDocumentIsReleasedWhenUnreadable) {
  test_support::FakeEngine engine;
  // The record breaks off inside the array, so parsing fails after the text was handed out; it
  // must still be released exactly once.
  engine.presets = "[{]";
  const test_support::UseFake use(engine);
  EXPECT_FALSE(presets(engine.api()));
  EXPECT_EQ(engine.outstanding, 0);
  EXPECT_EQ(engine.released, 1);
}

}  // namespace
}  // namespace ov_core
