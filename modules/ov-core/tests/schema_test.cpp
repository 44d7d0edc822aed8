// Reading the schema document and the macro check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ov_core/native_core.h"

namespace ov_core {
namespace {

using nlohmann::ordered_json;

// Copies the text by its stated length before releasing it; `text.data` must not be used after
// ov_string_free.
std::string engine_document() {
  const ov_string text = ov_schema_info_json();
  std::string copy(text.data, text.length);
  ov_string_free(text);
  return copy;
}

// "read" stands for success and matches no expected refusal.
std::string error_of(const std::string& text) {
  const auto read = read_schema(text);
  return read ? std::string("read") : read.error().message;
}

TEST(Schema, TheEngineDocument) {
  const auto schema = read_schema(engine_document());
  ASSERT_TRUE(schema) << schema.error().message;
  EXPECT_EQ(schema->macros.size(), 29u);
  EXPECT_EQ(schema->macros[9].key, "footage");
  EXPECT_EQ(schema->macros[10].key, "tape");
  EXPECT_EQ(schema->modulator_count, 8u);
  EXPECT_EQ(schema->modulation_destination_keys.size(), 529u);
  EXPECT_EQ(schema->line_modulation_keys.size(), 9u);
  EXPECT_FALSE(schema->families.empty());
  EXPECT_FALSE(schema->stages.front().essentials.empty());

  // Compares order as well as membership: these eleven of the 29 macros must come out in exactly
  // this sequence.
  std::vector<std::string> shape;
  for (const auto& macro : schema->shape_macros()) shape.push_back(macro.key);
  EXPECT_EQ(shape, (std::vector<std::string>{"age", "quality", "glitch", "color", "glow", "curve", "scanlines",
                                             "loop", "bend", "footage", "tape"}));
}

TEST(Schema, ExtraKeysWhiteSpaceAndPositionalRecords) {
  ordered_json doc = ordered_json::parse(engine_document());
  // Unknown keys are skipped at the top level and inside a macro, whatever the type of their
  // value.
  doc["version"] = 3;
  doc["macros"][0]["version"] = "x";
  // A section written as [title, keys].
  doc["stages"][0]["sections"] =
      ordered_json::array({ordered_json::array({"Tone", ordered_json::array({"exposure"})})});
  const auto read = read_schema(doc.dump() + "\n   ");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->stages[0].sections[0].title, "Tone");
  EXPECT_EQ(read->stages[0].sections[0].keys, std::vector<std::string>{"exposure"});

  // Two entries with one index pass, as long as every key fits its index.
  doc["macros"][0] = {{"index", 1}, {"key", "quality"}, {"label", ""}, {"hint", ""}};
  // There are still 29 entries, but index 0 is now gone. The check compares each entry's key with
  // its own index and does not ask that every index appears.
  EXPECT_EQ(error_of(doc.dump()), "read") << doc["macros"][0].dump();
}

TEST(Schema, Refusals) {
  const ordered_json engine = ordered_json::parse(engine_document());
  // Each edit works on its own copy of the engine's document, so the cases stay independent.
  const auto edited = [&](auto edit) {
    ordered_json doc = engine;
    edit(doc);
    return doc.dump();
  };
  // One message covers a wrong count, a wrong key and an index out of range. With 29 macros the
  // last index is 28, so 29 is one too far.
  const std::string macros = "native macro indices differ from ov_schema";
  const struct {
    const char* name;
    std::string text;
    std::string starts_with;
  } cases[] = {
      {"28 macros", edited([](ordered_json& d) { d["macros"].erase(28); }), macros},
      {"colour", edited([](ordered_json& d) {
         // Finds the macro by its `index` field, not by its place in the list.
         for (auto& m : d["macros"]) {
           if (m["index"] == 3) m["key"] = "colour";
         }
       }),
       macros},
      {"index 29", edited([](ordered_json& d) { d["macros"][28]["index"] = 29; }), macros},
      {"missing line keys", edited([](ordered_json& d) { d.erase("lineModulationKeys"); }),
       "native schema metadata: missing field `lineModulationKeys`"},
      {"flag as a number", edited([](ordered_json& d) { d["stageFamilies"][0]["collapsedByDefault"] = 1; }),
       "native schema metadata: invalid type: number, expected a boolean"},
      {"negative count", edited([](ordered_json& d) { d["modulatorCount"] = -8; }),
       "native schema metadata: invalid value: integer `-8`, expected u64"},
      {"stages as a map", edited([](ordered_json& d) { d["stages"] = ordered_json::object(); }),
       "native schema metadata: invalid type: map, expected a sequence"},
      {"macro as a string", edited([](ordered_json& d) { d["macros"][0] = "age"; }),
       "native schema metadata: invalid type: string, expected struct MacroRecord"},
      {"section of three", edited([](ordered_json& d) {
         // A section in array form takes exactly a title and its keys; the third element makes the
         // length 3.
         d["stages"][0]["sections"] =
             ordered_json::array({ordered_json::array({"T", ordered_json::array({"a"}), 1})});
       }),
       "native schema metadata: invalid length 3, expected struct SectionRecord with 2 elements"},
      {"a second object", engine.dump() + "{}", "native schema metadata: trailing characters at line 1 column "},
      {"not an object", "[]", "native schema metadata: invalid length 0, expected struct SchemaRecord with 7"},
      {"repeated key", "{\"modulatorCount\":8,\"modulatorCount\":8}",
       "native schema metadata: duplicate field `modulatorCount` at line 1 column 38"},
  };
  // Comparing the start leaves open the columns that depend on the length of the engine's
  // document. Two cases look odd at first: `[]` is taken as a schema record in array form, so its
  // length is refused and not its type, and the repeated `modulatorCount` is reported at its
  // second value, column 38, before any missing field is noticed.
  for (const auto& c : cases) {
    const std::string message = error_of(c.text);
    EXPECT_TRUE(message.starts_with(c.starts_with)) << c.name << ": " << message;
  }
}

}  // namespace
}  // namespace ov_core
