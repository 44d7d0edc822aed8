// Reading the engine's schema document and proving its macros are the
// application's MacroId table.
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
using ov_host::core::ControlSection;
using ov_host::core::MacroDesc;
using ov_host::core::SchemaInfo;
using ov_host::core::StageFamily;
using ov_host::core::StageLayout;

// As a limit this admits the full 64-bit range; whether a macro index makes sense is decided
// later, in macros_match.
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Accepts any index and key that have the right JSON type. Comparing them with the MacroId table
// waits until the whole list has been read.
MacroDesc read_macro(JsonReader& in) {
  using R = MacroDesc;
  static constexpr std::array<Field<R>, 4> kFields{{
      {"index", true, [](JsonReader& in, R& r) { r.index = in.read_unsigned(kU64Max, "u64"); }},
      {"key", true, [](JsonReader& in, R& r) { r.key = in.read_string(); }},
      {"label", true, [](JsonReader& in, R& r) { r.label = in.read_string(); }},
      {"hint", true, [](JsonReader& in, R& r) { r.hint = in.read_string(); }},
  }};
  return json::read_record(in, kFields, "struct MacroRecord", Positional::accepted);
}

// Stages are kept here as plain names. Their layouts come from a separate list in the same
// document, read by read_stage.
StageFamily read_family(JsonReader& in) {
  using R = StageFamily;
  static constexpr std::array<Field<R>, 4> kFields{{
      {"identifier", true, [](JsonReader& in, R& r) { r.identifier = in.read_string(); }},
      {"title", true, [](JsonReader& in, R& r) { r.title = in.read_string(); }},
      {"stages", true, [](JsonReader& in, R& r) { r.stages = json::read_strings(in); }},
      {"collapsedByDefault", true, [](JsonReader& in, R& r) { r.collapsed_by_default = in.read_bool(); }},
  }};
  return json::read_record(in, kFields, "struct FamilyRecord", Positional::accepted);
}

ControlSection read_section(JsonReader& in) {
  using R = ControlSection;
  static constexpr std::array<Field<R>, 2> kFields{{
      {"title", true, [](JsonReader& in, R& r) { r.title = in.read_string(); }},
      {"keys", true, [](JsonReader& in, R& r) { r.keys = json::read_strings(in); }},
  }};
  return json::read_record(in, kFields, "struct SectionRecord", Positional::accepted);
}

// Sections are nested records, so read_list calls read_section for each one. A failure inside a
// section throws through this reader as well, and no partly read stage is returned.
StageLayout read_stage(JsonReader& in) {
  using R = StageLayout;
  static constexpr std::array<Field<R>, 3> kFields{{
      {"stage", true, [](JsonReader& in, R& r) { r.stage = in.read_string(); }},
      {"essentials", true, [](JsonReader& in, R& r) { r.essentials = json::read_strings(in); }},
      {"sections", true,
       [](JsonReader& in, R& r) { r.sections = json::read_list<ControlSection>(in, read_section); }},
  }};
  return json::read_record(in, kFields, "struct StageRecord", Positional::accepted);
}

// Reads the outermost object and reaches the other readers through its table. Keys and members
// need not share a name: stageFamilies fills families, so renaming a member leaves the document
// format alone, while changing a key string does not.
SchemaInfo read_schema_record(JsonReader& in) {
  using R = SchemaInfo;
  // The array size has to be raised along with a new entry. Too small a size does not compile, but
  // too large a one does and leaves blank fields.
  static constexpr std::array<Field<R>, 7> kFields{{
      {"macros", true, [](JsonReader& in, R& r) { r.macros = json::read_list<MacroDesc>(in, read_macro); }},
      {"stageFamilies", true,
       [](JsonReader& in, R& r) { r.families = json::read_list<StageFamily>(in, read_family); }},
      {"stages", true, [](JsonReader& in, R& r) { r.stages = json::read_list<StageLayout>(in, read_stage); }},
      {"stagesByImportance", true, [](JsonReader& in, R& r) { r.stages_by_importance = json::read_strings(in); }},
      {"modulatorCount", true, [](JsonReader& in, R& r) { r.modulator_count = in.read_unsigned(kU64Max, "u64"); }},
      {"modulationDestinationKeys", true,
       [](JsonReader& in, R& r) { r.modulation_destination_keys = json::read_strings(in); }},
      {"lineModulationKeys", true, [](JsonReader& in, R& r) { r.line_modulation_keys = json::read_strings(in); }},
  }};
  return json::read_record(in, kFields, "struct SchemaRecord", Positional::accepted);
}

// The list position plays no part; each entry's key must be the key of the
// MacroId its index names.
bool macros_match(const std::vector<MacroDesc>& macros) {
  // Compared first, so a list that is too short fails even when each entry in it is right. With 29
  // macros, 28 correct entries are still a mismatch.
  if (macros.size() != ov_schema::kMacroCount) return false;
  for (const MacroDesc& macro : macros) {
    const auto id = ov_schema::MacroId::from_index(macro.index);
    // An index that names no MacroId gives an empty id, which must be ruled out before key() is
    // called on it. An entry with index 3 passes only with the key of macro 3, wherever it stands
    // in the list.
    if (!id || id->key() != macro.key) return false;
  }
  return true;
}

}  // namespace

// Reports two kinds of failure with different texts: a document that cannot be read, and one that
// reads well but whose macros disagree with ov_schema. The second test runs only on a complete
// document.
Result<SchemaInfo, CoreError> read_schema(std::string_view text) {
  // Declared outside the try block because the macro check and the return below still need it.
  SchemaInfo schema;
  try {
    JsonReader in(text);
    schema = read_schema_record(in);
    // Anything after the closing bracket of the record counts as a read failure too.
    in.expect_end();
  } catch (const json::ReadFailure& failure) {
    return err(CoreError{"native schema metadata: " + failure.error.text()});
  }
  if (!macros_match(schema.macros)) return err(CoreError{"native macro indices differ from ov_schema"});
  return schema;
}

}  // namespace ov_core
