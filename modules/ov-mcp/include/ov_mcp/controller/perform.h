// The perform tool: the session's pads, the shared clock and the launch
// settings, as an agent drives the Perform panel.
#pragma once

#include <optional>

#include "ov_mcp/controller/executor.h"
#include "ov_model/session/id.h"

namespace ov_mcp::controller {

Answer perform_tool(Executor& executor, const Json& arguments);

// The pad a "pad" argument names: a number from 1 (a JSON integer or an
// integer text) or a name (ASCII letter case ignored).
std::optional<ov_model::session::Id> pad(const ov_model::model::Model& model, const Json* argument);

}  // namespace ov_mcp::controller
