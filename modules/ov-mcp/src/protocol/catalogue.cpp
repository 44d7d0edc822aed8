/*
 * Maps Tool values to the names used on the wire and back, and serves two JSON texts built into
 * the program. Each text is parsed on first use into a function-local static, so later calls share
 * one value.
 */
#include "ov_mcp/catalogue.h"

#include <array>

#include "catalogue_texts.h"
#include "ov_mcp/tool.h"

namespace ov_mcp {
namespace {

// A catalogue that does not parse is a fault of the build: end the program.
Json parse_compiled_in(const char* text) { return Json::parse(text); }

// The position is the link to Tool: "get_look" at index 2 belongs to the enumerator with value 2.
// Reorder this table and the enum together.
constexpr std::array<std::string_view, kToolCount> kToolNames = {
    "get_status",   "list_looks",   "get_look",       "apply_look",        "save_look",         "list_settings",
    "get_settings", "set_settings", "reset_settings", "set_macros",        "set_modulator",     "set_audio_source",
    "place_song",   "set_outputs",  "record",         "remove_modulator",  "fire_trigger",      "perform",
    "explore",      "history",      "open_media",     "list_live_sources", "start_live_source", "stop_live_source",
    "set_source_b", "playback",     "render_preview", "enqueue_renders",   "get_render_queue",  "control_render_queue",
    "export",
};

}  // namespace

// A value outside the table makes at() throw std::out_of_range.
std::string_view tool_name(Tool tool) { return kToolNames.at(static_cast<std::size_t>(tool)); }

std::optional<Tool> find_tool(std::string_view name) {
  for (std::size_t i = 0; i < kToolNames.size(); ++i)
    if (kToolNames[i] == name) return static_cast<Tool>(i);
  return std::nullopt;
}

const Json& tools() {
  static const Json catalogue = parse_compiled_in(detail::kToolsText);
  return catalogue;
}

const Json& stage_notes() {
  static const Json notes = parse_compiled_in(detail::kStageNotesText);
  return notes;
}

std::string_view stage_note(std::string_view stage) {
  const Json& notes = stage_notes();
  const auto found = notes.find(stage);
  // A stage without a note gives an empty view, not an error.
  if (found == notes.end()) return {};
  return found->get_ref<const std::string&>();
}

}  // namespace ov_mcp
