// The readers the tools share: arguments, paths, setting values and their
// JSON forms, report numbers, and the lookups of settings, looks and live
// sources with their suggestion texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_canonical_json/value.h"
#include "ov_core/result.h"
#include "ov_host/core.h"
#include "ov_host/host_error.h"
#include "ov_host/live_records.h"
#include "ov_mcp/ascii.h"
#include "ov_mcp/json.h"

namespace ov_model {
namespace looks {
struct Look;
}
namespace model {
class Model;
}
}  // namespace ov_model

namespace ov_mcp::controller {

using ov_host::core::ParamDesc;
using ov_host::core::ParamId;
using Value = ov_canonical_json::Value;

// ---- Arguments ----

// The member when it is a string.
std::optional<std::string> string(const Json& arguments, std::string_view name);
// A number (any JSON form) or a boolean (1 or 0); none for anything else,
// and for a value that is not finite.
std::optional<double> number(const Json& arguments, std::string_view name);
// The string elements of an array member, in order.
std::vector<std::string> strings(const Json& arguments, std::string_view name);
// A string member lower-cased (full Unicode mapping), not trimmed; empty when
// missing or not a string.
std::string lowercase(const Json& arguments, std::string_view name);
// The member when it is a boolean.
std::optional<bool> flag(const Json& arguments, std::string_view name);

// ---- Texts ----

// White space other than line feed and carriage return.
bool is_space(char32_t c);
std::string trim(std::string_view text);
std::string lower(std::string_view text);  // full Unicode lower-casing
// Texts for messages: strings as they are, booleans "1" and "0", anything
// else as compact JSON.
std::string raw_text(const Json& value);
// A text of the call as an answer repeats it: whole up to 80 bytes, else
// cut there (between characters) and ended with "…".
std::string shown(std::string_view text);

// ---- Paths ----

// Member "path": trimmed, "~" against HOME, relative against the working
// folder; none when missing, empty or not expandable.
std::optional<std::filesystem::path> file_path(const Json& arguments);
// The last normal component of the path; empty when there is none.
std::string filename(const std::filesystem::path& path);

// ---- Numbers ----

// Rounded to six significant digits; 0 as the integer 0; null when not finite.
Value tidy(double x);
// Rounded half away from zero to `decimals` places; null when not finite.
Value rounded(double x, int decimals);
// Truncated toward zero and saturated at the type's ends; NaN gives 0.
std::int64_t saturating_int64(double x);
std::uint64_t saturating_uint64(double x);
// Rounded half away from zero, then saturated.
std::int64_t rounded_int64(double x);

// ---- Setting values ----

// A setting value from JSON: numbers, booleans, and texts (on/off words,
// option names, decimal numbers); none when unreadable or not finite.
std::optional<double> parse(const ParamDesc& desc, const Json& value);
// The stored value in the setting's own form.
Value value_json(const ParamDesc& desc, double x);

// ---- Lookups ----

// A key, a key in other letter case, or a label (alone or as
// "{group}: {label}") that only one setting has (SettingNames, for many).
std::optional<ParamId> resolve(const ov_host::core::Core& core, std::string_view text);
// "Unknown setting \"{text}\"" with up to six keys that contain the text.
std::string suggest(const ov_host::core::Core& core, std::string_view text);
const ov_model::looks::Look* find_look(const ov_model::model::Model& model, std::string_view name);
// "No look called \"{name}\"." with up to five looks that match it.
std::string unknown_look(const ov_model::model::Model& model, const Json& arguments);
// A live source with the name the agent's list gives it: its own name, or,
// when other sources are called the same, that name with its kind (and a
// number within the kind), so that each can be asked for.
struct ListedLive {
  ov_host::LiveSource source;
  std::string name;
};
const char* agent_kind_name(ov_host::LiveKind kind);
ov_core::Result<std::vector<ListedLive>, std::string> listed_live_sources(const ov_model::model::Model& model);
// By listed name first; then by the source's own name, or a part of it, the
// first in list order.
ov_core::Result<ListedLive, std::string> find_live(const ov_model::model::Model& model, std::string_view name);

// ---- Errors ----

std::string error_text(const ov_host::HostError& error);
// A reply channel closed without an answer.
inline constexpr std::string_view kCanceled = "oneshot canceled";
// open_media's answer when the opened media never became known.
inline constexpr std::string_view kNotOpened = "Couldn't open it.";

}  // namespace ov_mcp::controller
