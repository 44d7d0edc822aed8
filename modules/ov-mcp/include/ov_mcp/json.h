// The JSON values agents send: objects keep their members in the order they
// arrived.
#pragma once

#include <nlohmann/json.hpp>

namespace ov_mcp {

using Json = nlohmann::ordered_json;

}  // namespace ov_mcp
