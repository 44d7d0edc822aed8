// Reads one request body into a JSON value, in time that grows with the
// body's length however many members its objects have.
#pragma once

#include <optional>
#include <string_view>

#include "ov_mcp/json.h"

namespace ov_mcp {

// The value, members in the order they came (a repeated key keeps its first
// place and its last value); none when the text is not one JSON value, nests
// deeper than kMaxNesting or holds a number out of range.
std::optional<Json> read_message(std::string_view body);

}  // namespace ov_mcp
