// How the effect tells the host that a command failed: one log line, and a
// message the host shows once per distinct text for the life of the process.
#pragma once

#include <string_view>

#include "orvelune/ae/sdk.h"

namespace orvelune::ae {

// 4 for texts about memory (shown to nobody), else 0 after showing the
// message when this text was not shown before.
PF_Err reportFailure(PF_OutData* out, std::string_view text);

// For render commands: the message as above, but the command fails so that
// the host never keeps the frame.
PF_Err renderFailed(PF_OutData* out, std::string_view text);

}  // namespace orvelune::ae
