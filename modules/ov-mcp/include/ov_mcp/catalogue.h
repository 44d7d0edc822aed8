// The tool catalogue agents list, and the one-line notes of the stages that
// list_settings shows beside each stage. Both are parsed once, on first use,
// and shared read-only by every thread.
#pragma once

#include <string_view>

#include "ov_mcp/json.h"

namespace ov_mcp {

// The array of the 31 tool objects, in catalogue order.
const Json& tools();

// The note of a stage named exactly so, or the empty text.
std::string_view stage_note(std::string_view stage);
// All the notes, in signal order.
const Json& stage_notes();

}  // namespace ov_mcp
