// The schema and presets documents: shape, order, escaping and numbers that
// read back exactly whatever the process locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvelune/testing/comma_locale.h"
#include "json_text.h"
#include "orvelune/macros.h"
#include "orvelune/ov_capi.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/stages.h"

namespace orvelune {
namespace {

using nlohmann::ordered_json;

// Takes over a text returned by the interface: the bytes are copied by length and the original is
// then freed, so its pointer is dead afterwards and a text may pass through here only once. A null
// pointer fails the test and yields an empty string.
std::string takeText(ov_string text) {
  EXPECT_NE(text.data, nullptr);
  std::string copy = text.data != nullptr ? std::string(text.data, text.length) : std::string();
  ov_string_free(text);
  return copy;
}

// ordered_json keeps keys as they were parsed, so the list shows document order. The default
// nlohmann::json would sort them by name and hide a change of order.
std::vector<std::string> keysOf(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Reference for the number form: the first of "%.15g", "%.16g", "%.17g" in
// the C locale that reads back to the same double.
std::string printfNumber(double value) {
  char buffer[32];
  // The fewest digits are tried first. 0.1 stops at 15 and gives 0.1, where 17 digits would give
  // 0.10000000000000001.
  for (const int precision : {15, 16}) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    double back = 0;
    std::from_chars(buffer, buffer + std::strlen(buffer), back);
    if (back == value) return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// Walks the text once, tracking whether the position is inside a JSON string. White space in there
// is content and is passed over; only blanks between tokens count.
bool whiteSpaceOutsideStrings(const std::string& text) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // An escape takes the next character with it. An escaped quote must not end the string, or a
      // blank after it would be counted as outside.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      return true;
    }
  }
  return false;
}

// The number tokens of every "values" array, in document order.
std::vector<std::vector<std::string>> valueTokens(const std::string& document) {
  std::vector<std::vector<std::string>> all;
  const std::string marker = "\"values\":[";
  // at has moved past the marker by the end of each pass, so the next search cannot find the same
  // array again.
  for (std::size_t at = document.find(marker); at != std::string::npos; at = document.find(marker, at)) {
    at += marker.size();
    const std::size_t end = document.find(']', at);
    std::vector<std::string> tokens;
    std::size_t start = at;
    while (start < end) {
      // The last number has no comma before the bracket, so the end is clamped to the bracket. For
      // 1,0.5] the first pass takes 1 and the second takes 0.5; start then lies past end and the
      // loop stops. An empty array never enters it.
      const std::size_t comma = std::min(document.find(',', start), end);
      tokens.push_back(document.substr(start, comma - start));
      start = comma + 1;
    }
    all.push_back(std::move(tokens));
  }
  return all;
}

TEST(SchemaDocument, CompactWithKeysInOrder) {
  const std::string text = takeText(ov_schema_info_json());
  const ordered_json doc = ordered_json::parse(text);
  // Written back compactly by another writer, the text is the same: no
  // spaces, no line breaks, keys where they were.
  EXPECT_EQ(doc.dump(), text);
  EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"macros", "stageFamilies", "stagesByImportance", "stages",
                                                    "modulatorCount", "modulationDestinationKeys",
                                                    "lineModulationKeys"}));
  EXPECT_EQ(keysOf(doc["macros"][0]), (std::vector<std::string>{"index", "key", "label", "hint"}));
  EXPECT_EQ(keysOf(doc["stageFamilies"][0]),
            (std::vector<std::string>{"identifier", "title", "stages", "collapsedByDefault"}));
  EXPECT_EQ(keysOf(doc["stages"][0]), (std::vector<std::string>{"stage", "essentials", "sections"}));
  EXPECT_EQ(doc["modulatorCount"], 8);
}

TEST(SchemaDocument, MacrosInTableOrder) {
  const ordered_json doc = ordered_json::parse(takeText(ov_schema_info_json()));
  const auto& macros = doc["macros"];
  ASSERT_EQ(macros.size(), 29u);
  // 29 different unsigned indices with 28 as the largest can only be 0 to 28, each used once.
  std::set<std::uint64_t> indices;
  const auto table = macroDescriptors();
  for (std::size_t i = 0; i < macros.size(); ++i) {
    indices.insert(macros[i]["index"].get<std::uint64_t>());
    EXPECT_EQ(macros[i]["key"], table[i].key);
    EXPECT_EQ(macros[i]["hint"], table[i].hint);
  }
  EXPECT_EQ(indices.size(), 29u);
  EXPECT_EQ(*indices.rbegin(), 28u);
  // Position and index are separate: the tenth entry carries index 10 and the eleventh index 9.
  // The array follows the table, so a reader must use the index field and not the position.
  EXPECT_EQ(macros[9]["key"], "footage");
  EXPECT_EQ(macros[9]["index"], 10);
  EXPECT_EQ(macros[10]["key"], "tape");
  EXPECT_EQ(macros[10]["index"], 9);
}

TEST(SchemaDocument, EveryFamilyStageIsLaidOutOnce) {
  const ordered_json doc = ordered_json::parse(takeText(ov_schema_info_json()));
  std::vector<std::string> stages;
  for (const auto& stage : doc["stages"]) stages.push_back(stage["stage"]);
  const std::vector<std::string> byImportance = doc["stagesByImportance"];
  // std::equal is given no end for its second range, so stages must be known to be at least as
  // long before it runs.
  ASSERT_GE(stages.size(), byImportance.size());
  EXPECT_TRUE(std::equal(byImportance.begin(), byImportance.end(), stages.begin()));
  for (const auto& family : doc["stageFamilies"]) {
    for (const auto& name : family["stages"]) {
      EXPECT_EQ(std::count(stages.begin(), stages.end(), name.get<std::string>()), 1) << name;
    }
  }
  // Essentials and sections are the look model's layout.
  for (const auto& stage : doc["stages"]) {
    const StageControls controls = stageControls(stage["stage"].get<std::string>());
    // The sizes are asserted first because the loop indexes the JSON array by the model's count.
    ASSERT_EQ(stage["essentials"].size(), controls.essentials.size());
    for (std::size_t i = 0; i < controls.essentials.size(); ++i) {
      EXPECT_EQ(stage["essentials"][i], controls.essentials[i]->key);
    }
    ASSERT_EQ(stage["sections"].size(), controls.sections.size());
  }
}

TEST(SchemaDocument, ModulationKeys) {
  const ordered_json doc = ordered_json::parse(takeText(ov_schema_info_json()));
  const auto& destinations = doc["modulationDestinationKeys"];
  ASSERT_EQ(destinations.size(), 529u);
  EXPECT_EQ(destinations[0], "");
  EXPECT_EQ(std::count(destinations.begin(), destinations.end(), ""), 1);
  // Arrays compare position by position, so the order of these nine keys counts; the line break in
  // the literal does not, as parsing drops it.
  EXPECT_EQ(doc["lineModulationKeys"], ordered_json::parse(R"(["brightness","burstPhase","chromaDrive",
      "crossColor","drive","echoDelay","hHold","hue","saturation"])"));
}

TEST(SchemaDocument, EachCallReturnsItsOwnText) {
  const ov_string first = ov_schema_info_json();
  const ov_string second = ov_schema_info_json();
  ASSERT_NE(first.data, nullptr);
  ASSERT_NE(second.data, nullptr);
  EXPECT_NE(first.data, second.data);
  EXPECT_EQ(first.data[first.length], '\0');
  // Copied before the first text is freed, so the comparison afterwards shows that freeing one
  // text leaves the other untouched.
  const std::string copy(second.data, second.length);
  ov_string_free(first);
  EXPECT_EQ(std::string(second.data, second.length), copy);
  ov_string_free(second);
}

TEST(PresetsDocument, OneObjectPerPresetWithItsValues) {
  const std::string text = takeText(ov_presets_json());
  const ordered_json doc = ordered_json::parse(text);
  const auto presets = displayPresets();
  ASSERT_EQ(doc.size(), 123u);
  // Counts presets by nonzero rank. Eleven whole-number keys running from 1 to 11, each counted
  // once, mean that the ranks have neither gaps nor ties.
  std::map<std::int64_t, int> featured;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const auto& preset = doc[i];
    EXPECT_EQ(keysOf(preset), (std::vector<std::string>{"name", "category", "summary", "values", "family",
                                                        "variant", "uses", "character", "emulationOrder",
                                                        "featured", "aliases"}));
    EXPECT_EQ(preset["name"], presets[i].name);
    EXPECT_EQ(preset["values"].size(), 709u);
    EXPECT_LE(preset["emulationOrder"].get<int>(), 24);
    for (const char* list : {"uses", "character", "aliases"}) {
      for (const auto& tag : preset[list]) EXPECT_NE(tag, "") << preset["name"] << " " << list;
    }
    // Rank 0 is left out; with 123 presets and eleven ranks used once, 112 presets carry it.
    if (preset["featured"] != 0) ++featured[preset["featured"].get<std::int64_t>()];
  }
  ASSERT_EQ(featured.size(), 11u);
  EXPECT_EQ(featured.begin()->first, 1);
  EXPECT_EQ(featured.rbegin()->first, 11);
  for (const auto& [rank, count] : featured) EXPECT_EQ(count, 1) << "rank " << rank;
  // The values follow a printf form that another writer need not share, so compactness is checked
  // by scanning and not by writing the document back.
  EXPECT_FALSE(whiteSpaceOutsideStrings(text));
}

TEST(PresetsDocument, NumbersReadBackToTheIdenticalDouble) {
  const std::string text = takeText(ov_presets_json());
  const auto tokens = valueTokens(text);
  const auto presets = displayPresets();
  ASSERT_EQ(tokens.size(), presets.size());
  for (std::size_t p = 0; p < presets.size(); ++p) {
    const std::vector<double> expected = OVLValuesFromParameters(parametersFor(presets[p]));
    ASSERT_EQ(tokens[p].size(), expected.size());
    std::vector<double> read(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string& token = tokens[p][i];
      std::from_chars(token.data(), token.data() + token.size(), read[i]);
      // Equality is exact, with no tolerance. It treats -0 and 0 as equal, though, so the text
      // comparison below is what catches a lost sign.
      ASSERT_EQ(read[i], expected[i]) << presets[p].name << " value " << i << ": " << token;
      ASSERT_EQ(token, printfNumber(expected[i])) << presets[p].name << " value " << i;
    }
    // Read back into a look and written out again: the same numbers.
    EXPECT_EQ(OVLValuesFromParameters(OVLParametersFromValues(read)), read) << presets[p].name;
  }
}

TEST(PresetsDocument, NumberForm) {
  // Whole numbers carry no decimal point, and exponents have at least two digits, as printf writes
  // them: 2160, 1e-07.
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {0.5, "0.5"},
      {0, "0"},
      {-0.0, "-0"},
      {2160, "2160"},
      {-1, "-1"},
      {1e-7, "1e-07"},
      {1e20, "1e+20"},
      {static_cast<double>(0.6f), printfNumber(static_cast<double>(0.6f))},
      {0.1, "0.1"},
  };
  for (const auto& c : cases) {
    std::string out;
    capi::appendNumber(out, c.value);
    EXPECT_EQ(out, c.text);
    double back = 0;
    std::from_chars(out.data(), out.data() + out.size(), back);
    EXPECT_EQ(back, c.value) << out;
  }
  // A float widened to a double needs more than 15 digits.
  std::string widened;
  // 15 digits give 0.600000023841858, which reads back as a neighbouring double; 16 give
  // 0.6000000238418579, which reads back exactly. With the zero and the point that is 18
  // characters, the least accepted here.
  capi::appendNumber(widened, static_cast<double>(0.6f));
  EXPECT_GE(widened.size(), 18u) << widened;
}

TEST(PresetsDocument, UnaffectedByACommaDecimalLocale) {
  const std::string classicPresets = takeText(ov_presets_json());
  const std::string classicSchema = takeText(ov_schema_info_json());
  if (test_support::useCommaLocale() == test_support::CommaLocale::none) {
    GTEST_SKIP() << "no locale with a decimal comma is installed or can be generated";
  }
  char probe[8];
  // Formatted while the comma locale is in force: 0,5 proves that it reached the C library.
  // Without this proof the comparisons below could pass with no change of locale at all.
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  const std::string commaPresets = takeText(ov_presets_json());
  const std::string commaSchema = takeText(ov_schema_info_json());
  // Restored before the assertions, since a failing ASSERT returns at once and would leave the
  // comma locale to the tests that follow.
  test_support::restoreClassicLocale();
  ASSERT_STREQ(probe, "0,5") << "the locale did not take effect";
  // A boolean check keeps a mismatch from printing both whole documents.
  EXPECT_TRUE(commaPresets == classicPresets);
  EXPECT_TRUE(commaSchema == classicSchema);
}

}  // namespace
}  // namespace orvelune
