// The 31 agent tools, in catalogue order; a tool's value is its index in the
// catalogue.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ov_mcp {

enum class Tool : std::uint8_t {
  get_status,
  list_looks,
  get_look,
  apply_look,
  save_look,
  list_settings,
  get_settings,
  set_settings,
  reset_settings,
  set_macros,
  set_modulator,
  set_audio_source,
  place_song,
  set_outputs,
  record,
  remove_modulator,
  fire_trigger,
  perform,
  explore,
  history,
  open_media,
  list_live_sources,
  start_live_source,
  stop_live_source,
  set_source_b,
  playback,
  render_preview,
  enqueue_renders,
  get_render_queue,
  control_render_queue,
  export_,  // "export"
};

inline constexpr std::size_t kToolCount = 31;

std::string_view tool_name(Tool tool);
// The tool named exactly so (bytes compared; no other case or alias).
std::optional<Tool> find_tool(std::string_view name);

}  // namespace ov_mcp
