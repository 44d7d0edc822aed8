// The catalogue and the stage notes as the program carries them: JSON texts
// compiled in from the files beside this one.
#pragma once

namespace ov_mcp::detail {

extern const char* const kToolsText;
extern const char* const kStageNotesText;

}  // namespace ov_mcp::detail
