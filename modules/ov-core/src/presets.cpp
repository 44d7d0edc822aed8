// Reading the engine's presets document into the application's records.
#include <algorithm>
#include <array>
#include <limits>

#include "ov_core/json/reader.h"
#include "ov_core/json/record.h"
#include "ov_core/native_core.h"

namespace ov_core {
namespace {

using json::Field;
using json::JsonReader;
using json::Positional;
using ov_host::core::Preset;

// One preset as the document holds it; the values are counted after reading.
struct PresetRecord {
  std::string name;
  std::string category;
  std::string summary;
  // Kept as a vector so that a wrong number of values survives reading and can be reported
  // together with the preset's name.
  std::vector<double> values;
  std::string family;
  std::string variant;
  std::vector<std::string> uses;
  std::vector<std::string> character;
  std::uint32_t emulation_order = 0;
  std::uint32_t featured = 0;
  std::vector<std::string> aliases;
};

// Given to read_unsigned as the upper limit for the two 32-bit fields, which is what keeps their
// narrowing casts lossless.
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

PresetRecord read_preset(JsonReader& in) {
  using R = PresetRecord;
  // Each entry ties a JSON key to a captureless lambda that fills one member, so the table can be
  // built at compile time and shared by all calls. The size must follow the entries: a larger
  // number would compile and leave blank fields at the end.
  static constexpr std::array<Field<R>, 11> kFields{{
      {"name", true, [](JsonReader& in, R& r) { r.name = in.read_string(); }},
      {"category", true, [](JsonReader& in, R& r) { r.category = in.read_string(); }},
      {"summary", true, [](JsonReader& in, R& r) { r.summary = in.read_string(); }},
      {"values", true,
       [](JsonReader& in, R& r) {
         r.values = json::read_list<double>(in, [](JsonReader& in) { return in.read_number(); });
       }},
      {"family", true, [](JsonReader& in, R& r) { r.family = in.read_string(); }},
      {"variant", true, [](JsonReader& in, R& r) { r.variant = in.read_string(); }},
      {"uses", true, [](JsonReader& in, R& r) { r.uses = json::read_strings(in); }},
      {"character", true, [](JsonReader& in, R& r) { r.character = json::read_strings(in); }},
      {"emulationOrder", true,
       [](JsonReader& in, R& r) { r.emulation_order = static_cast<std::uint32_t>(in.read_unsigned(kU32Max, "u32")); }},
      {"featured", true,
       [](JsonReader& in, R& r) { r.featured = static_cast<std::uint32_t>(in.read_unsigned(kU32Max, "u32")); }},
      {"aliases", true, [](JsonReader& in, R& r) { r.aliases = json::read_strings(in); }},
  }};
  return json::read_record(in, kFields, "struct PresetRecord", Positional::accepted);
}

}  // namespace

// Works in two passes: the whole document is read into records first, then each record is checked
// and moved into a Preset. ReadFailure is turned into a CoreError here, so callers need no handler
// for it.
Result<std::vector<Preset>, CoreError> read_presets(std::string_view text) {
  std::vector<PresetRecord> records;
  try {
    JsonReader in(text);
    records = json::read_list<PresetRecord>(in, read_preset);
    // Stays inside the try block because text left over after the list is a failure like any other
    // and rejects the document.
    in.expect_end();
  } catch (const json::ReadFailure& failure) {
    return err(CoreError{"native presets JSON: " + failure.error.text()});
  }

  std::vector<Preset> presets;
  presets.reserve(records.size());
  for (PresetRecord& record : records) {
    // This must come before the copy, since std::copy does not check the room at its destination.
    // With 709 parameters, a preset of 708 or 710 values fails, and one such preset rejects the
    // whole list.
    if (record.values.size() != ov_schema::kParamCount) {
      return err(CoreError{"preset " + record.name + " does not have " + std::to_string(ov_schema::kParamCount) +
                           " values"});
    }
    Preset& preset = presets.emplace_back();
    std::copy(record.values.begin(), record.values.end(), preset.values.begin());
    // Moved only after the count check, whose message still needs the name.
    preset.name = std::move(record.name);
    preset.category = std::move(record.category);
    preset.summary = std::move(record.summary);
    preset.family = std::move(record.family);
    preset.variant = std::move(record.variant);
    preset.uses = std::move(record.uses);
    preset.character = std::move(record.character);
    preset.emulation_order = record.emulation_order;
    preset.featured = record.featured;
    preset.aliases = std::move(record.aliases);
  }
  return presets;
}

Result<std::vector<Preset>, CoreError> presets(const EngineApi& api) {
  const ov_string text = api.presets_json();
  if (text.data == nullptr) return err(CoreError{last_error(api)});
  auto result = read_presets(std::string_view(text.data, text.length));
  // The records own their strings, so nothing in the result refers to the engine's text once it is
  // freed. The error result takes the same path.
  api.string_free(text);
  return result;
}

}  // namespace ov_core
